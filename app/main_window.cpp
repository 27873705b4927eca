#include "main_window.h"

#include "about_window.h"
#include "calendar_window.h"
#include "data/settings.h"
#include "embed_panel.h"
#include "exit_backup.h"
#include "menu_page.h"
#include "module_host.h"
#include "remindpad_loader.h"
#include "side_bar.h"
#include "ui/action_guard.h"
#include "ui/mail_link.h"
#include "util/clock.h"
#include "util/program_folder.h"
#include "util/prompter.h"

#include <QAction>
#include <QCloseEvent>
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
#include <QTimer>
#include <QUrl>

namespace vd {
namespace {
Q_LOGGING_CATEGORY(lcPages, "vipdesk.pages")
} // namespace

MainWindow::MainWindow(const AppServices& services, QWidget* parent)
    : QMainWindow(parent), services_(services) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kelvora会员管理系统 V1.0"));
    Timer1_ = new QTimer(this);
    Timer1_->setSingleShot(true);
    Timer1_->setInterval(3000);
    buildPages();
    host_ = new ModuleHost(pcsub_, *services_.prompter, this);
    buildToolbar();
    buildMenu();
    buildSideBars();
    buildStatusBar();
    showFile(wb1_, QStringLiteral("wel.htm"));
    showPage(PageHome);
    resize(1180, 760);
}

MainWindow::~MainWindow() = default;

void MainWindow::setSession(const Session& session) {
    session_ = session;
    userLabel_->setText(session.pubuser);
    kindLabel_->setText(session.kindText());
    setuserdo();
}

void MainWindow::setuserdo() {
    const Rights& p = session_.mypub;
    // Hidden once; nothing is shown again in the same run.
    if (!p.granted(kRightClearData))
        mb1_->button(0, 3)->hide();
    if (!p.granted(kRightParameters))
        mb1_->button(0, 4)->hide();
    if (!p.granted(kRightRestore))
        backupAction_->setVisible(false);
    if (!p.granted(kRightFields)) {
        mb1_->button(1, 0)->hide();
        fieldsAction_->setVisible(false);
    }
}

void MainWindow::showPage(Page page) {
    pc1_->setCurrentIndex(page);
}

void MainWindow::showFile(QTextBrowser* browser, const QString& relative) {
    showPath(browser, installedPath(relative));
}

void MainWindow::showPath(QTextBrowser* browser, const QString& path) {
    if (!QFile::exists(path)) {
        qCWarning(lcPages) << "page file missing:" << path;
        browser->setHtml(
            QStringLiteral("<p style='color:#888'>页面文件不存在：%1</p>").arg(path.toHtmlEscaped()));
        return;
    }
    browser->setSource(QUrl::fromLocalFile(path));
    browser->reload();
}

void MainWindow::loadleft() {
    // The member menu is built from the shop's copy of the menu page, beside
    // the style sheet it links to.
    QFile source(shopCopy(QStringLiteral("menu/myleft.html")));
    shopCopy(QStringLiteral("menu/menu.css"));
    if (!source.open(QIODevice::ReadOnly)) {
        services_.prompter->error(
            QStringLiteral("无法打开文件 %1：%2").arg(source.fileName(), source.errorString()));
        return;
    }
    const QString page = buildMemberMenu(QString::fromUtf8(source.readAll()), session_.mypub);
    QDir().mkpath(programPath(QStringLiteral("menu")));
    QSaveFile out(programPath(QStringLiteral("menu/left.htm")));
    if (!out.open(QIODevice::WriteOnly) || out.write("\xEF\xBB\xBF") < 0 || out.write(page.toUtf8()) < 0 ||
        !out.commit()) {
        services_.prompter->error(
            QStringLiteral("无法写入文件 %1：%2").arg(out.fileName(), out.errorString()));
        return;
    }
    showPath(lwb_, out.fileName());
}

void MainWindow::loadright() {
    shopCopy(QStringLiteral("menu/menu.css"));
    showPath(nb_, shopCopy(QStringLiteral("menu/myright.html")));
}

ScreenContext MainWindow::context(int whatdo, int pageIndex, bool modal) const {
    ScreenContext c;
    c.dm = services_.dm;
    c.prompter = services_.prompter;
    c.clock = services_.clock;
    c.session = &session_;
    c.whatdo = whatdo;
    c.pageIndex = pageIndex;
    c.modal = modal;
    return c;
}

void MainWindow::dosub1(const QString& id) {
    const MenuCommand* command = memberCommand(id);
    if (!command)
        return;
    if (command->right && !session_.mypub.granted(command->right)) {
        services_.prompter->info(kNoRightMessage);
        return;
    }
    const QString caption = QString::fromUtf8(command->caption);
    if (command->kind == OpenKind::Modal) {
        if (command->closeOtherTabs)
            host_->closeAllButFirst();
        openModal(command->screen, caption, command->screen == ScreenId::NewMember ? 1 : 0);
        return;
    }
    openTab(command->screen, caption, QString::fromUtf8(command->ident),
            command->screen == ScreenId::NewMember ? 1 : 0);
}

void MainWindow::dosub2(const QString& id) {
    const MenuCommand* command = consumptionCommand(id);
    if (!command)
        return;
    openPanel(panel6_, command->screen, QString::fromUtf8(command->caption), command->pageIndex);
}

void MainWindow::openTab(ScreenId id, const QString& caption, const QString& ident, int whatdo) {
    const ScreenContext c = context(whatdo);
    host_->CreateTabSheet(
        [this, id, caption, c](QWidget* parent) { return services_.screens->make(id, caption, parent, c); },
        caption, ident);
}

void MainWindow::openPanel(EmbedPanel* panel, ScreenId id, const QString& title, int pageIndex) {
    const ScreenContext c = context(0, pageIndex);
    host_->myshowform(panel, [this, id, title, c](QWidget* parent) {
        return services_.screens->make(id, title, parent, c);
    });
}

void MainWindow::openModal(ScreenId id, const QString& title, int whatdo) {
    QWidget* screen = nullptr;
    if (!runAction(*services_.prompter,
                   [&] { screen = services_.screens->make(id, title, this, context(whatdo, 0, true)); }))
        return;
    auto* dialog = qobject_cast<QDialog*>(screen);
    if (!dialog) {
        delete screen;
        return;
    }
    runModal_(*dialog);
    delete dialog;
}

void MainWindow::showReminderEditor() {
    runRemindpad(*services_.prompter);
}

void MainWindow::showCalendar() {
    CalendarWindow window(services_.clock->today(), this);
    runModal_(window);
}

void MainWindow::showAbout() {
    AboutWindow window(this);
    runModal_(window);
}

void MainWindow::showHelp() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(installedPath(QStringLiteral("help/index.html"))));
}

void MainWindow::openExternal(const QString& what) {
    const auto install = settings::InstallationSettings::read();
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
    const QString address = what == QLatin1String("site") ? install.website : install.forum;
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !ischeckmsg_) {
        ischeckmsg_ = true; // today's reminders are checked once, on the first activation
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The backup never keeps the window open, whatever happens to it.
    if (services_.dm)
        runAction(*services_.prompter,
                  [this] { runExitBackup(*services_.dm, *services_.prompter, *services_.clock); });
    event->accept();
}

} // namespace vd
