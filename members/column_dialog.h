#pragma once

#include "members/column_choice.h"

#include <QDialog>

class QListWidget;

namespace vd {

class Prompter;
class Database;

// The column dialog "设置显示字段": every available column on the left (`rc1`),
// the chosen ones in display order on the right (`rl`). The opener calls
// readenfield() and, when it succeeds, exec(); the dialog is accepted when the
// choice was stored.
class ColumnDialog : public QDialog {
    Q_OBJECT
public:
    // Fills both lists; a database failure is shown and gives false.
    bool readenfield();

    const ColumnChoice& choice() const { return choice_; }

protected:
    ColumnDialog(Database& dm, Prompter& prompter, ColumnDialogKind kind, QWidget* parent);

private:
    void rc1DblClick();
    void SpeedButton3Click(); // move up
    void SpeedButton4Click(); // move down
    void SpeedButton5Click(); // remove
    void SpeedButton1Click(); // store
    // Shows a refusal, if any, and then the chosen list with the row `selected`.
    void showChosen(const QString& refusal, int selected);

    Database& dm_;
    Prompter& prompter_;
    ColumnChoice choice_;
    QListWidget* rc1_;
    QListWidget* rl_;
};

// The column dialog of the member lists: `whatdo` 1 for the member list, 2 for
// the member registration statistics. Card number and name are fixed.
class MemberColumnDialog final : public ColumnDialog {
    Q_OBJECT
public:
    MemberColumnDialog(Database& dm, Prompter& prompter, int whatdo, QWidget* parent = nullptr);
};

// The column dialog of the consumption history; the serial number is fixed.
class HistoryColumnDialog final : public ColumnDialog {
    Q_OBJECT
public:
    HistoryColumnDialog(Database& dm, Prompter& prompter, QWidget* parent = nullptr);
};

} // namespace vd
