/*
 * Drives MainWindow through the ShellTest fixture, whose services, scripted prompter and dialogs,
 * clock and database the window is built on. Most tests create a window, give it a Session through
 * setSession, trigger a command, action, click or event, and then check what the prompter and
 * dialog service recorded, which tabs and panel screens exist, and what reached the database.
 * Rights are Session flags numbered from 1, and screens are opened through a ScreenRegistry that
 * declares the right each one needs. The last test walks every route the window offers, once per
 * missing right, to show that the registry refuses guarded screens whichever route reaches it.
 */
#include "../sales/loopback_printer.h"
#include "app/about_window.h"
#include "app/commands.h"
#include "app/embed_panel.h"
#include "app/look.h"
#include "app/main_window.h"
#include "app/menu_page.h"
#include "app/module_host.h"
#include "app/remindpad_loader.h"
#include "app/screen_catalog.h"
#include "app/screenshots.h"
#include "app/side_bar.h"
#include "app/unattended.h"
#include "app/update_check.h"
#include "app/window_fit.h"
#include "data/data_module.h"
#include "data/settings.h"
#include "members/member_fixture.h"
#include "members/member_form.h"
#include "reminders/reminder_file.h"
#include "sales/escpos_writer.h"
#include "shell_fixture.h"
#include "ui/link_label.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <future>
#include <map>
#include <set>
#include <thread>

namespace vd::test {
namespace {

// A non-administrator whose rights are only the listed flags. Flag n sets d[n-1], so userWith({5})
// grants d5 alone.
Session userWith(std::initializer_list<int> granted) {
    Session s;
    s.user = QStringLiteral("clerk");
    for (int flag : granted)
        s.rights.d[static_cast<std::size_t>(flag - 1)] = 1;
    return s;
}

// Both the administrator flag and every right set, so the window hides and refuses nothing.
Session administrator() {
    Session s;
    s.user = QStringLiteral("admin");
    s.administrator = true;
    s.rights = Rights::all();
    return s;
}

class MainWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The member menu source the window reads from the program folder. A <myvipN> wrapper
        // marks a section that needs right N: with only right 5, button3 inside <myvip5> stays and
        // the myvip6, 9 and 4 sections go. A plain <p> such as button2 needs no right.
        QDir(path({})).mkpath(QStringLiteral("menu"));
        writeFile(QStringLiteral("menu/myleft.html"),
                  "<html><body><p>会员</p><myvip6><a id=\"button1\" href=\"#\">新增会员</a></myvip6>"
                  "<p><a id=\"button2\" href=\"#\">会员列表</a></p>"
                  "<myvip5><a id=\"button3\" href=\"#\">会员充值</a></myvip5>"
                  "<myvip9><a id=\"button4\" href=\"#\">会员等级</a></myvip9>"
                  "<myvip4><a id=\"button7\" href=\"#\">字段扩展</a></myvip4></body></html>");
    }
    void writeFile(const QString& relative, const QByteArray& content) {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Reads the generated menu/left.htm. It must start with the three-byte UTF-8 byte order mark,
    // and only the text after those bytes is returned.
    QString leftPage() {
        QFile f(path(QStringLiteral("menu/left.htm")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        return QString::fromUtf8(bytes.mid(3));
    }
};

// Command ids are trimmed and matched without case. Member commands end at button11 and
// consumption commands at button10; unknown and empty ids give null.
TEST(Commands, IdsAreTrimmedAndCaseInsensitive) {
    ASSERT_NE(memberCommand("BUTTON3 "), nullptr);
    EXPECT_EQ(memberCommand("BUTTON3 "), memberCommand("button3"));
    EXPECT_EQ(memberCommand("button3")->screen, ScreenId::Recharge);
    EXPECT_EQ(consumptionCommand(" Button2")->pageIndex, 1);
    EXPECT_EQ(memberCommand("button11")->screen, ScreenId::BalanceHistory);
    EXPECT_EQ(memberCommand("button12"), nullptr);
    EXPECT_EQ(memberCommand(""), nullptr);
    EXPECT_EQ(consumptionCommand("button10")->screen, ScreenId::Till);
    EXPECT_EQ(consumptionCommand("button11"), nullptr);
}

TEST_F(MainWindowTest, MemberMenuLosesTheSectionsOfMissingRights) {
    MainWindow window(services);
    window.setSession(userWith({5}));
    window.loadMemberMenu();
    const QString page = leftPage();
    EXPECT_TRUE(page.contains("button2"));
    EXPECT_TRUE(page.contains("button3"));
    for (const char* gone : {"button1", "button4", "button7", "myvip6", "myvip9", "myvip4"})
        EXPECT_FALSE(page.contains(QLatin1String(gone))) << gone;

    // Reloading after the session changes rebuilds left.htm from myleft.html, so the sections
    // removed before return for the administrator.
    window.setSession(administrator());
    window.loadMemberMenu();
    EXPECT_TRUE(leftPage().contains("button1"));
}

TEST_F(MainWindowTest, GuardedCommandsAreHiddenWithoutTheirRights) {
    // Every vendor address set, so that only the rights hide menu items.
    settings::InstallationSettings::Values install = settings::InstallationSettings::read();
    install.website = install.forum = QStringLiteral("https://vendor.example/");
    install.feedbackmail = QStringLiteral("feedback@vendor.example");
    ASSERT_TRUE(settings::InstallationSettings::write(install).ok());
    MainWindow window(services);
    window.setSession(userWith({}));
    SideBar* settingsBar = window.settingsBar();
    // button(group, index) on the settings side bar; the first three expected hidden need rights
    // the empty session lacks, while button(0, 0) needs none.
    EXPECT_TRUE(settingsBar->button(0, 3)->isHidden()); // 数据库清理
    EXPECT_TRUE(settingsBar->button(0, 4)->isHidden()); // 全局设置
    EXPECT_TRUE(settingsBar->button(1, 0)->isHidden()); // 会员自定义字段设置
    EXPECT_FALSE(settingsBar->button(0, 0)->isHidden());
    QStringList hiddenItems;
    // Collects every menu item left invisible after setSession; exactly the three guarded ones are
    // expected, in menu order.
    for (QAction* menu : window.menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (!item->isVisible())
                hiddenItems << item->text();
    EXPECT_EQ(hiddenItems, QStringList({"数据备份＆恢复", "数据检查", "会员信息扩展"}));

    MainWindow full(services);
    full.setSession(administrator());
    EXPECT_FALSE(full.settingsBar()->button(0, 3)->isHidden());
}

// "开钱箱" on the tool bar: shown only to a user with the drawer right (d10),
// and every opening is written down with the operator and the time.
TEST_F(MainWindowTest, DrawerButtonNeedsItsRightAndEveryOpeningIsRecorded) {
    {
        MainWindow window(services);
        window.setSession(userWith({5}));
        auto* action = window.findChild<QAction*>(QStringLiteral("openDrawer"));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), "开钱箱");
        EXPECT_FALSE(action->isVisible());
        // Calling openCashDrawer directly still checks the right, so a path other than the tool
        // bar is refused with the usual message.
        window.openCashDrawer(); // reached some other way: refused
        EXPECT_EQ(prompter.texts(), QStringList{"您没有权限操作本项目哦，如需操作请联系系统管理员"});
    }
    MainWindow window(services);
    window.setSession(userWith({10}));
    window.show();
    auto* action = window.findChild<QAction*>(QStringLiteral("openDrawer"));
    ASSERT_TRUE(action->isVisible());
    QWidget* button = window.findChild<QToolBar*>(QStringLiteral("tb1"))->widgetForAction(action);
    ASSERT_NE(button, nullptr);

    // Receipts still on the system printer: no drawer to open.
    prompter.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.last().contains("ESC/POS")) << prompter.last().toStdString();

    // mypos.ini with prtway=2 and the loopback printer's address sends the drawer command to that
    // printer.
    LoopbackPrinter printer(0x12);
    writeFile(QStringLiteral("mypos.ini"),
              QStringLiteral("[Mypos]\nprtway=2\nprtaddr=%1\n").arg(printer.address()).toUtf8());
    prompter.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join(u'|').toStdString();
    // The bytes arrive in this order: paper status query, initialise, Chinese mode, then the
    // drawer pulse.
    EXPECT_EQ(printer.received(),
              escpos::kPaperStatusQuery + escpos::kInitialise + escpos::kChineseMode + escpos::kDrawerPulse);
    // The opening is logged with the operator, an empty lsh because there is no sale, and the
    // fixture clock's time.
    const auto audit = dm->selectOne(QStringLiteral("SELECT * FROM auditlog"));
    ASSERT_TRUE(audit.has_value());
    EXPECT_EQ(audit->text(QStringLiteral("kind")), "开钱箱");
    EXPECT_EQ(audit->text(QStringLiteral("per")), "clerk");
    EXPECT_EQ(audit->text(QStringLiteral("lsh")), "");
    EXPECT_EQ(audit->text(QStringLiteral("dem")), "无交易开钱箱");
    EXPECT_EQ(audit->time(QStringLiteral("logtime")), clock.now());
}

TEST_F(MainWindowTest, CraftedLinkWithoutTheRightIsRefused) {
    MainWindow window(services);
    window.setSession(userWith({}));
    window.runMemberCommand(QStringLiteral("button1"));
    EXPECT_EQ(prompter.texts(), QStringList{"您没有权限操作本项目哦，如需操作请联系系统管理员"});
    // The tab count stays at 1, the welcome tab only, so the refused screen was never created.
    EXPECT_EQ(window.memberTabs()->count(), 1);
}

TEST_F(MainWindowTest, TodaysRemindersPopUpOnceAfterTheFirstActivation) {
    // 2016-07-20 is a Wednesday.
    ReminderFile file(path(QStringLiteral("syslib")));
    ASSERT_TRUE(file.add(QStringLiteral("周三例会"), 2, 0, 3, QStringLiteral("三点")).ok);
    MainWindow window(services);
    QStringList shown;
    dialogs.answer<QDialog>([&](QDialog& dialog) { shown << dialog.windowTitle(); });
    // Timer1 stays idle until the window is first activated, and starts then only when a reminder
    // is due today.
    auto* timer = window.findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());

    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    ASSERT_TRUE(timer->isActive());
    // A zero interval makes the timer fire on the next event loop turn instead of after its real
    // delay.
    timer->setInterval(0);
    timer->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
    EXPECT_EQ(shown, QStringList{QStringLiteral("系统消息")});

    // A second activation does not start the timer again: the reminders show once per window.
    QCoreApplication::sendEvent(&window, &activate);
    EXPECT_FALSE(timer->isActive());
}

// While a statement waits (here for another program's lock on the database;
// after a lost connection for the server) the status bar says so, without
// letting anything else run, and shows its own text again afterwards.
TEST_F(MainWindowTest, StatusBarSaysWhatAStatementWaitsFor) {
    MainWindow window(services);
    window.show();
    auto* notice = window.findChild<QLabel*>(QStringLiteral("stbNotice"));
    ASSERT_NE(notice, nullptr);
    const QString credit = notice->text();
    QStringList seen;
    // Waits up to ten seconds, and the callback records the notice text each time the wait
    // reports, which shows what the status bar said during the wait.
    dm->setLockWait({std::chrono::seconds(10), [&](std::chrono::milliseconds) { seen << notice->text(); }});

    std::promise<void> locked;
    // A separate connection named "holder" takes the write lock with BEGIN IMMEDIATE and keeps it
    // for 1.2 s. The promise makes sure the lock is held before the main thread starts its
    // transaction.
    std::thread holder([&, file = path(QStringLiteral("syslib/syslib.db"))] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            db.setDatabaseName(file);
            db.open();
            QSqlQuery query(db);
            query.exec(QStringLiteral("BEGIN IMMEDIATE"));
            locked.set_value();
            QThread::msleep(1200);
            query.exec(QStringLiteral("COMMIT"));
        }
        // removeDatabase is called only after the scope has destroyed the handle and the query
        // that use the connection.
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    });
    locked.get_future().wait();
    {
        // Committing has to wait for the holder's lock, which is the wait the status bar must
        // report.
        Transaction tx(*dm);
        tx.commit();
    }
    holder.join();
    EXPECT_TRUE(seen.contains(
        QStringLiteral("%1 正被其他收银台或程序使用，正在等待它完成……").arg(dm->config().place())))
        << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(notice->text(), credit);
    ASSERT_NE(dm->lockWaitObserver(), nullptr);

    // The same place says that the connection to the server is being opened again.
    dm->lockWaitObserver()->waiting(Database::reconnectingText());
    EXPECT_EQ(notice->text(), QStringLiteral("与数据库服务器的连接中断，正在重新连接……"));
    dm->lockWaitObserver()->waitOver();
    EXPECT_EQ(notice->text(), credit);
}

TEST_F(MainWindowTest, NothingDueStartsNoTimer) {
    ReminderFile file(path(QStringLiteral("syslib")));
    // This reminder is for another day, so activation must leave Timer1 idle.
    ASSERT_TRUE(file.add(QStringLiteral("周四"), 2, 0, 4, QString()).ok);
    MainWindow window(services);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    EXPECT_FALSE(window.findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
}

// A reminder file that cannot be read is told, not taken for "nothing due", and
// the window stays usable.
TEST_F(MainWindowTest, UnreadableReminderFileIsToldAtTheFirstActivation) {
    // A folder where the file belongs cannot be read as one.
    ASSERT_TRUE(QDir(path(QStringLiteral("syslib"))).mkpath(QStringLiteral("msg.dat")));
    MainWindow window(services);
    window.setSession(administrator());
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompter.shown().empty(); }, 5000));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].icon, Prompter::Icon::Critical);
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("无法读取提醒文件：")))
        << prompter.last().toStdString();
    EXPECT_FALSE(window.findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());

    window.runMemberCommand(QStringLiteral("button2"));
    EXPECT_EQ(window.memberTabs()->count(), 2);
    EXPECT_EQ(prompter.shown().size(), 1u);
}

// placementFor maximises on screens up to 1366×768 and otherwise centres a 1180-wide client area.
// The client height is the free height minus the frame's top and bottom, so 728 − 30 − 4 = 694. On
// 1920×1080 the height caps at 760, giving x = (1920 − 1180) / 2 = 370 and y = (1040 − 794) / 2 +
// 30 = 153. A 1600-wide screen is not maximised even at height 768.
TEST(WindowPlacement, MaximisedUpToTheLaptopElseWithinTheFreeArea) {
    const QMargins frame(4, 30, 4, 4);
    struct Case {
        QSize screen;
        QRect available;
        bool maximised;
        QRect geometry;
    };
    const Case cases[] = {
        {{1366, 768}, {0, 0, 1366, 728}, true, {93, 30, 1180, 694}},
        {{1280, 720}, {0, 32, 1280, 688}, true, {50, 62, 1180, 654}},
        {{1920, 1080}, {0, 0, 1920, 1040}, false, {370, 153, 1180, 760}},
        {{1600, 768}, {0, 0, 1600, 728}, false, {210, 30, 1180, 694}},
    };
    for (const Case& c : cases) {
        const WindowPlacement placed = placementFor(c.screen, c.available, frame);
        EXPECT_EQ(placed.maximised, c.maximised) << c.screen.width() << "x" << c.screen.height();
        EXPECT_EQ(placed.geometry, c.geometry) << c.screen.width() << "x" << c.screen.height();
        // The geometry is the client area; with the frame added it must still lie inside the free
        // area.
        EXPECT_TRUE(c.available.contains(placed.geometry.marginsAdded(frame)));
    }
}

// The program's own style, font and style sheet, which decide the screens' sizes,
// for the length of a test.
class ProgramStyle {
public:
    // Saves the application's style name, font and style sheet, then applies the program's own
    // look. The destructor restores them, so screen sizes measured in one test do not carry over
    // to the next.
    ProgramStyle()
        : app_(*qobject_cast<QApplication*>(QCoreApplication::instance())),
          style_(QApplication::style()->name()), font_(QApplication::font()), sheet_(app_.styleSheet()) {
        applyStyle(app_);
        EXPECT_FALSE(app_.styleSheet().isEmpty());
    }
    ~ProgramStyle() {
        app_.setStyleSheet(sheet_);
        QApplication::setFont(font_);
        QApplication::setStyle(style_);
    }
    // Not copyable, since a copy would restore the saved look twice.
    ProgramStyle(const ProgramStyle&) = delete;
    ProgramStyle& operator=(const ProgramStyle&) = delete;

private:
    QApplication& app_;
    QString style_;
    QFont font_;
    QString sheet_;
};

// Maximised on the laptop, the window keeps its size whatever screen opens in it.
TEST_F(MainWindowTest, NewMemberFormDoesNotGrowTheWindowOnTheLaptop) {
    const ProgramStyle programStyle;
    MainWindow window(services);
    window.setSession(administrator());
    window.resize(kLaptopClientArea);
    window.show();
    window.runMemberCommand(QStringLiteral("button1"));
    ASSERT_EQ(window.memberTabs()->count(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), kLaptopClientArea);
    // Even the window's minimum size hint must fit the laptop client area, so no screen can force
    // it larger.
    EXPECT_TRUE(QRect(QPoint(), kLaptopClientArea).contains(QRect(QPoint(), window.minimumSizeHint())));
}

// Every screen the toolbar, menus and side bars open fits a maximised window on
// the laptop: the screenshot run reports each one that does not.
TEST_F(MainWindowTest, EveryScreenFitsAMaximisedWindowOnTheLaptop) {
    const ProgramStyle programStyle;
    UnattendedPrompter unattended;
    ModalWindowGuard guard(unattended);
    // A copy of the services whose prompter collects messages instead of answering from a script.
    AppServices shooting = services;
    shooting.prompter = &unattended;
    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    // takeScreenshots returns how many screens failed. Its oversize reports reach the unattended
    // prompter as messages containing "1366×768", which are gathered below.
    EXPECT_EQ(takeScreenshots(shooting, shots.path()), 0);
    QStringList tooLarge;
    for (const QString& seen : unattended.unexpected())
        if (seen.contains(QStringLiteral("1366×768")))
            tooLarge << seen;
    EXPECT_TRUE(tooLarge.isEmpty()) << tooLarge.join(u'\n').toStdString();
    EXPECT_FALSE(QDir(shots.path()).entryList({QStringLiteral("*-home-1366x768.png")}).isEmpty());
}

TEST_F(MainWindowTest, AnOpenTabIsOnlyActivated) {
    MainWindow window(services);
    window.setSession(userWith({}));
    window.runMemberCommand(QStringLiteral("button2"));
    ASSERT_EQ(window.memberTabs()->count(), 2);
    QWidget* list = window.memberTabs()->widget(1);
    EXPECT_EQ(list->objectName(), "MyTabSheet_mylistmem");
    EXPECT_EQ(window.memberTabs()->tabText(1), "会员列表");
    window.memberTabs()->setCurrentIndex(0);
    // Running the command again, padded and upper case, activates the existing tab instead of
    // opening a second one.
    window.runMemberCommand(QStringLiteral(" BUTTON2"));
    EXPECT_EQ(window.memberTabs()->count(), 2);
    EXPECT_EQ(window.memberTabs()->currentWidget(), list);
}

TEST_F(MainWindowTest, WelcomeTabNeverCloses) {
    MainWindow window(services);
    window.setSession(administrator());
    window.runMemberCommand(QStringLiteral("button5"));
    ASSERT_EQ(window.memberTabs()->count(), 2);
    // Closing tab 0, the welcome tab, is refused with a message and no question.
    window.host()->closeTab(0);
    EXPECT_EQ(prompter.last(), "欢迎页不能关闭哦");
    EXPECT_EQ(window.memberTabs()->count(), 2);

    // Two queued answers: the first close is declined and keeps the tab, the second is confirmed
    // and removes it.
    prompter.no().yes();
    window.host()->closeTab(1);
    EXPECT_EQ(window.memberTabs()->count(), 2);
    window.host()->closeTab(1);
    EXPECT_EQ(window.memberTabs()->count(), 1);
    EXPECT_EQ(prompter.shown().back().caption, "关闭确认");
    EXPECT_EQ(prompter.last(), "确定要关闭本模块吗?");
}

// Every ScreenId must be declared. The ones in the map need exactly that right, the rest kNoRight;
// DataCheck shares the ClearData right.
TEST(ScreenCatalog, EveryScreenIsDeclaredWithTheRightItNeeds) {
    ScreenRegistry registry;
    registerScreens(registry);
    const std::map<ScreenId, Right> guarded{
        {ScreenId::NewMember, kRightAddMember}, {ScreenId::Recharge, kRightRecharge},
        {ScreenId::MemberLevels, kRightLevels}, {ScreenId::FieldExtension, kRightFields},
        {ScreenId::ClearData, kRightClearData}, {ScreenId::Parameters, kRightParameters},
        {ScreenId::Backup, kRightRestore},      {ScreenId::DataCheck, kRightClearData},
        {ScreenId::Till, kRightTill},
    };
    for (int i = 0; i < int(ScreenId::Count); ++i) {
        const auto id = static_cast<ScreenId>(i);
        EXPECT_TRUE(registry.declared(id)) << "screen " << i;
        const auto it = guarded.find(id);
        EXPECT_EQ(registry.spec(id).right, it == guarded.end() ? kNoRight : it->second) << "screen " << i;
    }
}

TEST_F(MainWindowTest, NewMemberOpensInATabReadyForAdding) {
    MainWindow window(services);
    window.setSession(administrator());
    window.runMemberCommand(QStringLiteral("button1"));
    ASSERT_EQ(window.memberTabs()->count(), 2);
    const auto* form = window.memberTabs()->widget(1)->findChild<MemberFormDialog*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->mode(), kAddMember);
    // The new-member form is embedded in its tab, so no dialog runs.
    EXPECT_TRUE(dialogs.opened().isEmpty());
}

TEST_F(MainWindowTest, DialogScreensOpenModallyFromTheMemberPage) {
    MainWindow window(services);
    window.setSession(administrator());
    window.runMemberCommand(QStringLiteral("button2"));
    ASSERT_EQ(window.memberTabs()->count(), 2);
    // Queues a close for each of the two dialog screens opened next.
    dialogs.close().close();
    window.runMemberCommand(QStringLiteral("button4"));
    EXPECT_EQ(window.memberTabs()->count(), 2);
    // The field extension closes every tab but the welcome tab first.
    window.runMemberCommand(QStringLiteral("button7"));
    EXPECT_EQ(window.memberTabs()->count(), 1);
    EXPECT_EQ(dialogs.opened(),
              (QStringList{"vd::LevelDialog 会员等级设置", "vd::FieldExtensionScreen 相关基本信息设置"}));
}

// Items that open a vendor address are offered only when the installation sets
// that address: an item that does nothing helps nobody.
TEST_F(MainWindowTest, VendorItemsAppearOnlyWithTheirAddresses) {
    // aboutToShow is emitted before reading visibility, because the same window is expected to
    // follow settings written after it was created; the items are brought up to date there.
    const auto offered = [](const MainWindow& window) {
        QStringList items;
        for (QAction* menu : window.menuBar()->actions()) {
            emit menu->menu()->aboutToShow();
            for (QAction* item : menu->menu()->actions())
                if (item->isVisible())
                    items << item->text();
        }
        return items;
    };
    // A new AboutWindow on each call, so it reads the installation settings as they are at that
    // moment; returns its links and button texts that contain `text`.
    const auto aboutOffers = [](const QString& text) {
        AboutWindow about;
        QStringList found;
        for (const QLabel* label : about.findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("href")))
                found << label->text();
        for (const QPushButton* button : about.findChildren<QPushButton*>())
            found << button->text();
        return found.filter(text);
    };
    const QStringList vendorItems{"访问开发商网站", "访问用户论坛", "意见反馈"};

    MainWindow window(services);
    window.setSession(administrator());
    for (const QString& item : vendorItems)
        EXPECT_FALSE(offered(window).contains(item)) << item.toStdString();
    EXPECT_TRUE(offered(window).contains("关于软件"));
    // Without addresses the about window shows no link and no web shop button.
    EXPECT_TRUE(aboutOffers("href").isEmpty());
    EXPECT_TRUE(aboutOffers("网店").isEmpty());

    settings::InstallationSettings::Values install = settings::InstallationSettings::read();
    install.website = QStringLiteral("https://vendor.example/");
    install.webshop = QStringLiteral("https://shop.vendor.example/");
    ASSERT_TRUE(settings::InstallationSettings::write(install).ok());
    EXPECT_TRUE(offered(window).contains("访问开发商网站"));
    EXPECT_FALSE(offered(window).contains("访问用户论坛"));
    EXPECT_FALSE(offered(window).contains("意见反馈"));
    EXPECT_EQ(aboutOffers("vendor.example/\"").size(), 1);
    EXPECT_EQ(aboutOffers("访问网店"), QStringList{"访问网店"});

    install.forum = QStringLiteral("https://forum.vendor.example/");
    install.feedbackmail = QStringLiteral("feedback@vendor.example");
    ASSERT_TRUE(settings::InstallationSettings::write(install).ok());
    for (const QString& item : vendorItems)
        EXPECT_TRUE(offered(window).contains(item)) << item.toStdString();
}

// The version shown is the build's project version, as the update check compares
// it and the package carries it.
TEST_F(MainWindowTest, WindowsShowTheBuildsVersion) {
    // The version comes from the build's project version macro, the same one the update check
    // compares against.
    const QString version = QStringLiteral(VIPDESK_PROJECT_VERSION);
    EXPECT_EQ(remote::programVersion(), QVersionNumber::fromString(version));
    MainWindow window(services);
    // The title ends with " V" and that version.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kelvora会员管理系统 V") + version);
    AboutWindow about;
    QStringList labels;
    for (const QLabel* label : about.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("版本 V") + version)) << labels.join('|').toStdString();
}

TEST_F(MainWindowTest, ConsumptionCommandsReplaceThePanelScreen) {
    MainWindow window(services);
    window.setSession(userWith({}));
    window.runConsumptionCommand(QStringLiteral("button1"));
    // QPointer turns null once the first screen is deleted, which shows that the second run
    // replaced the screen instead of reusing it.
    QPointer<QWidget> first = window.consumptionPanel()->screen();
    ASSERT_TRUE(first);
    window.runConsumptionCommand(QStringLiteral("button1"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(window.consumptionPanel()->screen(), nullptr);
    // An unknown consumption command does nothing and shows no message.
    window.runConsumptionCommand(QStringLiteral("nothing"));
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(MainWindowTest, TheCounterLinkOpensTheGiftCatalogueInItsPlace) {
    MainWindow window(services);
    window.setSession(userWith({}));
    window.runConsumptionCommand(QStringLiteral("button2"));
    QPointer<QWidget> counter = window.consumptionPanel()->screen();
    ASSERT_TRUE(counter);
    auto* link = counter->findChild<LinkLabel*>(QStringLiteral("giftSettings"));
    ASSERT_NE(link, nullptr);
    emit link->clicked();
    // The replacement must wait until the link's own click handler returns, so the counter is
    // still the panel's screen right after the emit.
    EXPECT_EQ(window.consumptionPanel()->screen(), counter.data()) << "not while its own click runs";
    QCoreApplication::processEvents();
    // Delivers the posted deferred deletes, which processEvents alone does not run here, so the
    // old counter is gone before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(counter.isNull());
    EXPECT_NE(window.consumptionPanel()->screen(), nullptr);
}

TEST_F(MainWindowTest, ClicksOnTheMenuPageDispatchByAnchorId) {
    MainWindow window(services);
    window.setSession(administrator());
    window.resize(1000, 700);
    window.show();
    window.loadMemberMenu();
    window.showPage(MainWindow::PageMembers);
    auto* lwb = window.findChild<QTextBrowser*>("lwb");
    ASSERT_NE(lwb, nullptr);
    QCoreApplication::processEvents();

    // Find where the "会员列表" link and the plain text "会员" are drawn.
    const auto pointOf = [lwb](const QString& text) {
        QTextCursor c = lwb->document()->find(text);
        c.setPosition(c.selectionStart() + 1);
        return lwb->cursorRect(c).center() + QPoint(3, 0);
    };
    QTest::mouseClick(lwb->viewport(), Qt::LeftButton, {}, pointOf(QStringLiteral("会员列表")));
    EXPECT_EQ(window.memberTabs()->count(), 2);
    EXPECT_EQ(window.memberTabs()->widget(1)->objectName(), "MyTabSheet_mylistmem");

    // The first "会员" is the page's plain heading text.
    QTest::mouseClick(lwb->viewport(), Qt::LeftButton, {}, pointOf(QStringLiteral("会员")));
    EXPECT_EQ(window.memberTabs()->count(), 2);
    EXPECT_EQ(lwb->contextMenuPolicy(), Qt::NoContextMenu);
}

// An empty program folder, as with a new --home: the shipped pages are shown
// from the installation (the build's bin folder), the menu pages are copied
// into the program folder for the shop to edit, and the member menu is built
// there.
class EmptyProgramFolderTest : public ShellTest {
protected:
    // The local file a named browser shows, or an empty string when no browser of that name
    // exists.
    QString sourceOf(const MainWindow& window, const char* browser) {
        auto* b = window.findChild<QTextBrowser*>(QLatin1String(browser));
        return b ? b->source().toLocalFile() : QString();
    }
};

TEST_F(EmptyProgramFolderTest, FindsItsPagesAndBuildsTheMenusInTheProgramFolder) {
    MainWindow window(services);
    window.setSession(administrator());
    window.loadMemberMenu();
    window.loadConsumptionMenu();
    EXPECT_EQ(prompter.texts(), QStringList());

    // The welcome page is read from the installation, while the menu pages are copied into the
    // program folder and left.htm is generated there.
    EXPECT_EQ(sourceOf(window, "wb1"), installedPath(QStringLiteral("wel.htm")));
    EXPECT_EQ(sourceOf(window, "lwb"), path(QStringLiteral("menu/left.htm")));
    EXPECT_EQ(sourceOf(window, "nb"), path(QStringLiteral("menu/myright.html")));
    for (const char* copied : {"menu/myleft.html", "menu/myright.html", "menu/menu.css"})
        EXPECT_TRUE(QFile::exists(path(QLatin1String(copied)))) << copied;
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("wel.htm")))) << "shipped pages stay in the installation";

    QFile left(path(QStringLiteral("menu/left.htm")));
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_TRUE(left.readAll().contains("id=\"button1\""));
}

TEST_F(EmptyProgramFolderTest, ReminderLibraryLoadsFromTheInstallation) {
    UnattendedPrompter unattended;
    // The guard closes the window the reminder library shows and records it as unexpected, which
    // is the only message expected.
    ModalWindowGuard guard(unattended); // closes the editor the library shows
    runRemindpad(prompter);
    EXPECT_EQ(prompter.texts(), QStringList());
    EXPECT_EQ(unattended.unexpected(), QStringList{"窗口「温馨提示」（已关闭）"});
}

} // namespace
} // namespace vd::test

namespace vd::test {
namespace {

// The field extension closes the member tabs first. A new-member form that
// holds typed input not yet saved is closed only after a Yes; on No nothing
// closes and the field extension does not open. A form left as it was
// opened, or saved, closes without a question.
TEST_P(ShellOnBothTest, FieldExtensionAsksBeforeClosingAFormWithUnsavedInput) {
    MainWindow window(services);
    window.setSession(administrator());
    window.resize(1366, 768);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTabWidget* tabs = window.memberTabs();
    // Opens a new-member tab from the member page and returns its form, or null when the tab count
    // is wrong, so each caller can assert on it.
    const auto newMemberForm = [&]() -> QWidget* {
        window.showPage(MainWindow::PageMembers);
        window.runMemberCommand(QStringLiteral("button1"));
        EXPECT_EQ(tabs->count(), 2);
        return tabs->count() == 2 ? tabs->widget(1)->findChild<MemberFormDialog*>() : nullptr;
    };
    const auto type = [](QWidget* form, const char* name, const QString& text) {
        auto* edit = form->findChild<QLineEdit*>(QLatin1String(name));
        ASSERT_NE(edit, nullptr) << name;
        QTest::keyClicks(edit, text);
    };
    // "系统设置", then "会员自定义字段设置" under the side bar's "高级功能".
    const auto openFieldExtension = [&] {
        window.showPage(MainWindow::PageSettings);
        for (QPushButton* header : window.findChildren<QPushButton*>(QStringLiteral("sideBarHeader")))
            if (header->text() == QStringLiteral("高级功能"))
                QTest::mouseClick(header, Qt::LeftButton);
        auto* button = window.findChild<QPushButton*>(QStringLiteral("mb1Fields"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const QString fieldExtension = QStringLiteral("vd::FieldExtensionScreen 相关基本信息设置");

    // Opened and left as it was: closed without a question.
    ASSERT_NE(newMemberForm(), nullptr);
    // Queues a close for the field extension dialog, which runs only after the tabs are closed.
    dialogs.close();
    openFieldExtension();
    EXPECT_EQ(prompter.texts(), QStringList());
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(dialogs.opened(), QStringList{fieldExtension});

    // A name typed: No keeps the tab and its input, Yes closes it.
    QWidget* form = newMemberForm();
    ASSERT_NE(form, nullptr);
    type(form, "Edit2", QStringLiteral("Zhang San"));
    prompter.no();
    openFieldExtension();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown().back().caption, QStringLiteral("关闭确认"));
    EXPECT_EQ(prompter.last(),
              QStringLiteral("已打开的模块中有尚未保存的内容，关闭后将会丢失，确定要关闭吗?"));
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->widget(1)->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(),
              QStringLiteral("Zhang San"));
    // Still one dialog opened: after the No the field extension was not opened.
    EXPECT_EQ(dialogs.opened().size(), 1);
    prompter.yes();
    dialogs.close();
    openFieldExtension();
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(dialogs.opened().size(), 2);

    // A member typed and saved: nothing is lost, nothing asked.
    form = newMemberForm();
    ASSERT_NE(form, nullptr);
    type(form, "Edit1", QStringLiteral("8001"));
    type(form, "Edit2", QStringLiteral("Li Si"));
    type(form, "Edit4", QStringLiteral("123"));
    // ToolButton2 saves the form; the member row then exists, so closing loses nothing.
    QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("ToolButton2")), Qt::LeftButton);
    EXPECT_EQ(prompter.last(), QStringLiteral("添加完毕"));
    EXPECT_EQ(count("member", "cardnum = '8001'"), 1);
    prompter.clear();
    dialogs.close();
    openFieldExtension();
    EXPECT_EQ(prompter.texts(), QStringList());
    EXPECT_EQ(tabs->count(), 1);
}

// A dialog service for walking the program: notes the class of every dialog
// that runs, walks the links inside it (a link of a dialog is a way too) and
// closes it.
class WalkingDialogs final : public DialogService {
public:
    // Records each dialog's class and clicks its links down to two nested dialogs. depth_ bounds
    // the recursion, because a link inside a dialog can open another dialog. Every dialog is then
    // rejected.
    int run(QDialog& dialog) override {
        opened << QString::fromLatin1(dialog.metaObject()->className());
        if (depth_ < 2) {
            ++depth_;
            clickLinks(dialog);
            --depth_;
        }
        return QDialog::Rejected;
    }
    // Clicks every link of a screen, as the operator does.
    static void clickLinks(QWidget& screen) {
        // The links are gathered into QPointers first, because a click can delete a link or its
        // screen; deleted and disabled links are skipped.
        QList<QPointer<LinkLabel>> links;
        for (LinkLabel* link : screen.findChildren<LinkLabel*>())
            links << link;
        for (const QPointer<LinkLabel>& link : links)
            if (link && link->isEnabled())
                QTest::mouseClick(link, Qt::LeftButton);
    }

    QStringList opened;

private:
    int depth_ = 0;
};

// Every way to a screen that needs a right asks the session: for each right a
// screen declares, a user who has every other right walks every way the
// program offers (each menu and tool bar item, each side-bar button, each
// command of both menu pages, the shell's openers for every registered screen,
// the registry itself, and every link inside each screen and dialog that
// opens) and never sees a screen that needs the missing right. With every
// right the same walk reaches each of them, so the walk does pass by them.
TEST_P(ShellOnBothTest, EveryWayToAGuardedScreenAsksForItsRight) {
    UnattendedPrompter unattended;
    ModalWindowGuard modalGuard(unattended);
    WalkingDialogs walking;
    AppServices walkServices = services;
    walkServices.prompter = &unattended;
    walkServices.dialogs = &walking;

    // The class each guarded screen is made of, and the right it needs.
    const Session everything{QStringLiteral("admin"), true, Rights::all()};
    std::map<QString, Right> guardedClass;
    std::set<Right> rights;
    // Builds each guarded screen with every right to learn its class. The placeholder check makes
    // sure a real screen was built, so its class can identify it later wherever it appears.
    for (int i = 0; i < int(ScreenId::Count); ++i) {
        const auto id = static_cast<ScreenId>(i);
        const Right right = screens.spec(id).right;
        if (right == kNoRight)
            continue;
        ScreenContext c{dm.get(), &unattended, &clock, &everything, &walking};
        const std::unique_ptr<QWidget> screen(screens.make(id, QStringLiteral("x"), nullptr, c));
        ASSERT_NE(screen, nullptr) << i;
        ASSERT_NE(screen->objectName(), QStringLiteral("placeholder")) << i;
        guardedClass[QString::fromLatin1(screen->metaObject()->className())] = right;
        rights.insert(right);
    }
    // At least eight distinct rights guard screens; each one gets its own walk below.
    ASSERT_GE(rights.size(), 8u);

    // Things the program starts that are no screen of its own.
    const QStringList notScreens{"访问开发商网站", "访问用户论坛", "意见反馈", "计算器",
                                 "使用帮助",       "升级检测",     "系统提醒"};
    // Walks every way with `session`; the classes of the guarded screens seen.
    const auto walk = [&](const Session& session) {
        std::set<QString> seen;
        MainWindow window(walkServices);
        window.setSession(session);
        window.resize(1366, 768);
        window.show();
        QList<QPointer<QWidget>> walked;
        // After each step: gathers guarded classes among the window's children and the dialogs
        // opened, then clicks the links of each new tab or panel screen once, using `walked`, and
        // gathers again.
        const auto look = [&] {
            QCoreApplication::processEvents();
            for (QWidget* w : window.findChildren<QWidget*>()) {
                const QString cls = QString::fromLatin1(w->metaObject()->className());
                if (guardedClass.count(cls))
                    seen.insert(cls);
            }
            for (const QString& cls : walking.opened)
                if (guardedClass.count(cls))
                    seen.insert(cls);
            walking.opened.clear();
            // The links of every screen that opened in a tab or a panel.
            QList<QWidget*> screensNow;
            // Starts at 1 to skip the welcome tab.
            for (int i = 1; i < window.memberTabs()->count(); ++i)
                screensNow << window.memberTabs()->widget(i);
            for (EmbedPanel* panel :
                 {window.consumptionPanel(), window.reportsPanel(), window.settingsPanel()})
                if (panel->screen())
                    screensNow << panel->screen();
            for (QWidget* screen : screensNow) {
                if (walked.contains(screen))
                    continue;
                walked << screen;
                WalkingDialogs::clickLinks(*screen);
                QCoreApplication::processEvents();
                for (const QString& cls : walking.opened)
                    if (guardedClass.count(cls))
                        seen.insert(cls);
                walking.opened.clear();
            }
        };
        QList<QAction*> actions = window.findChild<QToolBar*>(QStringLiteral("tb1"))->actions();
        for (QAction* menu : window.menuBar()->actions())
            actions << menu->menu()->actions();
        for (QAction* action : actions) {
            // Separators and submenu entries are skipped; their items are already in `actions`.
            if (action->isSeparator() || action->menu() || notScreens.contains(action->text()))
                continue;
            action->trigger();
            look();
        }
        for (SideBar* bar : {window.settingsBar(), window.reportsBar()})
            for (QPushButton* button : bar->findChildren<QPushButton*>()) {
                if (notScreens.contains(button->text()))
                    continue;
                button->click();
                look();
            }
        for (const MenuCommand& command : memberCommands()) {
            window.runMemberCommand(QString::fromLatin1(command.id));
            look();
        }
        for (const MenuCommand& command : consumptionCommands()) {
            window.runConsumptionCommand(QString::fromLatin1(command.id));
            look();
        }
        // Every ScreenId through the three openers, tab, settings panel and modal, so a screen
        // with no menu route is still tried.
        for (int i = 0; i < int(ScreenId::Count); ++i) {
            const auto id = static_cast<ScreenId>(i);
            window.openTab(id, QStringLiteral("x"), QStringLiteral("walk%1").arg(i));
            look();
            window.openPanel(window.settingsPanel(), id, QStringLiteral("x"));
            look();
            window.openModal(id, QStringLiteral("x"));
            look();
        }
        window.close();
        return seen;
    };

    std::set<QString> all;
    for (const auto& [cls, right] : guardedClass)
        all.insert(cls);
    // With every right the walk must reach every guarded class, which shows that an empty result
    // below comes from the missing right and not from a route never taken.
    EXPECT_EQ(walk(everything), all);
    for (const Right missing : rights) {
        // Every right but `missing`, and not an administrator.
        Session clerk{QStringLiteral("clerk"), false, Rights::all()};
        clerk.rights.d[std::size_t(missing - 1)] = 0;
        // The registry, which every opener goes through, makes none of them,
        // and neither for an opener without a session.
        for (int i = 0; i < int(ScreenId::Count); ++i) {
            const auto id = static_cast<ScreenId>(i);
            if (screens.spec(id).right != missing)
                continue;
            // The registry must refuse both the clerk and a null session. Each refusal adds
            // exactly one message to the unattended prompter, ending with kNoRightMessage.
            const Session* const openers[] = {&clerk, nullptr};
            for (const Session* who : openers) {
                const auto told = unattended.unexpected().size();
                ScreenContext c{dm.get(), &unattended, &clock, who, &walking};
                EXPECT_EQ(screens.make(id, QStringLiteral("x"), nullptr, c), nullptr) << i;
                ASSERT_EQ(unattended.unexpected().size(), told + 1) << i;
                EXPECT_TRUE(unattended.unexpected().last().endsWith(kNoRightMessage)) << i;
            }
        }
        // Guarded classes the walk reached although they need the missing right; the list must
        // stay empty.
        QStringList reached;
        for (const QString& cls : walk(clerk))
            if (guardedClass[cls] == missing)
                reached << cls;
        EXPECT_TRUE(reached.isEmpty())
            << "without d" << int(missing) << ": " << reached.join(u',').toStdString();
    }
}

// Runs every ShellOnBothTest case once per backend.
VD_ON_BOTH_BACKENDS(ShellOnBothTest);

} // namespace
} // namespace vd::test
