#pragma once

#include "members/picker_search.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QTableWidget;

namespace vd {

class Database;
class DialogService;
class Prompter;

// The member picker: lists the members of the ten most recent sale orders and
// searches by pinyin initials; a double click on a line picks its card number.
// The caller sets the mode with setMode(), calls listRecentOrders(),
// places it and runs it through the dialog service; result() holds the card
// after Accepted. pickCard() does all of that.
class MemberPickerDialog : public QDialog {
    Q_OBJECT
public:
    MemberPickerDialog(Database& dm, Prompter& prompter, QWidget* parent = nullptr);

    // The mode (see PickerMode) and its caption.
    void setMode(int mode);
    int mode() const { return mode_; }
    // Lists the ten most recent sale orders.
    void listRecentOrders();
    // The picked card number, trimmed; empty unless a line was picked. Hides
    // QDialog::result(): the dialog code is exec()'s return value.
    QString result() const { return result_; }

    // Top at the mouse pointer, left edge 5 pixels right of it (kept on screen).
    void placeAtCursor();
    // Centred on the window that holds `widget`.
    void centreOn(const QWidget* widget);

    // Opens the picker in `mode` and returns the picked card number, or nothing
    // when it was closed. Placed at the mouse pointer unless `centredOn` is given.
    static std::optional<QString> pickCard(Database& dm, Prompter& prompter, DialogService& dialogs, int mode,
                                           QWidget* parent, const QWidget* centredOn = nullptr);

    // Picks a card number as a double click on its line does: the trimmed
    // number, and the picker closes; a blank one is not picked.
    void pick(const QString& card);

private:
    void searchChanged(const QString& text);
    void pickRow(int row);
    void showLines(const std::vector<PickerRow>& lines);

    Database& dm_;
    Prompter& prompter_;
    int mode_ = PickFromMembers;
    QString result_;
    QLineEdit* searchEdit_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

} // namespace vd
