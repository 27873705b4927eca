/*
 * Builds two maintenance windows, one for database backup and restore and one for clearing old
 * history, and hands their work to DatabaseBackup and HistoryClearing, showing each outcome
 * through the Prompter. In the backup window the read-only path boxes are filled only by the
 * folder and file pickers or by a pick in the daily-copy list, and the start buttons read those
 * boxes. The clearing window reads its cut-off moment from a date editor that the constructor
 * presets and that an unfinished clearing overrides. Every button action except closing is wrapped
 * by actionSlot with the dialog's prompter.
 */
#include "admin/maintenance_dialogs.h"

#include "data/daily_backup.h"
#include "data/data_module.h"
#include "ui/action_guard.h"
#include "ui/link_label.h"
#include "util/clock.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vd {
namespace {

// Red, word-wrapped warning text used by both windows; the label is given a parent, so the dialog
// owns it.
QLabel* redLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: red"));
    label->setWordWrap(true);
    return label;
}

// Read-only, so the operator cannot type a path: target_ and source_ only hold what chooseFolder,
// chooseOldDatabase or a daily-copy pick put there.
QLineEdit* fileBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setMinimumWidth(440);
    return box;
}

// "812 KB", "12.5 MB", "1.2 GB".
QString sizeText(qint64 bytes) {
    // The size is first turned into kilobytes with a fractional part; for example 13107200 bytes
    // give kb = 12800, which is at least 1024 and under 1048576, so the text is "12.5 MB".
    const double kb = double(bytes) / 1024.0;
    // Below 1024 KB the value is rounded to the nearest whole kilobyte and never shown below 1:
    // 500 bytes give about 0.49 KB, which rounds to 0 and is then raised to "1 KB".
    if (kb < 1024)
        return QStringLiteral("%1 KB").arg(std::max<qint64>(1, qint64(kb + 0.5)));
    // From 1024 KB up to just under 1024 MB the size is shown in megabytes with one decimal;
    // anything larger falls through to gigabytes.
    if (kb < 1024 * 1024)
        return QStringLiteral("%1 MB").arg(kb / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(kb / (1024.0 * 1024.0), 0, 'f', 1);
}

} // namespace

// The daily-copy list is built only when the dialect has database files; otherwise dailyCopies_
// stays null and DatabaseBackup's server text is added below the restore group instead.
BackupDialog::BackupDialog(Database& dm, Prompter& prompter, const Clock& clock, QWidget* parent)
    : QDialog(parent), prompter_(prompter), clock_(clock), backup_(dm) {
    setObjectName(QStringLiteral("Tmyback"));
    setWindowTitle(QStringLiteral("数据库备份恢复系统"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* backupGroup = new QGroupBox(QStringLiteral("数据库备份："), this);
    auto* chooseFolderLink = new LinkLabel(QStringLiteral("选择存放目录"), backupGroup);
    target_ = fileBox(QStringLiteral("ffe1"), backupGroup);
    auto* backupButton = new QPushButton(QStringLiteral("开始备份数据库"), backupGroup);
    backupButton->setObjectName(QStringLiteral("backupButton"));
    auto* backupLayout = new QVBoxLayout(backupGroup);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("请选择备份的数据库存放路径："), backupGroup));
    folderRow->addWidget(chooseFolderLink);
    folderRow->addStretch();
    backupLayout->addLayout(folderRow);
    backupLayout->addWidget(target_);
    backupLayout->addWidget(redLabel(QStringLiteral("请先点选择存放目录会自动输入文件名的"), backupGroup));
    backupLayout->addWidget(backupButton, 0, Qt::AlignRight);

    auto* restoreGroup = new QGroupBox(QStringLiteral("数据库恢复："), this);
    auto* chooseFileLink = new LinkLabel(QStringLiteral("选择旧数据文件"), restoreGroup);
    source_ = fileBox(QStringLiteral("ffe2"), restoreGroup);
    auto* restoreButton = new QPushButton(QStringLiteral("开始恢复数据库"), restoreGroup);
    restoreButton->setObjectName(QStringLiteral("restoreButton"));
    auto* restoreLayout = new QVBoxLayout(restoreGroup);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("请选择要恢复的数据库存放路径："), restoreGroup));
    fileRow->addWidget(chooseFileLink);
    fileRow->addStretch();
    restoreLayout->addLayout(fileRow);
    // The automatic daily copies, to pick one instead of looking for a file.
    if (dm.dialect().hasDatabaseFiles()) {
        // The label names the daily backup folder with the platform's separators, so the operator
        // can find the same files outside the program.
        auto* dailyLabel = new QLabel(QStringLiteral("或从每日自动备份中选择（%1）：")
                                          .arg(QDir::toNativeSeparators(daily_backup::folder())),
                                      restoreGroup);
        dailyLabel->setWordWrap(true);
        restoreLayout->addWidget(dailyLabel);
        // Two columns, date and size; selection is by whole row, one row at a time, and cells are
        // not editable, so a pick always means exactly one copy.
        dailyCopies_ = new QTableWidget(0, 2, restoreGroup);
        dailyCopies_->setObjectName(QStringLiteral("dailyCopies"));
        dailyCopies_->setHorizontalHeaderLabels({QStringLiteral("备份日期"), QStringLiteral("大小")});
        dailyCopies_->verticalHeader()->hide();
        dailyCopies_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        dailyCopies_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        dailyCopies_->setSelectionBehavior(QAbstractItemView::SelectRows);
        dailyCopies_->setSelectionMode(QAbstractItemView::SingleSelection);
        dailyCopies_->setFixedHeight(150);
        restoreLayout->addWidget(dailyCopies_);
        // Filled once here; startBackup calls listDailyCopies again after every backup attempt.
        listDailyCopies();
        // A picked copy goes the way of a chosen file: into the box, restored on the button.
        connect(dailyCopies_, &QTableWidget::itemSelectionChanged, this, [this] {
            // Whichever cell of the row was clicked, the path is read from column 0, where
            // listDailyCopies stores it under Qt::UserRole; an empty selection leaves the box as
            // it was.
            const QList<QTableWidgetItem*> picked = dailyCopies_->selectedItems();
            if (!picked.isEmpty())
                source_->setText(dailyCopies_->item(picked.first()->row(), 0)->data(Qt::UserRole).toString());
        });
    }
    restoreLayout->addWidget(source_);
    restoreLayout->addWidget(restoreButton, 0, Qt::AlignRight);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(backupGroup);
    layout->addWidget(restoreGroup);
    layout->addWidget(redLabel(
        QStringLiteral("说明：在恢复数据库前，请将现在在使用的数据库进行备份，以免发生意外，切记！"), this));
    // The same condition as the daily list above, so exactly one of the daily list and the server
    // note appears.
    if (!dm.dialect().hasDatabaseFiles())
        layout->addWidget(redLabel(DatabaseBackup::serverText(), this));
    layout->addStretch();

    connect(chooseFolderLink, &LinkLabel::clicked, this,
            actionSlot(prompter_, this, &BackupDialog::chooseFolder));
    connect(backupButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &BackupDialog::startBackup));
    connect(chooseFileLink, &LinkLabel::clicked, this,
            actionSlot(prompter_, this, &BackupDialog::chooseOldDatabase));
    connect(restoreButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &BackupDialog::startRestore));
}

// The target path is built from the chosen folder and today's date on the injected clock by
// DatabaseBackup::backupFileName; a cancelled or blank choice leaves the previous target
// untouched.
void BackupDialog::chooseFolder() {
    const QString folder = trimmed(prompter_.folder(QStringLiteral("请选择备份数据库要存放的目录："), {}));
    if (folder.isEmpty()) {
        prompter_.info(QStringLiteral("尚未选择任何路径"));
        return;
    }
    target_->setText(DatabaseBackup::backupFileName(folder, clock_.now().date()));
}

// Needs a target chosen first; the daily list is reloaded whether the backup succeeded or not, and
// success is shown as information while failure is shown as a warning.
void BackupDialog::startBackup() {
    if (target_->text().isEmpty()) {
        prompter_.info(QStringLiteral("尚未输入要备份的文件名,请选选择存放目录,选择一下要保存的目录就行了"));
        return;
    }
    const MaintenanceOutcome out = backup_.backup(target_->text());
    listDailyCopies();
    if (out.ok)
        prompter_.info(out.message);
    else
        prompter_.warn(out.message);
}

// Rebuilds the list from what daily_backup::copies finds in the folder, in the order it returns
// them; does nothing when the list was never created.
void BackupDialog::listDailyCopies() {
    if (!dailyCopies_)
        return;
    const std::vector<daily_backup::Copy> copies = daily_backup::copies(daily_backup::folder());
    // Setting the row count first drops rows for copies that are gone and adds empty rows that the
    // loop then fills.
    dailyCopies_->setRowCount(int(copies.size()));
    for (int row = 0; row < int(copies.size()); ++row) {
        const daily_backup::Copy& copy = copies[std::size_t(row)];
        auto* day = new QTableWidgetItem(copy.day.toString(QStringLiteral("yyyy-MM-dd")));
        // The full file path travels in the date cell's user data, which the selection handler
        // copies into source_; the tooltip shows it with native separators.
        day->setData(Qt::UserRole, copy.file);
        day->setToolTip(QDir::toNativeSeparators(copy.file));
        dailyCopies_->setItem(row, 0, day);
        auto* size = new QTableWidgetItem(sizeText(copy.bytes));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dailyCopies_->setItem(row, 1, size);
    }
}

// Files are offered with a .db filter and all files as a second choice; a cancelled dialog keeps
// the previous source and only tells the operator.
void BackupDialog::chooseOldDatabase() {
    const QString file = prompter_.openFile(QStringLiteral("请选择要恢复的旧数据库"), {},
                                            QStringLiteral("数据库文件 (*.db);;所有文件 (*)"));
    if (file.isEmpty()) {
        prompter_.info(QStringLiteral("尚未选择任何旧的数据库"));
        return;
    }
    source_->setText(file);
}

// The checks run in this order: a path must be set, the operator must confirm, the file name must
// contain a dot and the file must exist; only then is DatabaseBackup::restore called.
void BackupDialog::startRestore() {
    const QString file = source_->text();
    if (file.isEmpty()) {
        source_->setFocus();
        prompter_.info(QStringLiteral("尚未选择任何旧的数据库"));
        return;
    }
    if (!prompter_.confirm(
            QStringLiteral("恢复确认！"),
            QStringLiteral("确定要将数据库恢复到这一天的数据吗，恢复前请先备份现在使用的数据库！")))
        return;
    // A name such as "member.db" passes, while "member" is refused before the disk is checked.
    if (!QFileInfo(file).fileName().contains(QLatin1Char('.'))) {
        prompter_.info(QStringLiteral("选择的数据库有错，请重新选择"));
        return;
    }
    if (!QFileInfo::exists(file)) {
        prompter_.info(QStringLiteral("选择的数据库不存在，请重新选择"));
        return;
    }
    // The current moment from the clock goes along with the file; on failure the window stays as
    // it was and no signal is sent.
    const MaintenanceOutcome out = backup_.restore(file, clock_.now());
    if (!out.ok) {
        prompter_.warn(out.message);
        return;
    }
    // The shell closes every open screen once this window has closed.
    setProperty("dataReplaced", true);
    // Emitted only after a successful restore, and before the success message is shown.
    emit restored();
    prompter_.info(out.message);
}

// The cut-off starts 90 days before now, then showPending may replace it with the moment of an
// unfinished clearing.
ClearDataDialog::ClearDataDialog(Database& dm, Prompter& prompter, const Clock& clock, QWidget* parent)
    : QDialog(parent), prompter_(prompter), clearing_(dm, clock) {
    setObjectName(QStringLiteral("Tmyclear"));
    setWindowTitle(QStringLiteral("数据清理"));
    before_ = new QDateTimeEdit(this);
    before_->setObjectName(QStringLiteral("dt1"));
    before_->setDisplayFormat(QStringLiteral("yyyy-MM-dd H:mm:ss"));
    before_->setCalendarPopup(true);
    setBefore(clock.now().addDays(-90));
    auto* startButton = new QPushButton(QStringLiteral("开始清理"), this);
    startButton->setObjectName(QStringLiteral("startButton"));
    auto* closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("将"), this));
    dateRow->addWidget(before_);
    dateRow->addWidget(new QLabel(QStringLiteral("之前的历史数据全部清理掉"), this));
    dateRow->addStretch();
    dateRow->addWidget(startButton);
    dateRow->addWidget(closeButton);

    auto* progressGroup = new QGroupBox(QStringLiteral("清理进度"), this);
    progress_ = new QProgressBar(progressGroup);
    progress_->setObjectName(QStringLiteral("progress"));
    // A range of 0 to 1 at value 0 shows an empty bar; a range of 0 to 0 would turn it into a busy
    // indicator.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    (new QVBoxLayout(progressGroup))->addWidget(progress_);

    // A clearing that was cut short (the program ended, the power went) is
    // continued by the next one: its moment is offered again.
    pendingNote_ = redLabel(QString(), this);
    pendingNote_->setObjectName(QStringLiteral("pendingNote"));
    // Called only after before_ and pendingNote_ exist, since it writes into both.
    showPending();

    auto* note = new QPlainTextEdit(this);
    note->setObjectName(QStringLiteral("note"));
    note->setReadOnly(true);
    note->setPlainText(
        QStringLiteral("数据清理功能只用于清理较长时间以前的一些交易记录，不建议清理最近三个月\n"
                       "以内的记录噢\n\n软件将清理以下记录：\n1.会员冲值记录\n2.会员交易记录\n"
                       "3.会员积分记录\n4.会员兑换记录\n\n比如一年前的记录就没必要保存了，可以直接清理掉"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dateRow);
    layout->addWidget(pendingNote_);
    layout->addWidget(progressGroup);
    layout->addWidget(note, 1);
    connect(startButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &ClearDataDialog::startClearing));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 400);
}

void ClearDataDialog::setBefore(const QDateTime& moment) {
    before_->setDateTime(moment);
}

// The bar is reset on each run so a second clearing does not start from the previous full bar.
void ClearDataDialog::startClearing() {
    if (!prompter_.confirm(QStringLiteral("删除确认"),
                           QStringLiteral("您确定要将选定日期前的历史数据全部删除掉是吗?")))
        return;
    progress_->setRange(0, 1);
    progress_->setValue(0);
    // Each batch is committed before progress is told, so the window is
    // painted and kept alive between batches, while no lock is held; the
    // operator's input waits until the clearing is over.
    const auto counts = clearing_.clear(before_->dateTime(), [this](int done, int total) {
        // The maximum is kept at least 1, so a total of 0 never gives the busy 0-to-0 range; with
        // 3 of 10 batches done the bar reads 30%.
        progress_->setRange(0, std::max(1, total));
        progress_->setValue(done);
        // Lets paint and timer events run between batches while mouse and key input stays queued.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Filled to the end even if the callback never ran.
    progress_->setValue(progress_->maximum());
    // Hides the note when this run finished the pending clearing, or shows it again with its
    // moment if one is still pending.
    showPending();
    prompter_.info(HistoryClearing::report(counts));
}

// Asks HistoryClearing for the unfinished clearing's moment; when there is none the note is hidden
// and the date editor is left alone.
void ClearDataDialog::showPending() {
    const std::optional<QDateTime> pending = clearing_.pending();
    pendingNote_->setVisible(pending.has_value());
    if (!pending)
        return;
    // The pending moment replaces whatever date the operator had set, so the next start continues
    // that clearing.
    setBefore(*pending);
    pendingNote_->setText(QStringLiteral("上次的数据清理（清理 %1 之前的记录）没有完成，"
                                         "点“开始清理”会先把它完成。")
                              .arg(pending->toString(QStringLiteral("yyyy-MM-dd H:mm:ss"))));
}

} // namespace vd
