/*
 * Runs the reminder dialog for the syslib file in the program folder, across three stacked pages:
 * a home page, the reminder list, and a form for adding or changing one reminder. The toolbar
 * switches pages, and showList re-reads file_ every time it is shown. startNew and editSelected
 * both open the form and set changing_, which decides whether save calls file_.add or
 * file_.change. A successful save returns to the list. The list's title column is the key that
 * editing and deleting pass to the file.
 */
#include "reminders/reminder_editor.h"

#include "reminders/due_reminders.h"
#include "util/clock.h"
#include "util/program_folder.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vd {
namespace {

// The column holding the reminder title, which editSelected and deleteSelected use as the record
// key.
constexpr int kTitleColumn = 1;

QString hint() {
    return QStringLiteral("提示");
}

// Sets the object name from a Latin-1 C string and returns the widget with its own type, so
// creating and naming fit in one expression.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

ReminderEditorDialog::ReminderEditorDialog(Prompter& prompter, const Clock& clock,
                                           const QString& programFolder, QWidget* parent)
    : QDialog(parent), prompter_(prompter), clock_(clock), file_(programFolder + QStringLiteral("syslib")) {
    setWindowTitle(QStringLiteral("温馨提示"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);

    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // slot is deduced on each call as a pointer to a member function of this dialog.
    auto addTool = [&](const char* name, const QString& text, auto slot) {
        auto* button = named(new QToolButton(tools), name);
        button->setText(text);
        tools->addWidget(button);
        connect(button, &QToolButton::clicked, this, slot);
    };
    addTool("ToolButton5", QStringLiteral("主页"), &ReminderEditorDialog::showHome);
    addTool("ToolButton6", QStringLiteral("提醒列表"), &ReminderEditorDialog::showList);
    addTool("ToolButton7", QStringLiteral("新增提醒"), &ReminderEditorDialog::startNew);
    layout->addWidget(tools);

    pages_ = named(new QStackedWidget(this), "pc1");
    layout->addWidget(pages_);

    // Page 0: the home page: the shop's own msg.htm in the program folder when
    // it has one, else the page that ships with the program.
    home_ = named(new QTextBrowser(pages_), "wb1");
    QString page = programFolder + QStringLiteral("msg.htm");
    if (!QFile::exists(page))
        page = installedPath(QStringLiteral("msg.htm"));
    // When neither file exists, the browser stays empty.
    if (QFile::exists(page))
        home_->setSource(QUrl::fromLocalFile(page));
    pages_->addWidget(home_);

    // Page 1: the list.
    auto* listPage = new QWidget(pages_);
    auto* listLayout = new QVBoxLayout(listPage);
    list_ = named(new QTableWidget(0, 5, listPage), "msg1");
    list_->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("消息标题"),
                                      QStringLiteral("提醒日期"), QStringLiteral("提醒类醒"),
                                      QStringLiteral("消息内容")});
    // Five widths for the five columns created above; the array, the loop bound and the table's
    // column count must stay in step.
    const int widths[] = {40, 120, 100, 100, 220};
    for (int column = 0; column < 5; ++column)
        list_->setColumnWidth(column, widths[column]);
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited here; changes go through the form page.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listLayout->addWidget(list_);
    auto* listButtons = new QHBoxLayout;
    auto* remove = named(new QPushButton(QStringLiteral("删除选中行信息"), listPage), "SpeedButton1");
    auto* edit = named(new QPushButton(QStringLiteral("编辑选中行信息"), listPage), "SpeedButton2");
    listButtons->addStretch();
    listButtons->addWidget(remove);
    listButtons->addWidget(edit);
    listLayout->addLayout(listButtons);
    connect(remove, &QPushButton::clicked, this, &ReminderEditorDialog::deleteSelected);
    connect(edit, &QPushButton::clicked, this, &ReminderEditorDialog::editSelected);
    pages_->addWidget(listPage);

    // Page 2: adding or changing one reminder.
    auto* editPage = new QWidget(pages_);
    auto* form = new QGridLayout(editPage);
    form->addWidget(new QLabel(QStringLiteral("提醒名称："), editPage), 0, 0);
    title_ = named(new QLineEdit(editPage), "Edit1");
    form->addWidget(title_, 0, 1, 1, 3);
    auto* kindBox = named(new QGroupBox(QStringLiteral("提醒类型"), editPage), "rg1");
    auto* kindLayout = new QGridLayout(kindBox);
    kinds_ = new QButtonGroup(kindBox);
    const QString kindNames[] = {QStringLiteral("指定日期"), QStringLiteral("每天提醒"),
                                 QStringLiteral("每周提醒"), QStringLiteral("每月提醒")};
    // Button ids equal the kind numbers 0..3 that isDueOn reads, so checkedId() is the kind that
    // save stores.
    for (int kind = 0; kind < 4; ++kind) {
        auto* radio = new QRadioButton(kindNames[kind], kindBox);
        kinds_->addButton(radio, kind);
        kindLayout->addWidget(radio, 0, kind);
    }
    kinds_->button(0)->setChecked(true);
    connect(kinds_, &QButtonGroup::idClicked, this, &ReminderEditorDialog::chooseKind);
    form->addWidget(kindBox, 1, 0, 1, 4);
    form->addWidget(new QLabel(QStringLiteral("提醒日期："), editPage), 2, 0);
    date_ = named(new QDateTimeEdit(editPage), "rd1");
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd H:mm"));
    date_->setCalendarPopup(true);
    form->addWidget(date_, 2, 1, 1, 3);
    paramBefore_ = named(new QLabel(QStringLiteral("毎周星期"), editPage), "Label4");
    param_ = named(new QComboBox(editPage), "cb1");
    param_->addItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                      QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")});
    // param_ starts filled with weekdays but disabled, matching kind 0 being checked.
    param_->setEnabled(false);
    paramAfter_ = named(new QLabel(QStringLiteral("软件启动时提醒"), editPage), "Label5");
    form->addWidget(paramBefore_, 3, 0);
    form->addWidget(param_, 3, 1);
    form->addWidget(paramAfter_, 3, 2, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("提醒内容："), editPage), 4, 0, Qt::AlignTop);
    content_ = named(new QPlainTextEdit(editPage), "Memo1");
    form->addWidget(content_, 4, 1, 1, 3);
    auto* saveButton = named(new QPushButton(QStringLiteral("保存设置"), editPage), "SpeedButton3");
    form->addWidget(saveButton, 5, 3);
    connect(saveButton, &QPushButton::clicked, this, &ReminderEditorDialog::save);
    pages_->addWidget(editPage);

    resize(620, 420);
    // Fixes the dialog at 620×420, so it cannot be resized.
    setFixedSize(size());
    showHome();
}

void ReminderEditorDialog::showHome() {
    pages_->setCurrentIndex(0);
}

void ReminderEditorDialog::showList() {
    pages_->setCurrentIndex(1);
    fillList();
}

// Clears the title and content and sets the date to now. The checked kind and param_ are left as
// they were.
void ReminderEditorDialog::startNew() {
    date_->setEnabled(true);
    date_->setDateTime(clock_.now());
    title_->setEnabled(true);
    title_->clear();
    content_->clear();
    // With changing_ false, save adds a new record instead of changing one.
    changing_ = false;
    pages_->setCurrentIndex(2);
}

// loadRecord also calls this with a kind read from the file, so it checks the radio button itself;
// for a click, idClicked has already done so. Kinds 0 and 1 leave param_'s items and labels alone
// and only disable it.
void ReminderEditorDialog::chooseKind(int kind) {
    if (kinds_->checkedId() != kind)
        kinds_->button(kind)->setChecked(true);
    date_->setEnabled(kind == 0);
    param_->setEnabled(kind == 2 || kind == 3);
    if (kind == 2) {
        param_->clear();
        param_->addItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                          QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                          QStringLiteral("日")});
        param_->setCurrentIndex(0);
        paramBefore_->setText(QStringLiteral("每周星期"));
        paramAfter_->setText(QStringLiteral("软件启动时提醒"));
    } else if (kind == 3) {
        param_->clear();
        // Days 1..31 sit at indexes 0..30, so save's index + 1 is the day: index 14 stores 15.
        for (int day = 1; day <= 31; ++day)
            param_->addItem(QString::number(day));
        param_->setCurrentIndex(0);
        paramBefore_->setText(QStringLiteral("每  月"));
        paramAfter_->setText(QStringLiteral("号,软件启动时提醒"));
    }
}

void ReminderEditorDialog::fillList() {
    // The table is emptied before reading, so a failed read shows the error over an empty list.
    list_->setRowCount(0);
    ReminderFile::Result result;
    const QList<ReminderRecord> records = file_.read(&result);
    if (!result.ok) {
        prompter_.error(result.error);
        return;
    }
    // Column 0 numbers the rows from 1 in file order.
    list_->setRowCount(static_cast<int>(records.size()));
    for (int row = 0; row < list_->rowCount(); ++row) {
        const ReminderRecord& record = records[row];
        const QString cells[] = {QString::number(row + 1), record.title(), scheduleText(record),
                                 kindText(record), record.content()};
        for (int column = 0; column < 5; ++column)
            list_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

void ReminderEditorDialog::save() {
    const QString title = trimmed(title_->text());
    if (title.isEmpty()) {
        prompter_.message(hint(), QStringLiteral("请输入提醒名称"));
        return;
    }
    const int kind = kinds_->checkedId();
    const QDateTime when = date_->dateTime();
    // Only kind 0 checks the date. The date is compared with the start of today, so an earlier
    // time today still passes: at 10:00, a date of today 08:00 is accepted, while yesterday 23:00
    // is refused.
    if (kind == 0 && when < clock_.today().startOfDay()) {
        prompter_.message(hint(), QStringLiteral("选定的日期不能小于当前日期哦"));
        return;
    }
    // param is the index + 1 for every kind; for kinds 0 and 1 it is still taken from whatever
    // param_ shows.
    const int param = param_->currentIndex() + 1;
    const QString content = trimmed(content_->toPlainText());
    if (changing_) {
        const auto result = file_.change(title, kind, toFileDate(when), param, content);
        if (!result.ok) {
            prompter_.error(result.error);
            return;
        }
        prompter_.message(hint(), QStringLiteral("修改完毕"));
    } else {
        // add reports a title already in the file through duplicate rather than through result.ok;
        // the form then stays open for another name.
        bool duplicate = false;
        const auto result = file_.add(title, kind, toFileDate(when), param, content, &duplicate);
        if (!result.ok) {
            prompter_.error(result.error);
            return;
        }
        if (duplicate) {
            prompter_.message(hint(), QStringLiteral("该提醒名称已存在，请换个名称吧"));
            return;
        }
        prompter_.message(hint(), QStringLiteral("消息添加完毕"));
    }
    // After a change or an add, the list is shown again, re-read from the file.
    showList();
}

// The title is taken trimmed from the selected row's title cell. A missing selection or an empty
// cell gives the "nothing to edit" message.
void ReminderEditorDialog::editSelected() {
    const int row = list_->currentRow();
    const QTableWidgetItem* cell = row >= 0 ? list_->item(row, kTitleColumn) : nullptr;
    const QString title = cell ? trimmed(cell->text()) : QString();
    if (title.isEmpty()) {
        prompter_.message(hint(), QStringLiteral("没有任何数据可编辑哦"));
        return;
    }
    title_->setText(title);
    // The title edit is disabled because change finds the record by this title, so it cannot be
    // renamed here.
    title_->setEnabled(false);
    loadRecord(title);
    // changing_ is set after loadRecord, and save then calls change with the title shown.
    changing_ = true;
    pages_->setCurrentIndex(2);
}

// Uses the first record whose title equals title exactly; if none does, the form keeps its current
// values. Kinds outside 0..3 leave the kind choice unchanged. chooseKind runs before the param
// index is set because it refills param_ and resets it to index 0.
void ReminderEditorDialog::loadRecord(const QString& title) {
    for (const ReminderRecord& record : file_.read()) {
        if (record.title() != title)
            continue;
        const int kind = record.kind();
        if (kind >= 0 && kind <= 3)
            chooseKind(kind);
        if (kind == 0) {
            const QDateTime stored = fromFileDate(record.date());
            // A stored date that cannot be parsed falls back to the clock's current time.
            date_->setDateTime(stored.isValid() ? stored : clock_.now());
        }
        // param must fit the items chooseKind just loaded: 1..7 for weekly and 1..31 for monthly.
        if ((kind == 2 || kind == 3) && record.param() >= 1 && record.param() <= param_->count())
            param_->setCurrentIndex(record.param() - 1);
        content_->setPlainText(record.content());
        return;
    }
}

void ReminderEditorDialog::deleteSelected() {
    const int row = list_->currentRow();
    // Returns silently when nothing is selected, and likewise after a declined confirmation.
    if (row < 0)
        return;
    if (!prompter_.confirm(QStringLiteral("信息提示"), QStringLiteral("确定要删除选定的消息吗")))
        return;
    const QTableWidgetItem* cell = list_->item(row, kTitleColumn);
    const auto result = file_.remove(cell ? cell->text() : QString());
    if (!result.ok) {
        prompter_.error(result.error);
        return;
    }
    // The row is removed from the table without re-reading the file, so column 0 is renumbered:
    // deleting row 2 of 4 turns rows 3 and 4 into 2 and 3.
    list_->removeRow(row);
    for (int other = 0; other < list_->rowCount(); ++other)
        list_->item(other, 0)->setText(QString::number(other + 1));
}

} // namespace vd
