#include "reminders/reminder_editor.h"
#include "util/clock.h"
#include "util/program_folder.h"
#include "util/prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The library's own message boxes: it shares nothing with the program's.
class MessageBoxPrompter final : public vd::Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent) : parent_(parent) {}

    void message(const QString& caption, const QString& text, Icon icon) override {
        QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, parent_);
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.exec();
    }
    bool confirm(const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent_);
        QAbstractButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        box.exec();
        return box.clickedButton() == yes;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString folder(const QString&, const QString&) override { return {}; }

    void setParent(QWidget* parent) { parent_ = parent; }

private:
    static QMessageBox::Icon toQt(Icon icon) {
        switch (icon) {
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Information:
            break;
        }
        return QMessageBox::Information;
    }

    QWidget* parent_;
};

} // namespace

// The one export of the reminder library: shows the reminder editor modally on
// the program folder's reminder file and returns when it closes. Everything it
// creates is gone when it returns, so the library can be unloaded at once.
extern "C" __attribute__((visibility("default"))) void msgshow() {
    MessageBoxPrompter prompter(nullptr);
    vd::SystemClock clock;
    vd::ReminderEditorDialog editor(prompter, clock, vd::getpath(), QApplication::activeWindow());
    prompter.setParent(&editor);
    editor.exec();
}
