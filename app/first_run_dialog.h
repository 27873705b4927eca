#pragma once

#include <QDialog>

class QLineEdit;

namespace vd {

class Prompter;
class Database;

// Asked once, on a new database: the first system administrator's name and
// password (twice). No password ships with the program.
class FirstRunDialog : public QDialog {
    Q_OBJECT
public:
    FirstRunDialog(Database& dm, Prompter& prompter, QWidget* parent = nullptr);

    // Checks the boxes and creates the administrator; closes the dialog on
    // success, and also when another program created a user meanwhile (the
    // operator then signs in as that user).
    void save();

    // The administrator this dialog created; empty when it created none.
    const QString& administrator() const { return administrator_; }

private:
    Database& dm_;
    Prompter& prompter_;
    QLineEdit* name_;
    QLineEdit* pass1_;
    QLineEdit* pass2_;
    QString administrator_;
};

} // namespace vd
