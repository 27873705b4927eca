/*
 * Shows the reminders due on the clock's current day in a single-selection, read-only table, with
 * the clicked row's content copied into a read-only text box below it. The constructor only builds
 * the widgets, so fill() must be called to load rows. fill() reads the reminder file under the
 * program folder's syslib path through dueReminders and reports any read error through the
 * prompter. hasRemindersDue checks the same file without building the dialog.
 */
#include "reminders/today_reminders_dialog.h"

#include "reminders/due_reminders.h"
#include "util/clock.h"
#include "util/program_folder.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vd {
namespace {

// Index of the content cell in each row. It must match the third heading set in the constructor
// and the third cell fill() writes, because showRow reads this column.
constexpr int kContentColumn = 2;

// Plain concatenation with no separator, so the program folder must already end in a path
// separator: "/opt/app/" gives "/opt/app/syslib".
QString syslibOf(const QString& programFolder) {
    return programFolder + QStringLiteral("syslib");
}

} // namespace

TodayRemindersDialog::TodayRemindersDialog(Prompter& prompter, const Clock& clock,
                                           const QString& programFolder, QWidget* parent)
    : QDialog(parent), prompter_(prompter), clock_(clock), folder_(programFolder) {
    setWindowTitle(QStringLiteral("系统消息"));
    // The custom hint keeps only a title bar and leaves out the close button, so the dialog closes
    // through the button wired to accept.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);

    // Starts with one row, so the table shows a blank line until fill() runs.
    list_ = new QTableWidget(1, 4, this);
    list_->setObjectName(QStringLiteral("msg2"));
    list_->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("标题"),
                                      QStringLiteral("消息内容"), QStringLiteral("提示日期")});
    const int widths[] = {64, 190, 189, 146};
    for (int column = 0; column < 4; ++column)
        list_->setColumnWidth(column, widths[column]);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only mouse clicks update the detail box; moving the selection with the keyboard does not
    // call showRow.
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) { showRow(row); });
    // Stretch factors 3 and 2 split spare height three fifths to the list and two fifths to the
    // detail box.
    layout->addWidget(list_, 3);

    auto* box = new QGroupBox(QStringLiteral("详细消息内容"), this);
    auto* boxLayout = new QVBoxLayout(box);
    detail_ = new QPlainTextEdit(box);
    detail_->setObjectName(QStringLiteral("Memo1"));
    detail_->setReadOnly(true);
    detail_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    boxLayout->addWidget(detail_);
    layout->addWidget(box, 2);

    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("关闭消息框"), this);
    close->setObjectName(QStringLiteral("SpeedButton1"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(640, 420);
}

void TodayRemindersDialog::fill() {
    // Resets to one row of empty items first, so a refill never keeps rows from the previous call
    // and an empty result still shows one blank row.
    list_->setRowCount(1);
    for (int column = 0; column < 4; ++column)
        list_->setItem(0, column, new QTableWidgetItem);
    detail_->clear();

    QString error;
    const QList<DueReminder> due = dueReminders(ReminderFile(syslibOf(folder_)), clock_.today(), &error);
    // A read error does not stop the dialog: the rows returned are still shown, and an empty
    // result falls through to the no-reminder text.
    if (!error.isEmpty())
        prompter_.error(error);
    if (due.isEmpty()) {
        detail_->setPlainText(QStringLiteral("今日没有任何提醒事项哦!"));
        return;
    }
    // Resizing replaces the placeholder row; the first column is a 1-based sequence number, so the
    // third reminder shows 3.
    list_->setRowCount(static_cast<int>(due.size()));
    for (int row = 0; row < list_->rowCount(); ++row) {
        const DueReminder& reminder = due[row];
        const QString cells[] = {QString::number(row + 1), reminder.title, reminder.content, reminder.when};
        for (int column = 0; column < 4; ++column)
            list_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

void TodayRemindersDialog::showRow(int row) {
    const QTableWidgetItem* cell = list_->item(row, kContentColumn);
    // Whitespace-only content leaves the previous text in place. An out-of-range row gives a null
    // item and is ignored as well.
    if (cell && !trimmed(cell->text()).isEmpty())
        detail_->setPlainText(cell->text());
}

// Reads the same syslib file as fill() and passes `error` straight through.
bool hasRemindersDue(const QString& programFolder, const QDate& day, QString* error) {
    return anyDue(ReminderFile(syslibOf(programFolder)), day, error);
}

} // namespace vd
