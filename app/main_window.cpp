/*
 * The main window. It builds the pages, the ModuleHost over the member tabs, the toolbar, menu,
 * side bars and status bar. Anchor clicks on the menu pages go through memberCommand or
 * consumptionCommand to a tab, a panel or a modal dialog. Each of them passes refused(), which
 * checks the screen registry against the session's rights, so setSession must come before the
 * rights mean anything. The window also drives the daily backup, the reminder pop-up and the
 * remote services, and runs the exit backup when it closes.
 */
#include "main_window.h"

#include "about_window.h"
#include "ad_strip.h"
#include "calendar_window.h"
#include "daily_backup_run.h"
#include "data/settings.h"
#include "embed_panel.h"
#include "exit_backup.h"
#include "menu_page.h"
#include "module_host.h"
#include "reminders/today_reminders_dialog.h"
#include "remindpad_loader.h"
#include "remote_services.h"
#include "sales/cash_drawer.h"
#include "sales/receipt_printing.h"
#include "sales/sale_screen.h"
#include "side_bar.h"
#include "ui/action_guard.h"
#include "ui/dialog_service.h"
#include "ui/mail_link.h"
#include "ui/screen_registry.h"
#include "ui/wait_notice.h"
#include "update_check.h"
#include "util/clock.h"
#include "util/program_folder.h"
#include "util/prompter.h"
#include "window_fit.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace vd {
namespace {
Q_LOGGING_CATEGORY(lcPages, "vipdesk.pages")
} // namespace

MainWindow::MainWindow(const AppServices& services, QWidget* parent)
    : QMainWindow(parent), services_(services) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kelvora会员管理系统 V%1").arg(remote::programVersion().toString()));
    // The timer is single-shot, fires after 3000 ms, and is only started from event() on the first
    // activation when reminders are due.
    reminderTimer_ = new QTimer(this);
    reminderTimer_->setSingleShot(true);
    reminderTimer_->setInterval(3000);
    // Today's reminders pop up once, a moment after the window first shows.
    reminderTimer_->setObjectName(QStringLiteral("Timer1"));
    connect(reminderTimer_, &QTimer::timeout, this,
            [this] { openModal(ScreenId::TodayReminders, QStringLiteral("系统消息")); });
    buildPages();
    // The host needs memberTabs_, which buildPages creates, so the order matters.
    host_ = new ModuleHost(memberTabs_, *services_.prompter, this);
    buildToolbar();
    buildMenu();
    buildSideBars();
    buildStatusBar();
    if (services_.dm) {
        // Made only when there is a database; otherwise dailyBackup_ stays null and
        // showBackupStatus hides the label.
        dailyBackup_ = new DailyBackupRun(*services_.dm, *services_.clock, this);
        connect(dailyBackup_, &DailyBackupRun::finished, this, &MainWindow::showBackupStatus);
        // Told once, without stopping anybody's work.
        connect(dailyBackup_, &DailyBackupRun::failed, this,
                [this](const QString& message) { services_.prompter->warn(message); });
    }
    showBackupStatus();
    // An update check first, then the home page, the notices and a second check;
    // all of it runs in the background and is off while the installation names no hosts.
    remote_ = new RemoteServices(
        adStrip_, *services_.prompter, [this] { restartForUpdate(); }, this);
    showFile(homeBrowser_, QStringLiteral("wel.htm"));
    showPage(PageHome);
    remote_->startAtLaunch();
    resize(kUsualMainWindowSize);
}

void MainWindow::restartForUpdate() {
    // The program's files were replaced: the new program starts with the same arguments.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // close() runs closeEvent, including the exit backup, before the new process starts.
    close();
    QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
    QCoreApplication::quit();
}

MainWindow::~MainWindow() {
    // The observer is cleared only if it is this window's own notice, which is freed with the
    // window.
    if (services_.dm && services_.dm->lockWaitObserver() == waitNotice_.get())
        services_.dm->setLockWaitObserver(nullptr);
}

void MainWindow::setSession(const Session& session) {
    session_ = session;
    userLabel_->setText(session.user);
    kindLabel_->setText(session.kindText());
    applyRights();
}

void MainWindow::applyRights() {
    if (drawerAction_ && !session_.rights.granted(kRightDrawer))
        drawerAction_->setVisible(false);
    // Hidden once; nothing is shown again in the same run.
    for (const GuardedCommand& command : guarded_) {
        if (services_.screens->allows(command.screen, session_.rights))
            continue;
        if (command.button)
            command.button->hide();
        if (command.action)
            command.action->setVisible(false);
    }
}

void MainWindow::openCashDrawer() {
    if (!session_.rights.granted(kRightDrawer)) {
        services_.prompter->info(kNoRightMessage);
        return;
    }
    runAction(*services_.prompter, [this] {
        // The printer output is created on first use and kept for later openings.
        if (!drawerOutput_)
            drawerOutput_ = std::make_unique<PrinterOutput>(this, *services_.prompter);
        cash_drawer::openWithoutSale(*services_.dm, *services_.clock, *services_.prompter, *drawerOutput_,
                                     session_.user);
    });
}

void MainWindow::guard(QWidget* button, ScreenId id) {
    guarded_.push_back({id, button, nullptr});
}

void MainWindow::guard(QAction* action, ScreenId id) {
    guarded_.push_back({id, nullptr, action});
}

bool MainWindow::refused(ScreenId id) {
    if (services_.screens->allows(id, session_.rights))
        return false;
    services_.prompter->info(kNoRightMessage);
    return true;
}

void MainWindow::showPage(Page page) {
    pages_->setCurrentIndex(page);
}

void MainWindow::showFile(QTextBrowser* browser, const QString& relative) {
    showPath(browser, installedPath(relative));
}

void MainWindow::showPath(QTextBrowser* browser, const QString& path) {
    // A missing file shows a grey note with the escaped path instead of an empty page.
    if (!QFile::exists(path)) {
        qCWarning(lcPages) << "page file missing:" << path;
        browser->setHtml(
            QStringLiteral("<p style='color:#888'>页面文件不存在：%1</p>").arg(path.toHtmlEscaped()));
        return;
    }
    browser->setSource(QUrl::fromLocalFile(path));
    // reload() re-reads the file even when the source is already this path, so a rewritten
    // left.htm shows its new content.
    browser->reload();
}

void MainWindow::loadMemberMenu() {
    // The member menu is built from the shop's copy of the menu page, beside
    // the style sheet it links to.
    QFile source(shopCopy(QStringLiteral("menu/myleft.html")));
    // The style sheet is copied so the page's link resolves; the returned path is not needed.
    shopCopy(QStringLiteral("menu/menu.css"));
    if (!source.open(QIODevice::ReadOnly)) {
        services_.prompter->error(
            QStringLiteral("无法打开文件 %1：%2").arg(source.fileName(), source.errorString()));
        return;
    }
    // The menu page is filtered by the session's rights.
    const QString page = buildMemberMenu(QString::fromUtf8(source.readAll()), session_.rights);
    QDir().mkpath(programPath(QStringLiteral("menu")));
    QSaveFile out(programPath(QStringLiteral("menu/left.htm")));
    // A UTF-8 byte-order mark goes first. QSaveFile writes to a temporary file and replaces
    // left.htm only on commit, so any failure keeps the old file.
    if (!out.open(QIODevice::WriteOnly) || out.write("\xEF\xBB\xBF") < 0 || out.write(page.toUtf8()) < 0 ||
        !out.commit()) {
        services_.prompter->error(
            QStringLiteral("无法写入文件 %1：%2").arg(out.fileName(), out.errorString()));
        return;
    }
    showPath(memberMenu_, out.fileName());
}

void MainWindow::loadConsumptionMenu() {
    shopCopy(QStringLiteral("menu/menu.css"));
    showPath(consumptionMenu_, shopCopy(QStringLiteral("menu/myright.html")));
}

ScreenContext MainWindow::context(int pageIndex) const {
    ScreenContext c;
    c.dm = services_.dm;
    c.prompter = services_.prompter;
    c.clock = services_.clock;
    // The session is passed as a pointer to the member, so screens see the window's current
    // session.
    c.session = &session_;
    c.dialogs = services_.dialogs;
    c.pageIndex = pageIndex;
    return c;
}

void MainWindow::runMemberCommand(const QString& id) {
    const MenuCommand* command = memberCommand(id);
    // An unknown id is ignored without a message.
    if (!command || refused(command->screen))
        return;
    const QString caption = QString::fromUtf8(command->caption);
    // Screens declared as dialogs open modally. An entry with closeOtherTabs asks to close the
    // member tabs first and stops if the operator keeps one.
    if (services_.screens->spec(command->screen).kind == ScreenKind::Dialog) {
        if (command->closeOtherTabs && !host_->closeAllButFirstAsking())
            return;
        openModal(command->screen, caption);
        return;
    }
    openTab(command->screen, caption, QString::fromUtf8(command->ident));
}

void MainWindow::runConsumptionCommand(const QString& id) {
    const MenuCommand* command = consumptionCommand(id);
    if (!command)
        return;
    // Rights are checked inside openPanel.
    openPanel(consumptionPanel_, command->screen, QString::fromUtf8(command->caption), command->pageIndex);
}

void MainWindow::openTab(ScreenId id, const QString& caption, const QString& ident) {
    if (refused(id))
        return;
    const ScreenContext c = context();
    // The context is copied into the factory, so the screen is built with the values taken here.
    host_->openTab(
        [this, id, caption, c](QWidget* parent) { return services_.screens->make(id, caption, parent, c); },
        caption, ident);
}

void MainWindow::openPanel(EmbedPanel* panel, ScreenId id, const QString& title, int pageIndex) {
    if (refused(id))
        return;
    const ScreenContext c = context(pageIndex);
    QWidget* form = host_->showInPanel(panel, [this, id, title, c](QWidget* parent) {
        return services_.screens->make(id, title, parent, c);
    });
    // The counter's "点此设置" opens the gift catalogue in its place, once the
    // counter's own click is over.
    if (auto* sale = qobject_cast<SaleScreen*>(form))
        connect(
            sale, &SaleScreen::giftCatalogueRequested, this,
            [this] { runConsumptionCommand(QStringLiteral("button6")); }, Qt::QueuedConnection);
}

void MainWindow::openModal(ScreenId id, const QString& title) {
    if (refused(id))
        return;
    // The member tabs show the member table's columns, which this window
    // changes: they close first, and nothing opens while one is kept.
    if (id == ScreenId::FieldExtension && !host_->closeAllButFirstAsking())
        return;
    QWidget* made = nullptr;
    // If construction throws, runAction reports it and made stays null.
    if (!runAction(*services_.prompter, [&] { made = services_.screens->make(id, title, this, context()); }))
        return;
    // The screen is owned here and freed when the function returns.
    const std::unique_ptr<QWidget> screen(made);
    if (auto* dialog = qobject_cast<QDialog*>(screen.get()))
        services_.dialogs->run(*dialog);
    // A restore replaced the data every open screen shows.
    if (screen && screen->property("dataReplaced").toBool()) {
        host_->closeAllButFirst();
        for (EmbedPanel* panel : {consumptionPanel_, reportsPanel_, settingsPanel_})
            host_->clearPanel(panel);
    }
}

void MainWindow::startDailyBackup() {
    if (dailyBackup_)
        dailyBackup_->startIfDue();
}

void MainWindow::showSettingsWelcome() {
    QTextBrowser* browser = settingsPanel_->browser();
    showFile(browser, QStringLiteral("setwel.htm"));
    if (!dailyBackup_)
        return;
    // The page holds a paragraph that begins "最近备份：" for the line.
    QTextCursor line = browser->document()->find(QStringLiteral("最近备份："));
    if (line.isNull())
        return;
    const daily_backup::Status status = dailyBackup_->status();
    line.movePosition(QTextCursor::StartOfBlock);
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat format = line.charFormat();
    if (status.alarm)
        format.setForeground(QColor(Qt::red));
    line.insertText(
        status.detail.isEmpty() ? status.text : status.text + QStringLiteral("　") + status.detail, format);
}

void MainWindow::showBackupStatus() {
    if (!dailyBackup_) {
        backupLabel_->hide();
        return;
    }
    const daily_backup::Status status = dailyBackup_->status();
    backupLabel_->setText(status.text);
    backupLabel_->setToolTip(status.detail);
    backupLabel_->setStyleSheet(status.alarm ? QStringLiteral("color: red") : QString());
    // The welcome page is refreshed only while it is the one on show.
    if (pages_->currentIndex() == PageSettings && !settingsPanel_->screen())
        showSettingsWelcome();
}

void MainWindow::showReminderEditor() {
    runRemindpad(*services_.prompter);
}

void MainWindow::showCalendar() {
    CalendarWindow window(services_.clock->today(), this);
    services_.dialogs->run(window);
}

void MainWindow::showAbout() {
    AboutWindow window(this);
    services_.dialogs->run(window);
}

void MainWindow::showHelp() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(installedPath(QStringLiteral("help/index.html"))));
}

void MainWindow::openExternal(const QString& what) {
    const auto install = settings::InstallationSettings::read();
    // The calculator programs are tried in order, and the first one that starts wins.
    if (what == QLatin1String("calculator")) {
        // The desktop's own calculator, whichever is installed.
        for (const char* program : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"})
            if (QProcess::startDetached(QLatin1String(program), {}))
                return;
        services_.prompter->info(QStringLiteral("没有找到计算器程序"));
        return;
    }
    if (what == QLatin1String("feedback")) {
        openMailMessage(install.feedbackmail, QStringLiteral("关于对Kelvora会员管理系统的一些意见"),
                        QStringLiteral("请在此留下你宝贵的意见："));
        return;
    }
    // Any other value opens the forum, and an empty address does nothing.
    const QString address = what == QLatin1String("site") ? install.website : install.forum;
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !remindersChecked_) {
        // The flag is set before the check, so a failing check is not repeated on later
        // activations.
        remindersChecked_ = true; // today's reminders are checked once, on the first activation
        QString error;
        if (hasRemindersDue(programFolder(), services_.clock->today(), &error))
            reminderTimer_->start();
        // A file that cannot be read is told once the activation is over.
        if (!error.isEmpty())
            QTimer::singleShot(0, this, [this, error] { services_.prompter->error(error); });
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    remote_->shutDown();
    // The backup never keeps the window open, whatever happens to it.
    if (services_.dm)
        runAction(*services_.prompter,
                  [this] { runExitBackup(*services_.dm, *services_.prompter, *services_.clock); });
    // The close is always accepted, whatever the backup did.
    event->accept();
}

} // namespace vd
