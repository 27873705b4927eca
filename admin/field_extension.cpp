/*
 * Manages the member table's shop-defined columns in two layers: rows of the dictionary table
 * ddfiled describe fields, and ALTER TABLE adds or drops real columns named after them.
 * nameRefusal gates every path that puts a name into a statement, so the quoted name is always a U
 * name of ASCII letters, digits and underscores. Every schema change clears the statement cache
 * before and after it. saveOrder reorders columns by copying member into a work table inside one
 * transaction, then renaming it back, recreating the indexes and restoring the last id.
 */
#include "admin/field_extension.h"

#include "data/data_module.h"
#include "data/schema.h"
#include "data/table_catalogue.h"
#include "util/values.h"

#include <QRegularExpression>

#include <algorithm>

namespace vd {
namespace {

// The only table this class reads columns from or changes with DDL.
const QString kTable = QStringLiteral("member");
// saveOrder builds the reordered copy here before renaming it to member; CREATE TABLE fails if a
// table of this name already exists.
const QString kWorkTable = QStringLiteral("abcdefghijklk");

// User fields are recognised only by a leading u or U; unlike nameRefusal, the rest of the name is
// not checked.
bool beginsWithU(const QString& name) {
    return name.startsWith(QLatin1Char('u'), Qt::CaseInsensitive);
}

// Parses the trimmed text; on empty or non-numeric text it returns false and QString::toInt leaves
// *value at 0.
bool isWholeNumber(const QString& text, int* value) {
    bool ok = false;
    *value = trimmed(text).toInt(&ok);
    return ok;
}

} // namespace

FieldExtension::FieldExtension(Database& dm) : dm_(dm) {}

// Checks run in a fixed order, and the first failure decides the message: whitespace, then any
// non-ASCII character such as a full-width letter or Chinese, then the U-and-word-characters
// pattern, then length, then a clash with a standard member column or id. An empty name fails the
// pattern and gets the first-letter message.
QString FieldExtension::nameRefusal(const QString& name) {
    const QString firstLetter = QStringLiteral("新增的用户英文字段只能以Ｕ开头");
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.isSpace(); }))
        return QStringLiteral("英文名中不能有空格");
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() > 0x7f; }))
        return QStringLiteral("英文名中不能有汉字或全角字符，只能用英文字母、数字和下划线");
    // Static, so the pattern is compiled once.
    static const QRegularExpression plain(QStringLiteral("^[Uu][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        return firstLetter;
    // Checked after the ASCII test, so here size() equals the byte count that the database limit
    // counts.
    if (name.size() > kMaxNameLength)
        return QStringLiteral("英文名太长了，最多只能有%1个字符").arg(kMaxNameLength);
    // Compared case-insensitively with the program's own member columns from the schema
    // definition, so a standard column that begins with U is refused too.
    for (const schema::Table& table : schema::standardTables()) {
        if (kTable != QLatin1String(table.name))
            continue;
        for (const schema::Column& column : table.columns)
            if (name.compare(QLatin1String(column.name), Qt::CaseInsensitive) == 0)
                return firstLetter;
    }
    return name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 ? firstLetter : QString();
}

// True exactly when nameRefusal gives no reason.
bool FieldExtension::isUserFieldName(const QString& name) {
    return nameRefusal(name).isEmpty();
}

// Reads ddfiled in id order; name and type are trimmed, the caption is not, and the three size
// columns are taken as display text.
std::vector<DictionaryField> FieldExtension::dictionary() const {
    std::vector<DictionaryField> out;
    for (const Row& row : dm_.select(QStringLiteral("SELECT * FROM ddfiled ORDER BY id")))
        out.push_back({row.integer(QStringLiteral("id")), trimmed(row.text(QStringLiteral("fiel_name"))),
                       row.text(QStringLiteral("fiel_cname")), trimmed(row.text(QStringLiteral("fiel_type"))),
                       row.display(QStringLiteral("fiel_len")), row.display(QStringLiteral("fiel_dec")),
                       row.display(QStringLiteral("fiel_mlen"))});
    return out;
}

// Filters the full dictionary after reading it, so the result stays in id order.
std::vector<DictionaryField> FieldExtension::userDictionary() const {
    std::vector<DictionaryField> out = dictionary();
    std::erase_if(out, [](const DictionaryField& field) { return !beginsWithU(field.name); });
    return out;
}

// Both sides are trimmed before the case-insensitive compare, so a dictionary name "Uabc " matches
// the column uabc.
bool FieldExtension::sameColumn(const QString& fieldName, const QString& column) {
    return trimmed(fieldName).compare(trimmed(column), Qt::CaseInsensitive) == 0;
}

QStringList FieldExtension::tableColumns() const {
    return dm_.columns(kTable);
}

// Starts at index 1, so the table's first column is never listed. A U column without a dictionary
// row is still listed, with an empty caption; when several rows match, the first one gives the
// caption.
std::vector<ExtensionColumn> FieldExtension::userColumns() const {
    const std::vector<DictionaryField> dictionary = userDictionary();
    std::vector<ExtensionColumn> out;
    const QStringList columns = tableColumns();
    for (int i = 1; i < columns.size(); ++i) {
        if (!beginsWithU(columns[i]))
            continue;
        ExtensionColumn column{columns[i], {}};
        for (const DictionaryField& field : dictionary)
            if (sameColumn(field.name, columns[i])) {
                column.cname = field.cname;
                break;
            }
        out.push_back(column);
    }
    return out;
}

// Writes only the dictionary row; member is unchanged until importField. The checks stop at the
// first failure. A duplicate is tested against the user dictionary names, ignoring case, before
// the name rules run.
FieldExtension::Outcome FieldExtension::addField(const QString& typedName, const QString& captionText,
                                                 Type type, const QString& lengthText,
                                                 const QString& decimalsText) {
    const QString name = trimmed(typedName);
    const QString caption = trimmed(captionText);
    if (name.isEmpty())
        return {false, QStringLiteral("尚未输入字段英文名")};
    if (typedName.size() < 3)
        return {false, QStringLiteral("英文名太短了，最少要3个字符哦")};
    if (caption.isEmpty())
        return {false, QStringLiteral("尚未输入字段中文名")};
    if (type == Type::None)
        return {false, QStringLiteral("尚未选择字段类型")};
    int length = 0;
    int decimals = 0;
    // Text length must be 1 to 250; a date takes neither length nor decimals.
    if (type == Type::Text && (!isWholeNumber(lengthText, &length) || length < 1 || length > 250))
        return {false, QStringLiteral("字段长度输入错误")};
    // A number needs length 1 to 14 and decimals 1 to 3, so decimals "2" passes and "0" is
    // refused.
    if (type == Type::Number) {
        if (!isWholeNumber(lengthText, &length) || length < 1 || length > 14)
            return {false, QStringLiteral("字段长度输入错误,最大长度为14位")};
        if (!isWholeNumber(decimalsText, &decimals) || decimals < 1 || decimals > 3)
            return {false, QStringLiteral("字段小数位数输入错误,最大长度为3位")};
    }
    for (const DictionaryField& field : userDictionary())
        if (field.name.toLower() == name.toLower())
            return {false, name + QStringLiteral("这一英文名称的字段已经存在，请换名")};
    if (const QString refusal = nameRefusal(name); !refusal.isEmpty())
        return {false, refusal};
    // The name is stored in lower case; the letters C, N and D are the ones columnDefinition and
    // the screen's typeName read back.
    QVariantMap row{{QStringLiteral("fiel_name"), name.toLower()},
                    {QStringLiteral("fiel_cname"), caption},
                    {QStringLiteral("fiel_type"), type == Type::Text     ? QStringLiteral("C")
                                                  : type == Type::Number ? QStringLiteral("N")
                                                                         : QStringLiteral("D")}};
    // Dates store no length; numbers also store their decimals and a fixed maximum length of 15.
    if (type != Type::Date)
        row.insert(QStringLiteral("fiel_len"), length);
    if (type == Type::Number) {
        row.insert(QStringLiteral("fiel_dec"), decimals);
        row.insert(QStringLiteral("fiel_mlen"), 15);
    }
    dm_.insert(QStringLiteral("ddfiled"), row);
    return {true, QStringLiteral("字段新增完毕")};
}

// Maps a dictionary letter to a dialect type; anything other than N or D, including M and an empty
// type, becomes text without a length limit.
QString FieldExtension::columnDefinition(const QString& type) const {
    const QString t = type.toUpper();
    if (t == QLatin1String("N"))
        return dm_.dialect().columnType(ColumnKind::Double);
    if (t == QLatin1String("D"))
        return dm_.dialect().columnType(ColumnKind::DateTime);
    // Text of any length: a length changed later never refuses a save.
    return dm_.dialect().columnType(ColumnKind::Text);
}

// The name must pass nameRefusal before it is put into the ALTER statement. Type and caption come
// from the first user dictionary row whose name equals it exactly, letter case included. With no
// such row the type is empty and the column becomes text.
FieldExtension::Outcome FieldExtension::importField(const QString& nameText) {
    const QString name = trimmed(nameText);
    if (const QString refusal = nameRefusal(name); !refusal.isEmpty())
        return {false, refusal};
    QString type;
    QString caption;
    for (const DictionaryField& field : userDictionary())
        if (field.name == name) {
            type = field.type;
            caption = field.cname;
            break;
        }
    // Refused when member already has the column in any letter case.
    for (const QString& column : tableColumns())
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return {false,
                    name + QLatin1Char(' ') + caption + QStringLiteral("这一字段在表中已存在不能进行导入")};
    // Clearing the cache on both sides of the ALTER keeps statements cached before it from running
    // against the new column set.
    dm_.clearStatementCache();
    dm_.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                 .arg(dm_.quote(kTable), dm_.quote(name), columnDefinition(type)));
    dm_.clearStatementCache();
    return {true, QStringLiteral("字段添加完毕")};
}

// nameRefusal keeps the standard columns and id out of reach, so only U columns can be dropped.
// The dictionary row stays, so importField can add the column again.
FieldExtension::Outcome FieldExtension::dropColumn(const QString& nameText) {
    const QString name = trimmed(nameText);
    if (name.isEmpty())
        return {false, QStringLiteral("尚未选择任何要删除的字段")};
    if (const QString refusal = nameRefusal(name); !refusal.isEmpty())
        return {false, refusal};
    dm_.clearStatementCache();
    dm_.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(dm_.quote(kTable), dm_.quote(name)));
    dm_.clearStatementCache();
    return {true, QStringLiteral("字段删除完毕")};
}

// typeText is the shown type name, and the 18-digit limit applies only to the number type. Every
// dictionary row that describes the column gets the new caption and length.
FieldExtension::Outcome FieldExtension::changeAttributes(const QString& nameText, const QString& captionText,
                                                         int length, const QString& typeText) {
    if (userColumns().empty())
        return {false, QStringLiteral("没有任何可修改的内容哦")};
    if (typeText == QLatin1String("数值型") && length > 18)
        return {false, QStringLiteral("错误，数值型的最大长度不能超过１８位")};
    const QString caption = trimmed(captionText);
    if (caption.isEmpty())
        return {false, QStringLiteral("尚未输入字段名对应的中文名称")};
    // The ids are collected before the transaction. If nameText matches no row, the transaction
    // runs no update and the success message is returned.
    std::vector<qint64> rows;
    for (const DictionaryField& field : dictionary())
        if (sameColumn(field.name, nameText))
            rows.push_back(field.id);
    // All the updates commit together in one transaction.
    retryWrites(dm_, [&] {
        Transaction tx(dm_);
        for (qint64 id : rows)
            dm_.exec(QStringLiteral("UPDATE ddfiled SET fiel_cname = ?, fiel_len = ? WHERE id = ?"),
                     {caption, length, id});
        tx.commit();
    });
    return {true, QStringLiteral("修改完毕")};
}

// Splits the current columns into standard ones (the first column, then every non-U column) and
// user ones, keeping table order. Example: columns id, name, ua, ub with order ub, ua rebuild as
// id, name, ub, ua. The sorted, lower-cased comparison requires order to hold exactly the current
// user columns; any other set throws DbError before anything is changed.
bool FieldExtension::saveOrder(const QStringList& order) {
    const QStringList columns = tableColumns();
    QStringList standard;
    QStringList user;
    for (int i = 0; i < columns.size(); ++i)
        (i > 0 && beginsWithU(columns[i]) ? user : standard) << columns[i];
    if (order == user)
        return false;
    QStringList sortedOrder = order;
    QStringList sortedUser = user;
    sortedOrder.sort(Qt::CaseInsensitive);
    sortedUser.sort(Qt::CaseInsensitive);
    if (sortedOrder.join(',').toLower() != sortedUser.join(',').toLower())
        throw DbError(QStringLiteral("字段列表已被其他电脑修改，请重新打开本窗口"));
    const QStringList newOrder = standard + order;
    const SqlDialect& d = dm_.dialect();

    // Each column's type as the catalogue has it, and the indexes to rebuild.
    QHash<QString, QString> types;
    // Types are keyed in lower case, so the lookup ignores how newOrder spells a name. The index
    // statements are read now because dropping the old table removes its indexes.
    for (const catalogue::ColumnDeclaration& column : catalogue::columnDeclarations(dm_, kTable))
        types.insert(column.name.toLower(), column.type);
    const QStringList indexes = catalogue::indexStatements(dm_, kTable);

    // id always comes first with the dialect's auto-key type, and the loop skips it so it is not
    // declared twice.
    QStringList definitions{QStringLiteral("id ") + d.autoKey()};
    QStringList quoted{QStringLiteral("id")};
    for (const QString& column : newOrder) {
        if (column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            continue;
        quoted << d.quote(column);
        definitions << d.quote(column) + QLatin1Char(' ') + types.value(column.toLower());
    }
    // The same quoted list names both the target and the source columns of the copy, so each value
    // goes to its column by name, not by position.
    const QString list = quoted.join(QStringLiteral(", "));

    dm_.clearStatementCache();
    retryWrites(dm_, [&] {
        Transaction tx(dm_);
        // The row count and last id are read inside the transaction, before the copy: one verifies
        // the copy, the other restores the id counter afterwards.
        const qint64 rows = dm_.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(kTable)).toLongLong();
        const QVariant lastId = catalogue::lastId(dm_, kTable);
        dm_.exec(
            QStringLiteral("CREATE TABLE %1 (%2)").arg(kWorkTable, definitions.join(QStringLiteral(", "))));
        dm_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(kWorkTable, list, kTable));
        if (afterCopy_)
            afterCopy_();
        // A count mismatch throws before the original table is dropped; the transaction is then
        // never committed and member stays unchanged.
        if (dm_.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(kWorkTable)).toLongLong() != rows)
            throw DbError(QStringLiteral("调整字段顺序时复制的记录数不符，会员表未作任何改动"));
        dm_.exec(QStringLiteral("DROP TABLE %1").arg(kTable));
        // After the rename, the saved index statements rebuild the indexes on the new member, and
        // the last id is set back so the id counter continues from the old value.
        catalogue::renameTable(dm_, kWorkTable, kTable);
        for (const QString& index : indexes)
            dm_.exec(index);
        if (!lastId.isNull())
            catalogue::setLastId(dm_, kTable, lastId.toLongLong());
        tx.commit();
    });
    dm_.clearStatementCache();
    return true;
}

} // namespace vd
