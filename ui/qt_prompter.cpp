/*
 * Implements Prompter with modal Qt dialogs. Each dialog is parented to the window given at
 * construction while it still exists, or else to the application's active window. Messages and
 * confirmations are plain-text QMessageBoxes with Chinese buttons. Text input returns nullopt on
 * cancel. The file and folder pickers wrap QFileDialog's static functions, which return an empty
 * string on cancel.
 */
#include "ui/qt_prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace vd {

QtPrompter::QtPrompter(QWidget* parent) : parent_(parent) {}

QWidget* QtPrompter::parentWidget() const {
    // `parent_` is a QPointer, so it reads null once that window is destroyed, and the active
    // window is used instead.
    if (parent_)
        return parent_;
    // activeWindow may be null, in which case the dialog opens as a top-level window.
    return QApplication::activeWindow();
}

void QtPrompter::message(const QString& caption, const QString& text, Icon icon) {
    QMessageBox box(parentWidget());
    box.setWindowTitle(caption);
    // Texts may carry names and notices typed elsewhere: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    // A single accept button, so the box only informs.
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
}

bool QtPrompter::confirm(const QString& caption, const QString& text) {
    QMessageBox box(parentWidget());
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    // Enter picks 是; Escape or closing the box counts as 否.
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    // Any outcome other than clicking 是 returns false.
    return box.clickedButton() == yes;
}

std::optional<QString> QtPrompter::input(const QString& caption, const QString& label, const QString& initial,
                                         bool password) {
    QInputDialog dialog(parentWidget());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setTextValue(initial);
    // Password mode hides the typed characters.
    dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    // Cancelling returns nullopt, which callers can tell apart from an accepted empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString QtPrompter::openFile(const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(parentWidget(), caption, folder, filter);
}

QString QtPrompter::saveFile(const QString& caption, const QString& suggested, const QString& filter) {
    return QFileDialog::getSaveFileName(parentWidget(), caption, suggested, filter);
}

QString QtPrompter::folder(const QString& caption, const QString& start) {
    return QFileDialog::getExistingDirectory(parentWidget(), caption, start);
}

} // namespace vd
