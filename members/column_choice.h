#pragma once

#include "data/settings.h"

#include <QString>
#include <QStringList>

namespace vd {

class Database;

// Which list a column dialog sets up.
enum class ColumnDialogKind {
    Members,          // member list: `member`, syslib/myitem.txt, `tabformem`
    MemberStatistics, // member registrations: `member`, syslib/myitem2.txt, `tabformembb`
    History,          // consumption history: `dindang`, syslib/myitemhis.txt, `tabforhis`
};

// The rules of the column dialogs, without widgets. The available items (left
// list) are the source table's columns that the field dictionary describes;
// the chosen items (right list) are the stored item list, in display order,
// whose leading items are fixed: the card number and the name of the member
// lists, the serial number of the history.
//
// Positions count from 0; -1 means nothing is selected. The methods that can
// be refused return the refusal text, empty when they went ahead (or when
// there was nothing to do).
class ColumnChoice {
public:
    explicit ColumnChoice(ColumnDialogKind kind);

    ColumnDialogKind kind() const { return kind_; }
    QString table() const;
    QString itemFile() const;
    settings::DisplayedColumns::List list() const;
    // How many leading positions are fixed.
    int fixedCount() const;

    // Fills both lists: the chosen items from the item file, and when that is
    // missing or empty the proposed leading items, in table order. DbError.
    void loadItems(Database& dm);

    const QStringList& available() const { return available_; }
    const QStringList& chosen() const { return chosen_; }

    // Adding an available item: refused when it is already chosen; otherwise
    // the screen asks addQuestion() and calls add().
    QString addRefusal(const QString& item) const;
    static QString addQuestion();
    void add(const QString& item);

    // Swap with the item above or below; the selection stays where it is.
    QString moveUp(int position);
    QString moveDown(int position);

    // Removing: refused for a fixed position or no selection; otherwise the
    // screen asks removeQuestion() and calls remove().
    QString removeRefusal(int position) const;
    static QString removeQuestion();
    void remove(int position);

    struct StoreResult {
        bool stored = false;
        QString message; // "保存完毕" when stored, else why not
        int select = -1; // the chosen item to select, when one is at fault
    };
    // Checks the chosen items, writes the item file and then the list's key
    // in syslib/mysys.ini.
    StoreResult store() const;

private:
    QString fixedRowsText() const;

    ColumnDialogKind kind_;
    QStringList available_;
    QStringList chosen_;
};

} // namespace vd
