#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace vd {
class Database;
} // namespace vd

// What the backend's catalogue says about one table, and the few changes to a
// table that each backend spells its own way. A table is named by a plain
// identifier (Database::isIdentifier); DbError for any other name.
namespace vd::catalogue {

// A column as CREATE TABLE declares it: its name and its type as the catalogue
// holds it, with the text collation where the column has one.
struct ColumnDeclaration {
    QString name;
    QString type;
};

// The columns of `table` in table order; empty when it does not exist.
std::vector<ColumnDeclaration> columnDeclarations(Database& dm, const QString& table);

// The statements that create the indexes of `table` again, by name; the
// primary key's own index is not among them.
QStringList indexStatements(Database& dm, const QString& table);

// The highest automatic `id` that `table` has handed out (deleted rows count);
// a null QVariant when it has handed out none.
QVariant lastId(Database& dm, const QString& table);
// Makes `table` go on handing out ids after `id`.
void setLastId(Database& dm, const QString& table, qint64 id);

// Renames a table. Its key and its id sequence take the names that a new
// table of the new name gets, so that a rebuilt table looks like the original.
void renameTable(Database& dm, const QString& from, const QString& to);

} // namespace vd::catalogue
