#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vd {

class Database;

// One shop-defined column of a data table (a column whose name begins with U),
// as the field dictionary `ddfiled` describes it: the `mytt` record of the
// member form. A column without a dictionary row gives an entry with every
// field empty; such an entry gets a control but is neither filled nor saved.
struct ExtensionField {
    enum class Kind { Text, Number, Date, Memo };

    QString name;  // the column name, trimmed and lower-cased
    QString cname; // caption
    QString ctype; // "C", "N", "D" or "M" as stored
    int len = 0;   // characters of a text, digits of a number
    int dec = 0;   // decimals of a number

    // By the trimmed, upper-cased type: anything but "N", "D" and "M" is text.
    Kind kind() const;
    // The caption as its label shows it.
    QString caption() const { return cname + QStringLiteral(": "); }
    bool described() const { return !name.isEmpty(); }
    // A text field long enough to take the rest of its row.
    bool wide() const { return kind() == Kind::Text && len > 70; }
};

// The extension field list of a table: every column from the second onwards
// whose name begins with "u" or "U", in table order, each described by the
// first dictionary row whose trimmed, lower-cased `fiel_name` equals its
// trimmed, lower-cased name. A length that is not an integer reads 18, a
// number of decimals that is not one reads 0.
std::vector<ExtensionField> extensionFields(Database& dm, const QString& table);

// The drop-down lists of `mycombox`: which column takes its choices from which
// value table. Rows count in stored order; for a column listed twice the first wins.
class ComboSources {
public:
    static ComboSources read(Database& dm);

    // The value table of a column (compared ignoring letter case); empty when the
    // column has no drop-down list.
    QString tableFor(const QString& column) const;
    bool has(const QString& column) const;

private:
    QStringList lbname_;
    QStringList tabname_;
};

// The choices a value table offers: its `name` column, or its second column
// when it has no `name`, row by row in stored order. A table that is not among
// `knownTables`, or whose name is not a plain identifier, offers nothing, and so
// does one that cannot be read.
QStringList comboValues(Database& dm, const QString& table, const QStringList& knownTables);

} // namespace vd
