#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace vd {

// Hands a list's rows over one at a time: fills `cells` with the next row and
// returns true, or returns false after the last. It may throw (a failed read).
using NextRow = std::function<bool(QStringList& cells)>;

// Where a list screen's export and print buttons send the list: the headings
// and the rows as the grid shows them, running numbers included. The program's
// own writes spreadsheet files and opens the print preview (reports/).
class ListOutput {
public:
    virtual ~ListOutput() = default;

    // Asks for a file name and writes the rows to it, reporting the outcome.
    virtual void exportRows(const QStringList& headings, const NextRow& next) = 0;
    // Prints the rows as a table under `title`.
    virtual void printRows(const QString& title, const QStringList& headings, const NextRow& next) = 0;
};

} // namespace vd
