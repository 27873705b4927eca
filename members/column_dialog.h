#pragma once

#include "members/column_choice.h"

#include <QDialog>

class QListWidget;

namespace vd {

class Prompter;
class Database;

// The column dialog "设置显示字段": every available column on the left (`rc1`),
// the chosen ones in display order on the right (`rl`). The opener calls
// loadItems() and, when it succeeds, runs it; the dialog is accepted when the
// choice was stored.
class ColumnDialog : public QDialog {
    Q_OBJECT
public:
    // Fills both lists; a database failure is shown and gives false.
    bool loadItems();

    const ColumnChoice& choice() const { return choice_; }

protected:
    ColumnDialog(Database& dm, Prompter& prompter, ColumnDialogKind kind, QWidget* parent);

private:
    void addSelectedItem();  // a double click on the left list
    void moveSelectedUp();   // SpeedButton3 "移上"
    void moveSelectedDown(); // SpeedButton4 "移下"
    void removeSelected();   // SpeedButton5 "删除选中行"
    void storeChoice();      // SpeedButton1 "保存设置"
    // Shows a refusal, if any, and then the chosen list with the row `selected`.
    void showChosen(const QString& refusal, int selected);

    Database& dm_;
    Prompter& prompter_;
    ColumnChoice choice_;
    QListWidget* availableList_;
    QListWidget* chosenList_;
};

// The column dialog of the member lists: `list` 1 for the member list, 2 for
// the member registration statistics. Card number and name are fixed.
class MemberColumnDialog final : public ColumnDialog {
    Q_OBJECT
public:
    MemberColumnDialog(Database& dm, Prompter& prompter, int list, QWidget* parent = nullptr);
};

// The column dialog of the consumption history; the serial number is fixed.
class HistoryColumnDialog final : public ColumnDialog {
    Q_OBJECT
public:
    HistoryColumnDialog(Database& dm, Prompter& prompter, QWidget* parent = nullptr);
};

} // namespace vd
