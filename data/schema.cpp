/*
 * Describes the program's tables and indexes and brings a database's schema up to date.
 * standardTables lists each table with its columns, and the plain, serial-number and expression
 * index lists are walked in the same order by createIndexes, dropIndexes and indexNames. upgradeTo
 * reads the stored version from a version table, then applies each numbered step in its own write
 * transaction under a writers' lock, or builds a fresh database from the current description in
 * one go. The main and picture databases carry separate versions under their part names.
 */
#include "data/schema.h"

#include "data/day_totals.h"
#include "data/migrations.h"

#include <algorithm>

namespace vd::schema {

namespace {

using K = ColumnKind;

// How long a program waits for another one that is upgrading the same database.
constexpr int kUpgradeWaitMs = 120'000;

// One plain index: its table, its columns in index order and whether values must be unique;
// indexName derives its name from all three.
struct Index {
    const char* table;
    const char* columns; // comma-separated
    bool unique = false;
};

// Every lookup of the program has an index: card numbers, serial numbers, the
// period columns, pinyin initials, level, status, referrer and birthdays. The
// paged lists walk (filter, id), so those indexes end in `id`; the period
// indexes of sales and recharges carry the amounts that statistics sum (and
// the sales' payment method), so a year's totals are read from the index alone;
// the balances have one for the summary's total of every card.
const std::vector<Index>& mainIndexes() {
    // A function-local static, built on first use and shared by every later call.
    static const std::vector<Index> indexes = {
        {"member", "cardnum"},
        {"member", "memdeji,id"},
        {"member", "statu,id"},
        {"member", "tuiper"},
        {"member", "py"},
        {"member", "regdate"},
        {"member", "yuer"},
        {"member", "month,day"},
        {"memdenji", "jibie"},
        {"dindang", "lsh", true},
        {"dindang", "cardnum,id"},
        {"dindang", "buytime,paywhat,dopay,willpay"},
        {"dindang", "py"},
        {"buydemo", "lsh"},
        {"inpay", "lsh", true},
        {"inpay", "cardnum,id"},
        {"inpay", "mytime,pay,pay2"},
        {"mingxi", "cardnum,id"},
        {"mingxi", "lsh"},
        {"mingxi", "chgdate"},
        {"huliping", "sid"},
        {"getliping", "lsh", true},
        {"getliping", "cardnum,id"},
        {"getliping", "gettime"},
        {"getlpminxi", "lsh"},
        {"getlpminxi", "cardnum,id"},
        {"getlpminxi", "gettime"},
        {"myproduce", "bm"},
        {"admin", "name"},
        {"ddfiled", "fiel_name"},
        {"mycombox", "lbname"},
        {"undolog", "cardnum,id"},
        {"undolog", "undotime"},
        {"daytotal", "sumday,kind,paywhat", true},
        {"auditlog", "logtime"},
        {"auditlog", "cardnum,id"},
        {"yuerminxi", "cardnum,id"},
        {"yuerminxi", "lsh"},
        {"yuerminxi", "chgdate"},
    };
    return indexes;
}

// Tables of serial numbers: an index on the day and counter of `lsh` finds
// the day's highest number in one seek.
constexpr const char* kSerialTables[] = {"dindang", "inpay", "getliping"};

// "dindang" gives ix_dindang_serial; creating, dropping and listing all use this same name.
QString serialIndexName(const char* table) {
    return QStringLiteral("ix_%1_serial").arg(QString::fromLatin1(table));
}

// Indexes on expressions as the queries write them, so that each backend
// matches a query to its index. The picker's initials search compares
// lower-case initials: the first one, the first two (each keeping its rows in
// id order, so the newest lines of a common prefix are read straight off the
// index) and all of them (ranges for longer prefixes).
struct ExpressionIndex {
    // Expression indexes carry their name explicitly, since their expressions cannot be turned
    // into a name as plain indexes are.
    const char* name;
    const char* table;
    const char* expressions;
};

const std::vector<ExpressionIndex>& expressionIndexes() {
    static const std::vector<ExpressionIndex> indexes = {
        {"ix_member_initial1", "member", "lower(substr(py, 1, 1)), id"},
        {"ix_member_initial2", "member", "lower(substr(py, 1, 2)), id"},
        {"ix_member_initials", "member", "lower(py), id"},
        {"ix_dindang_initial1", "dindang", "lower(substr(py, 1, 1)), id"},
        {"ix_dindang_initial2", "dindang", "lower(substr(py, 1, 2)), id"},
        {"ix_dindang_initials", "dindang", "lower(py), id"},
    };
    return indexes;
}

// Expression indexes are never unique; the name and table are quoted, while the expressions go
// into the SQL exactly as written. With onlyMissing the statement gets IF NOT EXISTS, so it can
// run over a schema that already has the index.
QString createIndexSql(const SqlDialect& dialect, const ExpressionIndex& index, bool onlyMissing) {
    return QStringLiteral("CREATE INDEX %1%2 ON %3 (%4)")
        .arg(onlyMissing ? QStringLiteral("IF NOT EXISTS ") : QString(),
             dialect.quote(QString::fromLatin1(index.name)), dialect.quote(QString::fromLatin1(index.table)),
             QString::fromLatin1(index.expressions));
}

const std::vector<Index>& picIndexes() {
    // Each picture table gets one index, on the column that links its picture to a card or gift.
    static const std::vector<Index> indexes = {{"mempic", "cardnum"}, {"spic", "sid"}};
    return indexes;
}

// The delivered field dictionary: every standard column of `member` and
// `dindang` once (the two share `cardnum`, `py` and `dem`).
struct Field {
    const char* name;
    const char* caption;
    const char* type;
    int len;
    int dec;
};

// Each entry becomes one ddfiled row in createCurrent, with len and dec written to fiel_len and
// fiel_dec.
const std::vector<Field>& deliveredFields() {
    static const std::vector<Field> fields = {
        {"id", "编号", "N", 10, 0},           {"cardnum", "卡号", "C", 20, 0},
        {"name", "姓名", "C", 20, 0},         {"tel", "手机", "C", 20, 0},
        {"memdeji", "会员等级", "C", 20, 0},  {"pass", "卡密码", "C", 50, 0},
        {"sex", "性别", "C", 2, 0},           {"month", "生日月", "N", 2, 0},
        {"day", "生日日", "N", 2, 0},         {"isen", "有效期限", "N", 1, 0},
        {"outdate", "过期时间", "D", 0, 0},   {"regdate", "登记日期", "D", 0, 0},
        {"statu", "卡状态", "N", 1, 0},       {"yuer", "余额", "N", 18, 2},
        {"paycount", "累计消费", "N", 18, 2}, {"jifen", "积分", "N", 18, 0},
        {"tuiper", "推荐人", "C", 20, 0},     {"dem", "备注", "M", 0, 0},
        {"sid", "身份证号", "C", 18, 0},      {"py", "拼音码", "C", 20, 0},
        {"serisel", "标记", "N", 2, 0},       {"lsh", "流水号", "C", 20, 0},
        {"memname", "会员姓名", "C", 20, 0},  {"xflx", "消费等级", "C", 20, 0},
        {"buytime", "消费时间", "D", 0, 0},   {"willpay", "应付金额", "N", 18, 2},
        {"dopay", "实付金额", "N", 18, 2},    {"youhuiquan", "优惠券", "N", 18, 1},
        {"getjifen", "获得积分", "N", 18, 0}, {"paywhat", "支付方式", "C", 20, 0},
    };
    return fields;
}

struct Level {
    const char* name;
    double points; // n1: points needed
    double money;  // n2: money per point
    double rate;   // n3: discount factor
};

// Inserted into memdenji only when a database is built from scratch; down the list the points
// needed rise while money per point and the discount factor fall.
const std::vector<Level>& deliveredLevels() {
    static const std::vector<Level> levels = {
        {"普通会员", 0, 10, 1.0},
        {"银卡会员", 1000, 8, 0.95},
        {"金卡会员", 5000, 5, 0.9},
        {"钻石会员", 20000, 2, 0.85},
    };
    return levels;
}

// Splits on commas and quotes each name, so "month,day" becomes the two quoted names joined by a
// comma; nothing is trimmed, so the lists carry no spaces.
QString columnList(const SqlDialect& dialect, const char* columns) {
    QStringList quoted;
    for (const QString& name : QString::fromLatin1(columns).split(QLatin1Char(',')))
        quoted << dialect.quote(name);
    return quoted.join(QLatin1Char(','));
}

// {"member", "month,day"} becomes ix_member_month_day and the unique {"dindang", "lsh"} becomes
// ux_dindang_lsh; dropIndexes and indexNames rely on this same derivation.
QString indexName(const Index& index) {
    QString name = QStringLiteral("%1_%2_%3")
                       .arg(index.unique ? QStringLiteral("ux") : QStringLiteral("ix"),
                            QString::fromLatin1(index.table), QString::fromLatin1(index.columns));
    name.replace(QLatin1Char(','), QLatin1Char('_'));
    return name;
}

// With onlyMissing each statement carries IF NOT EXISTS, so indexes already present are left
// alone.
QString createIndexSql(const SqlDialect& dialect, const Index& index, bool onlyMissing) {
    return QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
             onlyMissing ? QStringLiteral("IF NOT EXISTS ") : QString(), dialect.quote(indexName(index)),
             dialect.quote(QString::fromLatin1(index.table)), columnList(dialect, index.columns));
}

// Any database other than Main gets the picture indexes.
const std::vector<Index>& indexesOf(Db db) {
    return db == Db::Main ? mainIndexes() : picIndexes();
}

// A new database, created from the current description in one go.
void createCurrent(Database& dm, Db db) {
    // Tables come first, since indexes need them; triggers and delivered rows belong to the main
    // database only.
    for (const Table& table : standardTables())
        if (table.db == db)
            dm.exec(createTableSql(dm.dialect(), table), {}, db);
    createIndexes(dm, db);
    if (db != Db::Main)
        return;
    dayTotals::createTriggers(dm);
    // The captions are UTF-8 literals, hence fromUtf8, while names and types are plain ASCII.
    for (const Field& f : deliveredFields())
        dm.exec(QStringLiteral("INSERT INTO ddfiled (fiel_name, fiel_cname, fiel_type, fiel_len, fiel_dec) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {QString::fromLatin1(f.name), QString::fromUtf8(f.caption), QString::fromLatin1(f.type),
                 f.len, f.dec});
    for (const Level& level : deliveredLevels())
        dm.exec(QStringLiteral("INSERT INTO memdenji (jibie, n1, n2, n3) VALUES (?, ?, ?, ?)"),
                {QString::fromUtf8(level.name), level.points, level.money, level.rate});
}

// Entry next-1 of this span is the step from version next-1 to next, so entry 0 builds version 1.
std::span<const Step> stepsOf(Db db) {
    return db == Db::Main ? mainSteps() : picSteps();
}

int currentVersion(Db db) {
    return db == Db::Main ? kMainVersion : kPicVersion;
}

QString partName(Db db) {
    return db == Db::Main ? QStringLiteral("main") : QStringLiteral("pic");
}

// IF NOT EXISTS lets every upgrade step call this; part is the primary key, so each database part
// has at most one row.
void ensureVersionTable(Database& dm, Db db) {
    const SqlDialect& d = dm.dialect();
    dm.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (part %2 PRIMARY KEY, version INTEGER NOT NULL)")
                .arg(d.quote(QString::fromLatin1(kVersionTable)), d.columnType(K::Text)),
            {}, db);
}

int storedVersion(Database& dm, Db db) {
    const QVariant v = dm.scalar(
        QStringLiteral("SELECT version FROM %1 WHERE part = ?").arg(QString::fromLatin1(kVersionTable)),
        {partName(db)}, db);
    // A missing row reads as version 0, the same as having no version table at all.
    return v.isNull() ? 0 : v.toInt();
}

} // namespace

// createTableSql puts an id auto key before these columns; the Db field decides which database
// holds each table.
const std::vector<Table>& standardTables() {
    static const std::vector<Table> tables = {
        {"member",
         Db::Main,
         {{"cardnum", K::Text}, {"name", K::Text},        {"tel", K::Text},         {"memdeji", K::Text},
          {"pass", K::Text},    {"sex", K::Text},         {"month", K::Integer},    {"day", K::Integer},
          {"isen", K::Integer}, {"outdate", K::DateTime}, {"regdate", K::DateTime}, {"statu", K::Integer},
          {"yuer", K::Double},  {"paycount", K::Double},  {"jifen", K::Double},     {"tuiper", K::Text},
          {"dem", K::Memo},     {"sid", K::Text},         {"py", K::Text},          {"serisel", K::Integer}}},
        {"memdenji", Db::Main, {{"jibie", K::Text}, {"n1", K::Double}, {"n2", K::Double}, {"n3", K::Double}}},
        {"dindang",
         Db::Main,
         {{"lsh", K::Text},
          {"cardnum", K::Text},
          {"memname", K::Text},
          {"py", K::Text},
          {"xflx", K::Text},
          {"buytime", K::DateTime},
          {"willpay", K::Double},
          {"dopay", K::Double},
          {"youhuiquan", K::Double},
          {"getjifen", K::Double},
          {"paywhat", K::Text},
          {"dem", K::Text},
          {"per", K::Text}}},
        {"buydemo",
         Db::Main,
         {{"lsh", K::Text},
          {"bm", K::Text},
          {"canping", K::Text},
          {"danjia", K::Text},
          {"mynum", K::Text},
          {"dem", K::Text},
          {"da", K::DateTime}}},
        {"inpay",
         Db::Main,
         {{"lsh", K::Text},
          {"cardnum", K::Text},
          {"pay", K::Double},
          {"pay2", K::Double},
          {"oldhave", K::Double},
          {"nowhave", K::Double},
          {"mytime", K::DateTime},
          {"per", K::Text},
          {"dem", K::Text}}},
        {"mingxi",
         Db::Main,
         {{"cardnum", K::Text},
          {"lsh", K::Text},
          {"chgdate", K::DateTime},
          {"oldnum", K::Double},
          {"chgnum", K::Double},
          {"endnum", K::Double},
          {"dem", K::Text},
          {"type", K::Integer}}},
        {"huliping",
         Db::Main,
         {{"sid", K::Text},
          {"name", K::Text},
          {"jifen", K::Double},
          {"outhave", K::Double},
          {"nowhave", K::Double},
          {"tnum", K::Double},
          {"dem", K::Text}}},
        {"getliping",
         Db::Main,
         {{"lsh", K::Text},
          {"cardnum", K::Text},
          {"outjifen", K::Integer},
          {"gettime", K::DateTime},
          {"per", K::Text}}},
        {"getlpminxi",
         Db::Main,
         {{"lsh", K::Text},
          {"cardnum", K::Text},
          {"sid", K::Text},
          {"sname", K::Text},
          {"willjifen", K::Integer},
          {"getnum", K::Integer},
          {"gettime", K::DateTime},
          {"getper", K::Text}}},
        {"myproduce",
         Db::Main,
         {{"bm", K::Text}, {"pname", K::Text}, {"price", K::Double}, {"dem", K::Text}}},
        {"admin",
         Db::Main,
         {{"name", K::Text},         {"pass", K::Text},         {"whatdo", K::Integer}, {"d1", K::Integer},
          {"d2", K::Integer},        {"d3", K::Integer},        {"d4", K::Integer},     {"d5", K::Integer},
          {"d6", K::Integer},        {"d7", K::Integer},        {"d8", K::Integer},     {"d9", K::Integer},
          {"d10", K::Integer},       {"d11", K::Integer},       {"d12", K::Integer},    {"d13", K::Integer},
          {"d14", K::Integer},       {"d15", K::Integer},       {"d16", K::Integer},    {"d17", K::Integer},
          {"d18", K::Integer},       {"d19", K::Integer},       {"d20", K::Integer},    {"token", K::Text},
          {"failcount", K::Integer}, {"lockuntil", K::DateTime}}},
        {"ddfiled",
         Db::Main,
         {{"fiel_name", K::Text},
          {"fiel_cname", K::Text},
          {"fiel_type", K::Text},
          {"fiel_len", K::Integer},
          {"fiel_dec", K::Integer},
          {"fiel_mlen", K::Integer}}},
        {"mycombox", Db::Main, {{"lbname", K::Text}, {"tabname", K::Text}}},
        {"undolog",
         Db::Main,
         {{"lsh", K::Text},
          {"cardnum", K::Text},
          {"undotime", K::DateTime},
          {"per", K::Text},
          {"backway", K::Text},
          {"backpay", K::Double},
          {"dem", K::Text},
          {"buytime", K::DateTime},
          {"willpay", K::Double},
          {"dopay", K::Double},
          {"youhuiquan", K::Double},
          {"getjifen", K::Double},
          {"paywhat", K::Text},
          {"tuiper", K::Text},
          {"tuijifen", K::Double},
          {"buyper", K::Text}}},
        {"daytotal",
         Db::Main,
         {{"sumday", K::DateTime},
          {"kind", K::Text},
          {"paywhat", K::Text},
          {"num", K::Integer},
          {"amount", K::Double}}},
        {"clearlog",
         Db::Main,
         {{"upto", K::DateTime},
          {"started", K::DateTime},
          {"finished", K::DateTime},
          {"step", K::Text},
          {"mark", K::Text}}},
        {"auditlog",
         Db::Main,
         {{"kind", K::Text},
          {"per", K::Text},
          {"logtime", K::DateTime},
          {"lsh", K::Text},
          {"dem", K::Text},
          {"cardnum", K::Text},
          {"field", K::Text},
          {"oldval", K::Text},
          {"newval", K::Text}}},
        {"yuerminxi",
         Db::Main,
         {{"cardnum", K::Text},
          {"lsh", K::Text},
          {"chgdate", K::DateTime},
          {"oldnum", K::Double},
          {"chgnum", K::Double},
          {"endnum", K::Double},
          {"kind", K::Text},
          {"per", K::Text},
          {"dem", K::Text}}},
        {"mempic", Db::Pic, {{"cardnum", K::Text}, {"pic", K::Binary}, {"ext", K::Text}}},
        {"spic", Db::Pic, {{"sid", K::Text}, {"pic", K::Binary}, {"ext", K::Text}}},
    };
    return tables;
}

// Names the two tables that standardTables places in the picture database.
QStringList pictureTables() {
    return {QStringLiteral("mempic"), QStringLiteral("spic")};
}

QString createTableSql(const SqlDialect& dialect, const Table& table) {
    // Every table starts with an id column of the dialect's auto key type, which the indexes
    // ending in id rely on.
    QStringList columns{QStringLiteral("%1 %2").arg(dialect.quote(QStringLiteral("id")), dialect.autoKey())};
    for (const Column& column : table.columns)
        columns << QStringLiteral("%1 %2").arg(dialect.quote(QString::fromLatin1(column.name)),
                                               dialect.columnType(column.kind));
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(dialect.quote(QString::fromLatin1(table.name)), columns.join(QStringLiteral(", ")));
}

// Drops by the same names and in the same order as createIndexes; the statements have no IF
// EXISTS, so every index must exist.
void dropIndexes(Database& dm, Db db) {
    const SqlDialect& d = dm.dialect();
    for (const Index& index : indexesOf(db))
        dm.exec(QStringLiteral("DROP INDEX %1").arg(d.quote(indexName(index))), {}, db);
    if (db != Db::Main)
        return;
    for (const char* table : kSerialTables)
        dm.exec(QStringLiteral("DROP INDEX %1").arg(d.quote(serialIndexName(table))), {}, db);
    for (const ExpressionIndex& index : expressionIndexes())
        dm.exec(QStringLiteral("DROP INDEX %1").arg(d.quote(QString::fromLatin1(index.name))), {}, db);
}

// Plain indexes first, then, on the main database only, the serial and expression indexes.
void createIndexes(Database& dm, Db db, bool onlyMissing) {
    const SqlDialect& d = dm.dialect();
    for (const Index& index : indexesOf(db))
        dm.exec(createIndexSql(d, index, onlyMissing), {}, db);
    if (db != Db::Main)
        return;
    // The serial index uses the dialect's expressions for the day and counter parts of lsh, with
    // id last.
    for (const char* table : kSerialTables)
        dm.exec(QStringLiteral("CREATE INDEX %1%2 ON %3 (%4, %5, id)")
                    .arg(onlyMissing ? QStringLiteral("IF NOT EXISTS ") : QString(),
                         d.quote(serialIndexName(table)), d.quote(QString::fromLatin1(table)), d.serialDay(),
                         d.serialCounter()),
                {}, db);
    for (const ExpressionIndex& index : expressionIndexes())
        dm.exec(createIndexSql(d, index, onlyMissing), {}, db);
}

// Lists the names in the same order and by the same derivation as createIndexes, so callers can
// compare them with what a database holds.
QStringList indexNames(Db db) {
    QStringList names;
    for (const Index& index : indexesOf(db))
        names << indexName(index);
    if (db != Db::Main)
        return names;
    for (const char* table : kSerialTables)
        names << serialIndexName(table);
    for (const ExpressionIndex& index : expressionIndexes())
        names << QString::fromLatin1(index.name);
    return names;
}

// The main database's triggers and missing indexes are handled in one transaction and committed,
// then the picture database's indexes in a second one.
void renewOwnObjects(Database& dm) {
    Transaction tx(dm);
    // Dropping first replaces any existing triggers with the current definitions.
    dayTotals::dropTriggers(dm);
    dayTotals::createTriggers(dm);
    createIndexes(dm, Db::Main, true);
    tx.commit();
    Transaction pictures(dm, Db::Pic);
    createIndexes(dm, Db::Pic, true);
    pictures.commit();
}

int version(Database& dm, Db db) {
    const QString table = QString::fromLatin1(kVersionTable);
    // The version table is looked for among the listed tables, ignoring case, before it is read;
    // without it the version is 0.
    for (const Row& row : dm.select(dm.dialect().tablesQuery(), {}, db))
        if (row.value(0).toString().compare(table, Qt::CaseInsensitive) == 0)
            return storedVersion(dm, db);
    return 0;
}

void upgradeTo(Database& dm, Db db, int target) {
    const int latest = currentVersion(db);
    const int found = version(dm, db);
    // A database from a newer program is refused before anything is written.
    if (found > latest)
        throw DbError(
            QStringLiteral("数据库由更新版本的程序建立（版本 %1），本程序只支持到版本 %2，请升级程序")
                .arg(found)
                .arg(latest));
    // A current schema is only read: no write transaction, so opening never
    // waits for another counter that is in the middle of a sale.
    if (found >= std::min(target, latest))
        return;
    const QString table = QString::fromLatin1(kVersionTable);
    // Version 0 has no row yet, so it inserts one; any later version updates the existing row.
    const auto setVersion = [&](int from, int to) {
        if (from == 0)
            dm.exec(QStringLiteral("INSERT INTO %1 (part, version) VALUES (?, ?)").arg(table),
                    {partName(db), to}, db);
        else
            dm.exec(QStringLiteral("UPDATE %1 SET version = ? WHERE part = ?").arg(table), {to, partName(db)},
                    db);
    };
    // Runs from the version found up to target, capped at latest: found 3, target 10 and latest 6
    // run steps 4, 5 and 6.
    for (int next = found + 1; next <= target && next <= latest; ++next) {
        // Each step in its own write transaction; the version is read again
        // under the write lock, so a second program starting at the same time
        // skips what the first has already done.
        Transaction tx(dm, db);
        // The lock comes before the table is ensured and the version reread, so the check below
        // sees what another program has committed.
        dm.lockWriters(kUpgradeLockKey, kUpgradeWaitMs, db);
        ensureVersionTable(dm, db);
        const int current = storedVersion(dm, db);
        // Another program already did this step; the empty transaction is committed and the loop
        // moves on.
        if (current >= next) {
            tx.commit();
            continue;
        }
        // A database with no version that is asked for the latest is built straight at the latest
        // version in one transaction; a lower target goes step by step instead.
        if (current == 0 && target >= latest) {
            createCurrent(dm, db);
            setVersion(0, latest);
            tx.commit();
            return;
        }
        // The step and its version row are written in the same transaction and commit together.
        stepsOf(db)[std::size_t(next - 1)](dm);
        setVersion(current, next);
        tx.commit();
    }
}

// Main first, then pictures, each to its own latest version.
void upgrade(Database& dm) {
    upgradeTo(dm, Db::Main, kMainVersion);
    upgradeTo(dm, Db::Pic, kPicVersion);
}

} // namespace vd::schema
