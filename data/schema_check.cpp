/*
 * Checks that a database holds only the program's own schema by comparing its catalogue with a
 * reference the program builds itself. For SQLite, buildReference runs the migration steps into a
 * temporary file and reads the catalogue after each version; it also creates a second file at the
 * current version in one go. reference() builds this once per run behind a mutex. compare then
 * matches a file's tables, columns, triggers, views and indexes against the reference for its
 * version, with SQL texts passed through normalisedSql. For PostgreSQL, postgresDeviations checks
 * names against the standard table list, the index names and the day-total triggers instead of a
 * reference database, and both paths fill a Deviations whose text() names a few objects per list.
 */
#include "data/schema_check.h"

#include "data/day_totals.h"
#include "data/schema.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace vd::schema {

namespace {

// How many objects a refusal names before it only counts the rest.
constexpr int kNamedObjects = 6;

// SQLite keeps each CREATE statement as it was written. Letter case outside
// literals, double quotes around names and spacing say nothing about the
// object; text inside literals does.
QString normalisedSql(const QString& sql) {
    // A null text, which is what an automatic index has, stays null, so compare can tell such an
    // index from one written by a statement.
    if (sql.isNull())
        return {};
    // Spacing around these characters is dropped entirely, and any other run of whitespace becomes
    // one space. For example, CREATE TABLE "a" ( x  INT , y ) becomes create table a(x int,y).
    const auto tight = [](QChar c) { return c == u'(' || c == u')' || c == u',' || c == u';'; };
    QString out;
    bool literal = false;
    bool space = false;
    for (const QChar c : sql) {
        // Inside a literal each character is kept as written and a quote closes it; the next quote
        // reopens it at once, so a doubled quote inside a literal stays verbatim.
        if (literal) {
            out += c;
            literal = c != u'\'';
            continue;
        }
        if (c == u'"')
            continue;
        if (c.isSpace()) {
            space = true;
            continue;
        }
        // A pending space is written only between two words, never at the start or beside a tight
        // character.
        if (space && !out.isEmpty() && !tight(out.back()) && !tight(c))
            out += u' ';
        space = false;
        // An opening quote is written as is and switches to literal mode for the characters that
        // follow.
        literal = c == u'\'';
        out += c.toLower();
    }
    return out;
}

struct Column {
    QString name; // lower case
    QString type; // upper case
    QString notNull;
    QString defaultValue;
    QString key;
    QString hidden;

    bool operator==(const Column&) const = default;
};

struct Table {
    QString name; // as written
    QString sql;  // normalised
    std::vector<Column> columns;
};

struct Object {
    QString name;
    QString table;
    QString sql; // normalised; null for an automatic index
};

// The catalogue of one database; keys are lower-case names (SQLite compares
// names without regard to case).
struct Catalogue {
    std::map<QString, Table> tables;
    std::map<QString, Object> views;
    std::map<QString, Object> triggers;
    std::map<QString, Object> indexes;
};

Catalogue readCatalogue(const CatalogueReader& read) {
    Catalogue catalogue;
    for (const QStringList& row :
         read(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"), {})) {
        if (row.size() < 4)
            continue;
        const QString type = row[0];
        const QString key = row[1].toLower();
        const Object object{row[1], row[2], normalisedSql(row[3])};
        if (type == QLatin1String("table"))
            catalogue.tables[key] = Table{row[1], object.sql, {}};
        else if (type == QLatin1String("view"))
            catalogue.views[key] = object;
        else if (type == QLatin1String("trigger"))
            catalogue.triggers[key] = object;
        else if (type == QLatin1String("index"))
            catalogue.indexes[key] = object;
        else
            catalogue.views[key] = object; // nothing else belongs in the catalogue
    }
    // Columns are read in a second pass, one query per table, with the table name as written as
    // the single parameter.
    for (auto& [key, table] : catalogue.tables)
        for (const QStringList& row :
             read(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, hidden "
                                 "FROM pragma_table_xinfo(?) ORDER BY cid"),
                  table.name))
            if (row.size() >= 6)
                table.columns.push_back({row[0].toLower(), row[1].toUpper(), row[2],
                                         row[3].isNull() ? QStringLiteral("NULL") : row[3], row[4], row[5]});
    return catalogue;
}

// Adapts a Database to a CatalogueReader. The lambda keeps a reference to dm, so the reader must
// not outlive it. A null argument runs the query without parameters, and null values come back as
// null strings.
CatalogueReader readerOf(Database& dm, Db db) {
    return [&dm, db](const QString& sql, const QString& argument) {
        std::vector<QStringList> rows;
        for (const Row& row : dm.select(sql, argument.isNull() ? Params{} : Params{argument}, db)) {
            QStringList values;
            for (int i = 0; i < row.size(); ++i) {
                const QVariant value = row.value(i);
                values << (value.isNull() ? QString() : value.toString());
            }
            rows.push_back(values);
        }
        return rows;
    };
}

// What the program's own steps make, read once per run.
struct Reference {
    std::vector<Catalogue> mainSteps; // version N at [N - 1], made step by step
    Catalogue mainCurrent;            // the current version, made in one go
    Catalogue picCurrent;
};

// The temporary folder is declared before both databases, so each Database is destroyed, closing
// its file, before the folder is removed on return.
std::unique_ptr<Reference> buildReference() {
    QTemporaryDir folder;
    if (!folder.isValid())
        throw DbError(QStringLiteral("无法建立临时文件夹，不能检查数据库结构：%1").arg(folder.errorString()));
    auto reference = std::make_unique<Reference>();
    {
        DbConfig config = DbConfig::sqlite(folder.filePath(QStringLiteral("steps")));
        // With the automatic upgrade off, the file starts empty and each upgradeTo call takes it
        // one version further by the steps. The catalogue read after each call is the reference
        // for that version, so version N lands at index N - 1.
        config.upgradeSchema = false;
        Database dm(config);
        for (int version = 1; version <= kMainVersion; ++version) {
            upgradeTo(dm, Db::Main, version);
            reference->mainSteps.push_back(readCatalogue(readerOf(dm, Db::Main)));
        }
    }
    // A second file, opened without turning the upgrade off, gives the current schema as made for
    // a new database, together with the picture database beside it.
    DbConfig config = DbConfig::sqlite(folder.filePath(QStringLiteral("current")));
    Database dm(config);
    reference->mainCurrent = readCatalogue(readerOf(dm, Db::Main));
    reference->picCurrent = readCatalogue(readerOf(dm, Db::Pic));
    return reference;
}

// Builds the reference on first use under a mutex, so concurrent first callers build it only once.
// If building throws, nothing is stored and the next call tries again.
const Reference& reference() {
    static std::mutex mutex;
    static std::unique_ptr<Reference> built;
    const std::lock_guard lock(mutex);
    if (!built)
        built = buildReference();
    return *built;
}

// These are the tables SQLite makes by itself for AUTOINCREMENT and for statistics; any other
// sqlite_ table is compared like the program's own and so counts as foreign.
bool isSqliteOwnTable(const QString& key) {
    return key == QLatin1String("sqlite_sequence") || key == QLatin1String("sqlite_stat1") ||
           key == QLatin1String("sqlite_stat4");
}

// A column the shop added to `member`: a "U" name and a plain column of one of
// the program's types, no key, default, constraint or computed value.
bool isShopColumn(const Column& column) {
    static const QRegularExpression name(QStringLiteral("^u[a-z0-9_]*$"));
    static const QSet<QString> types{QStringLiteral("TEXT"), QStringLiteral("DOUBLE"),
                                     QStringLiteral("INTEGER"), QStringLiteral("DATETIME"),
                                     QStringLiteral("BLOB")};
    return name.match(column.name).hasMatch() && types.contains(column.type) &&
           column.notNull == QLatin1String("0") && column.defaultValue == QLatin1String("NULL") &&
           column.key == QLatin1String("0") && column.hidden == QLatin1String("0");
}

// The CREATE TABLE text that holds nothing but these columns, as the program
// writes it (normalised).
QString plainTableSql(const QString& name, const std::vector<Column>& columns, bool autoIncrement) {
    // Example: columns id INTEGER with key 1 and name TEXT marked not null give create table
    // member(id integer primary key autoincrement,name text not null) when autoIncrement is set,
    // which is the normalised form of a plain statement.
    QStringList definitions;
    for (const Column& column : columns) {
        QString definition = column.name;
        if (!column.type.isEmpty())
            definition += u' ' + column.type.toLower();
        if (column.key != QLatin1String("0"))
            definition +=
                autoIncrement ? QStringLiteral(" primary key autoincrement") : QStringLiteral(" primary key");
        if (column.notNull == QLatin1String("1"))
            definition += QStringLiteral(" not null");
        definitions << definition;
    }
    return QStringLiteral("create table %1(%2)").arg(name.toLower(), definitions.join(u','));
}

// Reports each column that differs from the program's in any attribute, each column the program
// lacks unless it is a shop column of member, and each program column that is absent. The
// statement text is then accepted if it is the plain form of the found columns or equals the text
// in any alternative catalogue; otherwise the whole definition is reported once.
void compareTable(const Table& found, const Table& own, const std::vector<const Catalogue*>& alternatives,
                  const QString& key, Deviations& out) {
    const QString label = QStringLiteral("数据表 %1").arg(own.name);
    std::map<QString, const Column*> ownColumns;
    for (const Column& column : own.columns)
        ownColumns[column.name] = &column;
    QSet<QString> seen;
    for (const Column& column : found.columns) {
        seen.insert(column.name);
        const auto it = ownColumns.find(column.name);
        const bool shopColumn =
            it == ownColumns.end() && key == QLatin1String("member") && isShopColumn(column);
        if ((it != ownColumns.end() && !(column == *it->second)) || (it == ownColumns.end() && !shopColumn))
            out.foreign << QStringLiteral("%1 的字段 %2").arg(label, column.name);
    }
    for (const Column& column : own.columns)
        if (!seen.contains(column.name))
            out.missing << QStringLiteral("%1 的字段 %2").arg(label, column.name);
    // Constraints, collations, defaults or WITHOUT ROWID show only in the text.
    if (found.sql == plainTableSql(key, found.columns, own.sql.contains(QLatin1String(" autoincrement"))))
        return;
    for (const Catalogue* catalogue : alternatives) {
        const auto it = catalogue->tables.find(key);
        if (it != catalogue->tables.end() && it->second.sql == found.sql)
            return;
    }
    out.foreign << QStringLiteral("%1 的定义").arg(label);
}

// Picks the reference for the version read from the file: the picture reference for Db::Pic, the
// current main catalogue at kMainVersion or above, and otherwise a step catalogue. Version 0
// counts as 1, and version 4 reads mainSteps.at(3).
Deviations compare(const Catalogue& found, Db db, int version) {
    const Reference& ref = reference();
    const Catalogue& own = db == Db::Pic ? ref.picCurrent
                           : version >= kMainVersion
                               ? ref.mainCurrent
                               : ref.mainSteps.at(std::size_t(std::max(version, 1) - 1));
    // A database of the current version was made either in one go or by the
    // steps; an index of any version is the program's (builds made before
    // version 4 created some of its indexes already).
    std::vector<const Catalogue*> alternatives{&own};
    // A current main database may have been made in one go or by the steps, so the last step's
    // catalogue is also accepted for table texts and triggers.
    if (db == Db::Main && version >= kMainVersion)
        alternatives.push_back(&ref.mainSteps.back());
    // Indexes are matched by their normalised text, not by name, across every step and the current
    // description. Missing indexes are never reported here.
    QSet<QString> ownIndexes;
    const auto addIndexes = [&ownIndexes](const Catalogue& catalogue) {
        for (const auto& [key, index] : catalogue.indexes)
            if (!index.sql.isNull())
                ownIndexes.insert(index.sql);
    };
    if (db == Db::Main) {
        for (const Catalogue& step : ref.mainSteps)
            addIndexes(step);
        addIndexes(ref.mainCurrent);
    } else {
        addIndexes(ref.picCurrent);
    }

    Deviations out;
    for (const auto& [key, table] : found.tables) {
        // Only the three tables SQLite makes itself are skipped; the prefix test merely avoids the
        // lookup for other names.
        if (key.startsWith(QLatin1String("sqlite_")) && isSqliteOwnTable(key))
            continue;
        const auto it = own.tables.find(key);
        if (it == own.tables.end())
            out.foreign << QStringLiteral("数据表 %1").arg(table.name);
        else
            compareTable(table, it->second, alternatives, key, out);
    }
    // A reference table named sqlite_ is one SQLite made while the reference was built, so its
    // absence is not reported.
    for (const auto& [key, table] : own.tables)
        if (!found.tables.contains(key) && !key.startsWith(QLatin1String("sqlite_")))
            out.missing << QStringLiteral("数据表 %1").arg(table.name);
    // Any view found is reported, because no view is accepted from the reference.
    for (const auto& [key, view] : found.views)
        out.foreign << QStringLiteral("视图 %1").arg(view.name);
    // A trigger is the program's when some alternative catalogue has one with the same name and
    // the same normalised text.
    for (const auto& [key, trigger] : found.triggers) {
        bool ours = false;
        for (const Catalogue* catalogue : alternatives) {
            const auto it = catalogue->triggers.find(key);
            ours = ours || (it != catalogue->triggers.end() && it->second.sql == trigger.sql);
        }
        if (!ours)
            out.foreign << QStringLiteral("触发器 %1（表 %2）").arg(trigger.name, trigger.table);
    }
    for (const auto& [key, trigger] : own.triggers)
        if (!found.triggers.contains(key))
            out.missing << QStringLiteral("触发器 %1").arg(trigger.name);
    for (const auto& [key, index] : found.indexes) {
        // Key indexes have no statement text and a sqlite_autoindex_ name. Any other index needs a
        // text that matches one the program made at some version.
        const bool automatic = index.sql.isNull() && key.startsWith(QLatin1String("sqlite_autoindex_"));
        if (!automatic && !ownIndexes.contains(index.sql))
            out.foreign << QStringLiteral("索引 %1（表 %2）").arg(index.name, index.table);
    }
    return out;
}

// ---- PostgreSQL -------------------------------------------------------------

// Objects of installed extensions live in the schema too, but are not the shop's.
QString notFromExtension(const QString& catalog, const QString& oid) {
    // Builds a condition that excludes objects recorded in pg_depend as members of an extension
    // (deptype 'e'). catalog names the system catalogue of the object, and oid names the column
    // that holds its id.
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM pg_depend e WHERE e.classid = CAST('%1' AS regclass) "
                          "AND e.objid = %2 AND e.deptype = 'e')")
        .arg(catalog, oid);
}

Deviations postgresDeviations(Database& dm) {
    // Works by name from the program's lists rather than from a reference database. It uses the
    // standard tables plus the version table, their column names, the index names of both
    // databases, and the key indexes and id sequences PostgreSQL names table_pkey and
    // table_id_seq. Column types and definitions are not compared.
    Deviations out;
    QSet<QString> tables{QString::fromLatin1(kVersionTable)};
    std::map<QString, QSet<QString>> ownColumns;
    for (const schema::Table& table : standardTables()) {
        const QString name = QString::fromLatin1(table.name);
        tables.insert(name);
        QSet<QString>& columns = ownColumns[name];
        columns.insert(QStringLiteral("id"));
        for (const schema::Column& column : table.columns)
            columns.insert(QString::fromLatin1(column.name));
    }
    ownColumns[QString::fromLatin1(kVersionTable)] = {QStringLiteral("part"), QStringLiteral("version")};
    QSet<QString> indexes;
    for (const Db db : {Db::Main, Db::Pic})
        for (const QString& name : indexNames(db))
            indexes.insert(name);
    QSet<QString> sequences;
    for (const QString& table : tables) {
        indexes.insert(table + QStringLiteral("_pkey"));
        // The version table gets a key index but no id sequence.
        if (table != QLatin1String(kVersionTable))
            sequences.insert(table + QStringLiteral("_id_seq"));
    }

    QSet<QString> present;
    // One pass over the relations of the current schema, limited to ordinary, partitioned and
    // foreign tables, views, materialized views, sequences and indexes. A known name counts as
    // present only when it is an ordinary table.
    for (const Row& row :
         dm.select(QStringLiteral("SELECT c.relname, CAST(c.relkind AS text) AS kind FROM pg_class c "
                                  "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                  "WHERE n.nspname = current_schema() "
                                  "AND c.relkind IN ('r', 'p', 'f', 'v', 'm', 'S', 'i', 'I') AND ") +
                   notFromExtension(QStringLiteral("pg_class"), QStringLiteral("c.oid")) +
                   QStringLiteral(" ORDER BY c.relname"))) {
        const QString name = row.text(QStringLiteral("relname"));
        const QString kind = row.text(QStringLiteral("kind"));
        if (kind == QLatin1String("r") && tables.contains(name))
            present.insert(name);
        else if (kind == QLatin1String("r") || kind == QLatin1String("p") || kind == QLatin1String("f"))
            out.foreign << QStringLiteral("数据表 %1").arg(name);
        else if (kind == QLatin1String("v") || kind == QLatin1String("m"))
            out.foreign << QStringLiteral("视图 %1").arg(name);
        else if (kind == QLatin1String("S") && !sequences.contains(name))
            out.foreign << QStringLiteral("序列 %1").arg(name);
        else if ((kind == QLatin1String("i") || kind == QLatin1String("I")) && !indexes.contains(name))
            out.foreign << QStringLiteral("索引 %1").arg(name);
    }
    // Sorted so that the missing list reads the same on every run.
    QStringList sortedTables(tables.cbegin(), tables.cend());
    sortedTables.sort();
    for (const QString& table : sortedTables)
        if (!present.contains(table))
            out.missing << QStringLiteral("数据表 %1").arg(table);

    std::map<QString, QSet<QString>> columnsFound;
    for (const Row& row :
         dm.select(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                  "WHERE table_schema = current_schema() "
                                  "ORDER BY table_name, ordinal_position"))) {
        const QString table = row.text(QStringLiteral("table_name"));
        const QString column = row.text(QStringLiteral("column_name"));
        // Columns of absent or foreign tables are skipped, because those tables are reported
        // already.
        if (!present.contains(table))
            continue;
        columnsFound[table].insert(column);
        static const QRegularExpression shopColumn(QStringLiteral("^u[a-z0-9_]*$"));
        // Shop columns of member are recognised by the same U pattern as on SQLite, but by name
        // only.
        if (!ownColumns[table].contains(column) &&
            !(table == QLatin1String("member") && shopColumn.match(column).hasMatch()))
            out.foreign << QStringLiteral("数据表 %1 的字段 %2").arg(table, column);
    }
    for (const QString& table : sortedTables) {
        if (!present.contains(table))
            continue;
        QStringList columns(ownColumns[table].cbegin(), ownColumns[table].cend());
        columns.sort();
        for (const QString& column : columns)
            if (!columnsFound[table].contains(column))
                out.missing << QStringLiteral("数据表 %1 的字段 %2").arg(table, column);
    }

    // A look-alike of the program's trigger or function is named once, as foreign.
    const std::vector<dayTotals::ServerTrigger> own = dayTotals::serverTriggers();
    QSet<QString> triggersFound;
    // Internal triggers, such as those of constraints, are left out. A trigger is the program's
    // only when its name, table and function name match one of the day-total triggers and the
    // function lies in the current schema.
    for (const Row& row : dm.select(QStringLiteral(
             "SELECT t.tgname, c.relname, p.proname, pn.nspname = current_schema() AS local FROM pg_trigger "
             "t "
             "JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
             "JOIN pg_proc p ON p.oid = t.tgfoid JOIN pg_namespace pn ON pn.oid = p.pronamespace "
             "WHERE n.nspname = current_schema() AND NOT t.tgisinternal ORDER BY t.tgname"))) {
        const QString name = row.text(QStringLiteral("tgname"));
        const QString table = row.text(QStringLiteral("relname"));
        bool ours = false;
        for (const dayTotals::ServerTrigger& trigger : own)
            ours = ours || (trigger.name == name && trigger.table == table &&
                            trigger.function == row.text(QStringLiteral("proname")) &&
                            row.value(QStringLiteral("local")).toBool());
        // The name is recorded even when the trigger is foreign, so a look-alike is not also
        // listed as missing.
        triggersFound.insert(name);
        if (!ours)
            out.foreign << QStringLiteral("触发器 %1（表 %2）").arg(name, table);
    }
    QSet<QString> functionsFound;
    // A function is the program's when a day-total trigger uses that name and the bodies match
    // after normalisedSql. Any other function, including a look-alike with a different body, is
    // foreign.
    for (const Row& row : dm.select(QStringLiteral("SELECT p.proname, p.prosrc FROM pg_proc p "
                                                   "JOIN pg_namespace n ON n.oid = p.pronamespace "
                                                   "WHERE n.nspname = current_schema() AND ") +
                                    notFromExtension(QStringLiteral("pg_proc"), QStringLiteral("p.oid")) +
                                    QStringLiteral(" ORDER BY p.proname"))) {
        const QString name = row.text(QStringLiteral("proname"));
        bool ours = false;
        for (const dayTotals::ServerTrigger& trigger : own)
            ours = ours || (trigger.function == name &&
                            normalisedSql(trigger.body) == normalisedSql(row.text(QStringLiteral("prosrc"))));
        functionsFound.insert(name);
        if (!ours)
            out.foreign << QStringLiteral("函数 %1").arg(name);
    }
    for (const dayTotals::ServerTrigger& trigger : own) {
        if (!triggersFound.contains(trigger.name))
            out.missing << QStringLiteral("触发器 %1").arg(trigger.name);
        if (!functionsFound.contains(trigger.function))
            out.missing << QStringLiteral("函数 %1").arg(trigger.function);
    }
    // Every rule in the current schema is reported as foreign.
    for (const Row& row : dm.select(
             QStringLiteral("SELECT rulename, tablename FROM pg_rules WHERE schemaname = current_schema() "
                            "ORDER BY rulename")))
        out.foreign << QStringLiteral("规则 %1（表 %2）")
                           .arg(row.text(QStringLiteral("rulename")), row.text(QStringLiteral("tablename")));
    return out;
}

QString listed(const QStringList& objects) {
    // Joins at most kNamedObjects names and then adds the total count. Nine objects give six names
    // followed by the count 9.
    QStringList shown = objects.mid(0, kNamedObjects);
    QString text = shown.join(QStringLiteral("、"));
    if (objects.size() > kNamedObjects)
        text += QStringLiteral(" 等 %1 项").arg(objects.size());
    return text;
}

} // namespace

QString Deviations::text() const {
    // Foreign objects come first, then missing ones; a list that is empty adds no line.
    QStringList lines;
    if (!foreign.isEmpty())
        lines << QStringLiteral("含有本程序以外的数据库对象：") + listed(foreign);
    if (!missing.isEmpty())
        lines << QStringLiteral("缺少") + listed(missing);
    return lines.join(u'\n');
}

// Calls reference() only for its side effect, so the temporary database is built, and any DbError
// is thrown, at a moment the caller chooses.
void loadReference() {
    reference();
}

Deviations sqliteDeviations(const CatalogueReader& read, Db db, int version) {
    return compare(readCatalogue(read), db, version);
}

Deviations liveDeviations(Database& dm) {
    // On SQLite each database is checked against the reference for the version it records. Entries
    // from the picture database get a suffix to tell them apart.
    if (!dm.dialect().isSqlite())
        return postgresDeviations(dm);
    Deviations out;
    for (const Db db : {Db::Main, Db::Pic}) {
        Deviations part = sqliteDeviations(readerOf(dm, db), db, version(dm, db));
        const QString where = db == Db::Pic ? QStringLiteral("（照片库）") : QString();
        for (const QString& object : part.foreign)
            out.foreign << object + where;
        for (const QString& object : part.missing)
            out.missing << object + where;
    }
    return out;
}

} // namespace vd::schema
