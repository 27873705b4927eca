#pragma once

#include <QDate>
#include <QDialog>

class QPlainTextEdit;
class QTableWidget;

namespace vd {

class Clock;
class Prompter;

// The reminders due today, with the chosen one's full text below the list.
class TodayRemindersDialog final : public QDialog {
    Q_OBJECT

public:
    // `programFolder` holds syslib/msg.dat.
    TodayRemindersDialog(Prompter& prompter, const Clock& clock, const QString& programFolder,
                         QWidget* parent = nullptr);

    // Fills the list from the reminder file.
    void fill();
    // Shows the row's content in the detail box (a row without content changes nothing).
    void showRow(int row);

private:
    Prompter& prompter_;
    const Clock& clock_;
    QString folder_;
    QTableWidget* list_ = nullptr;
    QPlainTextEdit* detail_ = nullptr;
};

// True when the program folder's reminder file has a reminder due on `day`;
// `error` set when the file cannot be read.
bool hasRemindersDue(const QString& programFolder, const QDate& day, QString* error = nullptr);

} // namespace vd
