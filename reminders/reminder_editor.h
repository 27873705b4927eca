#pragma once

#include "reminders/reminder_file.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTableWidget;
class QTextBrowser;

namespace vd {

class Clock;
class Prompter;

// The reminder editor: a home page, the list of reminders and the page that adds
// or changes one. Every change goes straight to the reminder file.
class ReminderEditorDialog final : public QDialog {
    Q_OBJECT

public:
    // `programFolder` holds syslib/msg.dat and msg.htm.
    ReminderEditorDialog(Prompter& prompter, const Clock& clock, const QString& programFolder,
                         QWidget* parent = nullptr);

    // The pages and actions, also for tests.
    void showHome();
    void showList();
    void startNew();
    void save();
    void editSelected();
    void deleteSelected();
    void chooseKind(int kind);

private:
    void fillList();
    void loadRecord(const QString& title);

    Prompter& prompter_;
    const Clock& clock_;
    ReminderFile file_;
    bool changing_ = false;

    QStackedWidget* pages_ = nullptr;
    QTextBrowser* home_ = nullptr;
    QTableWidget* list_ = nullptr;
    QLineEdit* title_ = nullptr;
    QButtonGroup* kinds_ = nullptr;
    QDateTimeEdit* date_ = nullptr;
    QComboBox* param_ = nullptr;
    QLabel* paramBefore_ = nullptr;
    QLabel* paramAfter_ = nullptr;
    QPlainTextEdit* content_ = nullptr;
};

} // namespace vd
