/*
 * Reads the shop-defined field dictionary and the drop-down list sources from the database.
 * extensionFields() pairs each "u" column of a table with its row in ddfiled. ComboSources keeps
 * two parallel lists from mycombox so that tableFor() can map a column to its value table, and
 * comboValues() then reads that table's choices. Names are compared after trimming, ignoring
 * letter case.
 */
#include "members/field_dictionary.h"

#include "data/data_module.h"
#include "util/values.h"

namespace vd {

namespace {

// A dictionary number: the integer the text holds, else the fallback.
int dictionaryNumber(const Row& row, const QString& column, int fallback) {
    // Example: " 12 " gives 12; "abc" or an empty text gives the fallback.
    bool ok = false;
    const int value = trimmed(row.text(column)).toInt(&ok);
    return ok ? value : fallback;
}

// Normalises both sides of a name match, so " UName " and "uname" compare equal.
QString key(const QString& name) {
    return trimmed(name).toLower();
}

} // namespace

ExtensionField::Kind ExtensionField::kind() const {
    // Example: " n " reads as Number; "X" or an empty type reads as Text.
    const QString type = trimmed(ctype).toUpper();
    if (type == QLatin1String("N"))
        return Kind::Number;
    if (type == QLatin1String("D"))
        return Kind::Date;
    if (type == QLatin1String("M"))
        return Kind::Memo;
    return Kind::Text;
}

std::vector<ExtensionField> extensionFields(Database& dm, const QString& table) {
    const QStringList columns = dm.columns(table);
    // The dictionary is read once for all columns, in id order, so the break below keeps the
    // lowest-id matching row.
    const std::vector<Row> dictionary = dm.select(QStringLiteral("SELECT * FROM ddfiled ORDER BY id"));
    std::vector<ExtensionField> fields;
    // The first column is the record number.
    for (qsizetype i = 1; i < columns.size(); ++i) {
        const QString column = key(columns.at(i));
        // key() has already lower-cased the name, so this one check also accepts "U".
        if (!column.startsWith(QLatin1Char('u')))
            continue;
        ExtensionField field;
        // With no matching row the entry keeps an empty name, which described() reports as false.
        for (const Row& row : dictionary) {
            if (key(row.text(QStringLiteral("fiel_name"))) != column)
                continue;
            field.name = column;
            field.cname = row.text(QStringLiteral("fiel_cname"));
            field.ctype = row.text(QStringLiteral("fiel_type"));
            field.len = dictionaryNumber(row, QStringLiteral("fiel_len"), 18);
            field.dec = dictionaryNumber(row, QStringLiteral("fiel_dec"), 0);
            break;
        }
        fields.push_back(field);
    }
    return fields;
}

ComboSources ComboSources::read(Database& dm) {
    ComboSources sources;
    // Both lists grow by one per row, so index i of lbname_ belongs to index i of tabname_.
    for (const Row& row : dm.select(QStringLiteral("SELECT * FROM mycombox ORDER BY id"))) {
        sources.lbname_ << trimmed(row.text(QStringLiteral("lbname")));
        sources.tabname_ << trimmed(row.text(QStringLiteral("tabname")));
    }
    return sources;
}

QString ComboSources::tableFor(const QString& column) const {
    const QString wanted = trimmed(column);
    // Returns at the first match, so the earliest row wins for a column listed twice.
    for (qsizetype i = 0; i < lbname_.size(); ++i)
        if (lbname_.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return tabname_.at(i);
    return {};
}

bool ComboSources::has(const QString& column) const {
    return lbname_.contains(trimmed(column), Qt::CaseInsensitive);
}

QStringList comboValues(Database& dm, const QString& table, const QStringList& knownTables) {
    QStringList values;
    // The name goes into the SQL text, so it must be a plain identifier and among the known
    // tables.
    if (!Database::isIdentifier(table) || !knownTables.contains(table, Qt::CaseInsensitive))
        return values;
    try {
        const QStringList columns = dm.columns(table);
        // Sorted by id only when the table has an id column; otherwise rows come in the order the
        // query returns them.
        const QString order = columns.contains(QStringLiteral("id"), Qt::CaseInsensitive)
                                  ? QStringLiteral(" ORDER BY id")
                                  : QString();
        const bool hasName = columns.contains(QStringLiteral("name"), Qt::CaseInsensitive);
        for (const Row& row : dm.select(QStringLiteral("SELECT * FROM %1%2").arg(dm.quote(table), order))) {
            // Without a name column the second column is taken by position.
            const QVariant value = hasName ? row.value(QStringLiteral("name")) : row.value(1);
            values << Row::displayText(value);
        }
    } catch (const DbError&) {
        // A value table that cannot be read offers no choices.
        values.clear();
    }
    return values;
}

} // namespace vd
