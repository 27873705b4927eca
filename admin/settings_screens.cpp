/*
 * Builds two settings forms, the system parameters screen and the shop information dialog, each
 * filled by load() from its settings file and written back by save() through the settings module.
 * Each save validates its inputs first and stops at the first problem with a message, sometimes
 * reopening a folder picker; only when all checks pass are the values written, and a write failure
 * is shown as an error while success shows the shared saved message. When the database runs on a
 * server, the parameters screen disables its file-backup options and shows DatabaseBackup's server
 * text.
 */
#include "admin/settings_screens.h"

#include "admin/database_maintenance.h"
#include "data/daily_backup.h"
#include "data/settings.h"
#include "ui/action_guard.h"
#include "util/program_folder.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace vd {
namespace {

// The object name is the parameter's key, the same name as its field in SystemParameters::Values.
QCheckBox* checkBox(const QString& key, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(key);
    return box;
}

// Two decimals with digit grouping and no arrow buttons; save truncates the value to a whole
// number anyway.
QDoubleSpinBox* numberBox(const QString& key, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(key);
    box->setDecimals(2);
    // Negative numbers can be typed so that the operator hears why they are refused.
    box->setRange(-999999999, 999999999);
    box->setGroupSeparatorShown(true);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    box->setMinimumWidth(100);
    return box;
}

// One saved message shared by both save methods.
const QString kSaved = QStringLiteral("保存完毕");

} // namespace

// databaseOnServer decides between disabling the file-backup controls with the server note and
// listing the restore safety copies kept under syslib.
ParametersScreen::ParametersScreen(Prompter& prompter, bool databaseOnServer, QWidget* parent)
    : QWidget(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("Tmysetsys"));
    setWindowTitle(QStringLiteral("参数设置"));
    auto* group = new QGroupBox(QStringLiteral("基本参数"), this);
    prtpos_ = checkBox(QStringLiteral("prtpos"), QStringLiteral("打印POS小票时直接打印无需预览"), group);
    mdbback_ = checkBox(QStringLiteral("mdbback"), QStringLiteral("每次退出系统时都备份数据库"), group);
    rejifen_ = checkBox(QStringLiteral("rejifen"), QStringLiteral("会员积分兑换礼品后重新计算等级"), group);
    passempty_ = checkBox(QStringLiteral("passempty"), QStringLiteral("允许会员密码为空"), group);
    showtip_ = checkBox(QStringLiteral("showtip"), QStringLiteral("退出软件时是否出现备份数据库提示"), group);
    myclear_ = checkBox(QStringLiteral("myclear"), QStringLiteral("启用日志清理功能，自动清理"), group);
    myday_ = new QComboBox(group);
    myday_->setObjectName(QStringLiteral("myday"));
    // The only day counts offered; load selects the stored one by its text.
    myday_->addItems({QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("30")});
    getnum_ = numberBox(QStringLiteral("getnum"), group);
    addnum_ = numberBox(QStringLiteral("addnum"), group);
    path_ = new QLineEdit(group);
    path_->setObjectName(QStringLiteral("path"));
    folderButton_ = new QPushButton(QStringLiteral("..."), group);
    folderButton_->setObjectName(QStringLiteral("folderButton"));
    folderButton_->setToolTip(QStringLiteral("点击选择文件保存路径"));
    autopath_ = new QLineEdit(group);
    autopath_->setObjectName(QStringLiteral("autopath"));
    // The placeholder shows the folder used when the box is left empty.
    autopath_->setPlaceholderText(QDir::toNativeSeparators(daily_backup::defaultFolder()));
    autopathButton_ = new QPushButton(QStringLiteral("..."), group);
    autopathButton_->setObjectName(QStringLiteral("autopathButton"));
    autopathButton_->setToolTip(QStringLiteral("点击选择每日自动备份的文件夹"));

    auto* layout = new QVBoxLayout(group);
    // myclear_ is left out here because it shares a row with the day count.
    for (QCheckBox* box : {prtpos_, mdbback_, rejifen_, passempty_, showtip_})
        layout->addWidget(box);
    // Puts the given widgets on one line, left-aligned by a trailing stretch, and appends that
    // line to the group's layout.
    const auto row = [group, layout](std::initializer_list<QWidget*> widgets) {
        auto* line = new QHBoxLayout;
        for (QWidget* widget : widgets)
            line->addWidget(widget);
        line->addStretch();
        layout->addLayout(line);
    };
    row({myclear_, myday_, new QLabel(QStringLiteral("天前操作日志"), group)});
    row({new QLabel(QStringLiteral("推荐一名会员可以获得"), group), getnum_,
         new QLabel(QStringLiteral("点会员积分"), group)});
    row({new QLabel(QStringLiteral("下线每消费"), group), addnum_,
         new QLabel(QStringLiteral("元，上线获得 1 积分(如果不启用本功能，请直接将本项设为 0 )"), group)});
    layout->addWidget(new QLabel(QStringLiteral("软件退出时数据库自动备份路径："), group));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(path_, 1);
    pathRow->addWidget(folderButton_);
    layout->addLayout(pathRow);
    layout->addWidget(new QLabel(QStringLiteral("每日自动备份文件夹（每天第一次启动时备份，保留最近 14 天和 "
                                                "12 个月的备份；留空为程序目录下的 backup）："),
                                 group));
    auto* autopathRow = new QHBoxLayout;
    autopathRow->addWidget(autopath_, 1);
    autopathRow->addWidget(autopathButton_);
    layout->addLayout(autopathRow);
    // On a server, exit backups, the exit prompt and both folder choices are turned off; save
    // skips the exit-backup folder requirement for a disabled box.
    if (databaseOnServer) {
        for (QWidget* widget : std::initializer_list<QWidget*>{mdbback_, showtip_, path_, folderButton_,
                                                               autopath_, autopathButton_})
            widget->setEnabled(false);
        auto* note = new QLabel(DatabaseBackup::serverText(), group);
        note->setObjectName(QStringLiteral("serverNote"));
        note->setStyleSheet(QStringLiteral("color: red"));
        layout->addWidget(note);
    } else {
        // Each restore keeps the data it replaced; they add up on the disk.
        auto* copies =
            new QLabel(DatabaseBackup::safetyCopies(programPath(QStringLiteral("syslib"))).text(), group);
        // The safety-copy text is computed once when the screen is built, so copies made later
        // show only in a newly built screen.
        copies->setObjectName(QStringLiteral("safetyCopies"));
        copies->setWordWrap(true);
        layout->addWidget(copies);
    }

    // Where the vendor's notices and updates come from, and how they are switched off.
    auto* remoteNote = new QLabel(
        QStringLiteral("网络公告、广告条和升级检测的服务器地址在程序目录的 syslib/install.ini 中设置"
                       "（servicehost、stripendpoint、updateurl）。地址为空时不联网，这些功能即关闭；"
                       "安装时默认为空。升级文件须带有效签名才会被采用。"),
        this);
    remoteNote->setObjectName(QStringLiteral("remoteNote"));
    remoteNote->setWordWrap(true);
    remoteNote->setStyleSheet(QStringLiteral("color: #666"));

    auto* saveButton = new QPushButton(QStringLiteral("保存参数"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    auto* closeButton = new QPushButton(QStringLiteral("关闭本窗口"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(group);
    outer->addWidget(remoteNote);
    outer->addLayout(buttons);
    outer->addStretch();
    // Save and both folder buttons go through actionSlot with the prompter; closing does not, and
    // closing never saves.
    connect(saveButton, &QPushButton::clicked, this, actionSlot(prompter_, this, &ParametersScreen::save));
    connect(folderButton_, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &ParametersScreen::chooseFolder));
    connect(autopathButton_, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &ParametersScreen::chooseDailyFolder));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

// Fills the boxes from the parameter file; when the file does not exist the boxes keep what they
// already show.
void ParametersScreen::load() {
    using settings::SystemParameters;
    if (!QFileInfo::exists(SystemParameters::filePath()))
        return;
    const SystemParameters::Values v = SystemParameters::read();
    prtpos_->setChecked(v.prtpos);
    mdbback_->setChecked(v.mdbback);
    rejifen_->setChecked(v.rejifen);
    // passempty is read from its own accessor rather than from the values just read.
    passempty_->setChecked(SystemParameters::passempty());
    showtip_->setChecked(v.showtip);
    myclear_->setChecked(v.myclear);
    // findText gives -1 for a stored count that is not offered, for example 20, which leaves no
    // day selected; save then writes 0.
    myday_->setCurrentIndex(myday_->findText(QString::number(v.myday)));
    getnum_->setValue(v.getnum);
    addnum_->setValue(v.addnum);
    path_->setText(v.path);
    autopath_->setText(v.autopath);
}

// Starts the picker at the current path; a cancelled picker leaves the box unchanged.
void ParametersScreen::chooseFolder() {
    const QString folder = prompter_.folder(QStringLiteral("请选择自动保存时的文件目录"), path_->text());
    if (!folder.isEmpty())
        path_->setText(folder);
}

// A blank box starts the picker at the default daily folder.
void ParametersScreen::chooseDailyFolder() {
    const QString start = trimmed(autopath_->text());
    const QString folder = prompter_.folder(QStringLiteral("请选择每日自动备份的文件夹"),
                                            start.isEmpty() ? daily_backup::defaultFolder() : start);
    if (!folder.isEmpty())
        autopath_->setText(folder);
}

// Checks run in order: both numbers, then the exit-backup folder, then the daily folder; only when
// all pass are the values gathered and written.
void ParametersScreen::save() {
    // A negative number is reset to 0, reported and focused, and nothing is saved.
    for (QDoubleSpinBox* box : {getnum_, addnum_}) {
        if (box->value() < 0) {
            box->setValue(0);
            prompter_.info(QStringLiteral("输入数据必需大于或等于0"));
            box->setFocus();
            return;
        }
    }
    // The exit-backup folder is refused when exit backups are on and enabled with no folder, or
    // when a given folder does not exist; the picker then opens again and nothing is saved, even
    // if a folder is picked.
    const QString folder = trimmed(path_->text());
    if ((mdbback_->isChecked() && mdbback_->isEnabled() && folder.isEmpty()) ||
        (!folder.isEmpty() && !QDir(folder).exists())) {
        prompter_.info(QStringLiteral("你所选择的目录不存在请重新选择"));
        chooseFolder();
        return;
    }
    // The daily backups' folder is made when it is not there yet (a new
    // folder on a backup disk); one that cannot be made is chosen again.
    const QString dailyFolder = trimmed(autopath_->text());
    // mkpath succeeds for a folder that already exists and also makes missing parents; a relative
    // path is resolved under programFolder(), while the stored text stays as typed.
    if (!dailyFolder.isEmpty() && !QDir(programFolder()).mkpath(dailyFolder)) {
        prompter_.info(QStringLiteral("无法建立自动备份文件夹 %1，请重新选择").arg(dailyFolder));
        chooseDailyFolder();
        return;
    }
    settings::SystemParameters::Values v;
    v.prtpos = prtpos_->isChecked();
    v.mdbback = mdbback_->isChecked();
    v.rejifen = rejifen_->isChecked();
    v.myclear = myclear_->isChecked();
    v.passempty = passempty_->isChecked();
    v.showtip = showtip_->isChecked();
    // With no day selected the count is 0; otherwise the selected text, such as "15", becomes 15.
    v.myday = myday_->currentIndex() < 0 ? 0 : myday_->currentText().toInt();
    // Fractions are dropped, not rounded: 12.75 is stored as 12.
    v.getnum = std::trunc(getnum_->value());
    v.addnum = std::trunc(addnum_->value());
    v.path = folder;
    v.autopath = dailyFolder;
    // Success is reported only after the write result is checked; its error text goes to the
    // operator unchanged.
    const WriteResult written = settings::SystemParameters::write(v);
    if (!written.ok()) {
        prompter_.error(written.error());
        return;
    }
    prompter_.info(kSaved);
}

// Kept above other windows; the fields stay blank until load() is called.
ShopInfoDialog::ShopInfoDialog(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("用户基本信息"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Each line edit is named after the ShopInformation field it holds.
    const auto edit = [this](const QString& key) {
        auto* line = new QLineEdit(this);
        line->setObjectName(key);
        return line;
    };
    name_ = edit(QStringLiteral("softname"));
    tel_ = edit(QStringLiteral("softtel"));
    address_ = edit(QStringLiteral("address"));
    description_ = new QPlainTextEdit(this);
    description_->setObjectName(QStringLiteral("dem"));
    description_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    account_ = edit(QStringLiteral("softqq"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("门店名称："), name_);
    form->addRow(QStringLiteral("联系电话："), tel_);
    form->addRow(QStringLiteral("详细地址："), address_);
    form->addRow(QStringLiteral("门店简介："), description_);
    form->addRow(QStringLiteral("微信号："), account_);
    auto* saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    auto* closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, actionSlot(prompter_, this, &ShopInfoDialog::save));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 340);
}

// All fields are cleared first, so a missing file shows an empty form rather than what was typed
// before.
void ShopInfoDialog::load() {
    for (QLineEdit* line : {name_, tel_, address_, account_})
        line->clear();
    description_->clear();
    if (!QFileInfo::exists(settings::ShopInformation::filePath()))
        return;
    const auto v = settings::ShopInformation::read();
    name_->setText(v.softname);
    tel_->setText(v.softtel);
    address_->setText(v.address);
    description_->setPlainText(v.dem);
    account_->setText(v.softqq);
}

// The shop name and phone must be non-blank after trimming; every field is trimmed before it is
// written, the description included.
void ShopInfoDialog::save() {
    if (trimmed(name_->text()).isEmpty()) {
        prompter_.info(QStringLiteral("门店名称不能为空"));
        return;
    }
    if (trimmed(tel_->text()).isEmpty()) {
        prompter_.info(QStringLiteral("联系电话不能为空"));
        return;
    }
    settings::ShopInformation::Values v;
    v.softname = trimmed(name_->text());
    v.softtel = trimmed(tel_->text());
    v.address = trimmed(address_->text());
    v.softqq = trimmed(account_->text());
    v.dem = trimmed(description_->toPlainText());
    const WriteResult written = settings::ShopInformation::write(v);
    if (!written.ok()) {
        prompter_.error(written.error());
        return;
    }
    prompter_.info(kSaved);
}

} // namespace vd
