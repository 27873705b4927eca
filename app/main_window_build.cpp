// Construction of the main window's pages, toolbar, menu, side bars and status bar.
#include "ad_strip.h"
#include "data/settings.h"
#include "embed_panel.h"
#include "main_window.h"
#include "menu_page.h"
#include "module_host.h"
#include "remote_services.h"
#include "side_bar.h"
#include "ui/screen_registry.h"
#include "ui/wait_notice.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vd {
namespace {

// Every text view of the window starts from here; setOpenExternalLinks(true) lets page browsers
// hand web links to the system, while the two menu browsers have it switched off again by
// MenuClicks.
QTextBrowser* makeBrowser(const QString& name, QWidget* parent) {
    auto* browser = new QTextBrowser(parent);
    browser->setObjectName(name);
    browser->setOpenExternalLinks(true);
    browser->setFrameShape(QFrame::NoFrame);
    return browser;
}

// A page with a resizable left panel and a right side.
QSplitter* splitPage(QWidget* left, QWidget* right, int leftWidth) {
    // Only the right side has a stretch factor, so extra width goes to it alone; the sizes
    // {leftWidth, 1000} just set the starting proportion, and with collapsing off and a 160-pixel
    // minimum the left panel cannot be dragged away.
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({leftWidth, 1000});
    split->setChildrenCollapsible(false);
    left->setMinimumWidth(160);
    return split;
}

// A toolbar icon of our own: a glyph on a rounded tile, the same shape for all.
QIcon tileIcon(const QString& glyph, const QColor& color) {
    // Two pixmaps in one icon let Qt pick the sharper one for the display; at size 32 the corner
    // radius is 6.4 and the glyph 18 pixels (32*9/16), at 64 they are 12.8 and 36.
    QIcon icon;
    for (int size : {32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QLinearGradient g(0, 0, 0, size);
        g.setColorAt(0, color.lighter(125));
        g.setColorAt(1, color);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
        QFont f = QApplication::font();
        f.setPixelSize(size * 9 / 16);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

void MainWindow::buildPages() {
    // The order of the addWidget calls below fixes each page's index and must match the Page enum:
    // home 0, members 1, consumption 2, reports 3, an empty placeholder 4, settings 5.
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("pc1"));

    homeBrowser_ = makeBrowser(QStringLiteral("wb1"), pages_);
    pages_->addWidget(homeBrowser_);

    // Made without a parent: splitPage puts it into a splitter, which takes ownership.
    memberMenu_ = makeBrowser(QStringLiteral("lwb"), nullptr);
    memberTabs_ = new QTabWidget;
    memberTabs_->setObjectName(QStringLiteral("pcsub"));
    memberTabs_->setTabsClosable(true);
    memberTabs_->setDocumentMode(true);
    memberWelcome_ = makeBrowser(QStringLiteral("wt"), nullptr);
    memberTabs_->addTab(memberWelcome_, QStringLiteral("欢迎页"));
    pages_->addWidget(splitPage(memberMenu_, memberTabs_, 210));

    consumptionMenu_ = makeBrowser(QStringLiteral("nb"), nullptr);
    consumptionPanel_ = new EmbedPanel(QStringLiteral("Panel6"), QStringLiteral("ctweb"));
    pages_->addWidget(splitPage(consumptionMenu_, consumptionPanel_, 210));

    reportsBar_ = new SideBar(QStringLiteral("mb2"));
    reportsPanel_ = new EmbedPanel(QStringLiteral("Panel10"), QStringLiteral("bbweb"));
    pages_->addWidget(splitPage(reportsBar_, reportsPanel_, 190));

    // Index 4 has no enum value; this blank widget only keeps the settings page at index 5.
    pages_->addWidget(new QWidget);

    settingsBar_ = new SideBar(QStringLiteral("mb1"));
    settingsPanel_ = new EmbedPanel(QStringLiteral("Panel2"), QStringLiteral("iniwb"));
    pages_->addWidget(splitPage(settingsBar_, settingsPanel_, 190));

    setCentralWidget(pages_);

    // Each MenuClicks is parented to its browser and lives as long as it; its clicked signal
    // carries the anchor name, which the run*Command methods turn into a command.
    auto* memberClicks = new MenuClicks(memberMenu_);
    connect(memberClicks, &MenuClicks::clicked, this, &MainWindow::runMemberCommand);
    auto* consumptionClicks = new MenuClicks(consumptionMenu_);
    connect(consumptionClicks, &MenuClicks::clicked, this, &MainWindow::runConsumptionCommand);
}

void MainWindow::buildToolbar() {
    toolbar_ = addToolBar(QStringLiteral("工具栏"));
    toolbar_->setObjectName(QStringLiteral("tb1"));
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(32, 32));
    // The generic slot lets every button take its own lambda; the action is returned so a caller
    // can keep it, as drawerAction_ does.
    const auto add = [this](const QString& caption, const QIcon& icon, auto&& slot) {
        QAction* action = toolbar_->addAction(icon, caption);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("会员管理"), tileIcon(QStringLiteral("会"), QColor(0xe6, 0x7e, 0x22)), [this] {
        loadMemberMenu();
        showFile(memberWelcome_, QStringLiteral("wtwel.htm"));
        memberTabs_->setCurrentIndex(memberTabs_->currentIndex());
        showPage(PageMembers);
    });
    add(QStringLiteral("消费积分"), tileIcon(QStringLiteral("¥"), QColor(0x27, 0xae, 0x60)), [this] {
        loadConsumptionMenu();
        showFile(consumptionPanel_->browser(), QStringLiteral("ctwel.htm"));
        // Unlike the reports button, this one also calls clearPanel on its panel after loading the
        // welcome file.
        host_->clearPanel(consumptionPanel_);
        showPage(PageConsumption);
    });
    add(QStringLiteral("统计报表"), tileIcon(QStringLiteral("表"), QColor(0x29, 0x80, 0xb9)), [this] {
        showFile(reportsPanel_->browser(), QStringLiteral("bbwel.htm"));
        showPage(PageReports);
    });
    add(QStringLiteral("系统设置"), tileIcon(QStringLiteral("设"), QColor(0x7f, 0x8c, 0x8d)), [this] {
        showSettingsWelcome();
        showPage(PageSettings);
    });
    add(QStringLiteral("服务与支持"), tileIcon(QStringLiteral("服"), QColor(0x16, 0xa0, 0x85)), [this] {
        showFile(homeBrowser_, QStringLiteral("webdoc/index.html"));
        showPage(PageHome);
    });
    add(QStringLiteral("使用帮助"), tileIcon(QStringLiteral("?"), QColor(0x8e, 0x44, 0xad)),
        [this] { showHelp(); });
    // remote_ is used here without a null check, so it must be set before this button can be
    // clicked.
    add(QStringLiteral("升级检测"), tileIcon(QStringLiteral("↑"), QColor(0xc0, 0x39, 0x2b)),
        [this] { remote_->checkForUpdates(); });
    add(QStringLiteral("返回主页"), tileIcon(QStringLiteral("⌂"), QColor(0xd3, 0x54, 0x00)), [this] {
        showFile(homeBrowser_, QStringLiteral("wel.htm"));
        showPage(PageHome);
    });
    // The only toolbar action the window keeps, stored in drawerAction_ and named openDrawer so it
    // can be found later.
    drawerAction_ = add(QStringLiteral("开钱箱"), tileIcon(QStringLiteral("箱"), QColor(0xb7, 0x95, 0x0b)),
                        [this] { openCashDrawer(); });
    drawerAction_->setObjectName(QStringLiteral("openDrawer"));
    toolbar_->addSeparator();
    // Only the actions added so far get the 76-pixel minimum, giving every caption an equally wide
    // button; the spacer and strip added afterwards are left out.
    for (QAction* action : toolbar_->actions())
        if (QWidget* w = toolbar_->widgetForAction(action))
            w->setMinimumWidth(76);
    // The advertising strip at the right end, hidden until the notices have ended.
    auto* spacer = new QWidget(toolbar_);
    // The expanding spacer takes all free width and pushes the holder to the right end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(spacer);
    auto* holder = new QWidget(toolbar_);
    // The strip's size comes from this fixed 262 by 45 holder with no margins, not from the strip
    // itself.
    holder->setFixedSize(262, 45);
    auto* holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    adStrip_ = new AdStrip(holder);
    holderLayout->addWidget(adStrip_);
    toolbar_->addWidget(holder);
}

void MainWindow::buildMenu() {
    QMenuBar* bar = menuBar();
    QMenu* system = bar->addMenu(QStringLiteral("系统设置"));
    // These first three items are not passed to guard; only the later ones are registered to be
    // hidden by rights.
    system->addAction(QStringLiteral("用户基本信息"), this,
                      [this] { openModal(ScreenId::ShopInfo, QStringLiteral("用户基本信息")); });
    system->addAction(QStringLiteral("POS小票设置"), this,
                      [this] { openModal(ScreenId::ReceiptSettings, QStringLiteral("POS小票设置")); });
    system->addAction(QStringLiteral("系统用户维护"), this,
                      [this] { openModal(ScreenId::Users, QStringLiteral("系统用户维护")); });
    // guard takes the QAction that addAction returns and records it with its screen, so the item
    // can be hidden for a user without that screen's right.
    guard(system->addAction(QStringLiteral("数据备份＆恢复"), this,
                            [this] { openModal(ScreenId::Backup, QStringLiteral("数据备份＆恢复")); }),
          ScreenId::Backup);
    guard(system->addAction(QStringLiteral("数据检查"), this,
                            [this] { openModal(ScreenId::DataCheck, QStringLiteral("数据检查")); }),
          ScreenId::DataCheck);

    QMenu* advanced = bar->addMenu(QStringLiteral("高级设置"));
    guard(
        advanced->addAction(QStringLiteral("会员信息扩展"), this,
                            [this] { openModal(ScreenId::FieldExtension, QStringLiteral("会员信息扩展")); }),
        ScreenId::FieldExtension);

    QMenu* user = bar->addMenu(QStringLiteral("用户中心"));
    user->addAction(QStringLiteral("查看今日提醒"), this,
                    [this] { openModal(ScreenId::TodayReminders, QStringLiteral("今日提醒")); });
    // The three vendor items are kept in members because showVendorItems toggles their visibility;
    // the other items are not stored.
    siteAction_ = user->addAction(QStringLiteral("访问开发商网站"), this,
                                  [this] { openExternal(QStringLiteral("site")); });
    user->addAction(QStringLiteral("使用帮助"), this, [this] { showHelp(); });
    user->addAction(QStringLiteral("关于软件"), this, [this] { showAbout(); });
    forumAction_ = user->addAction(QStringLiteral("访问用户论坛"), this,
                                   [this] { openExternal(QStringLiteral("forum")); });

    QMenu* appendix = bar->addMenu(QStringLiteral("附录"));
    appendix->addAction(QStringLiteral("万年历"), this, [this] { showCalendar(); });
    appendix->addAction(QStringLiteral("计算器"), this,
                        [this] { openExternal(QStringLiteral("calculator")); });
    feedbackAction_ = appendix->addAction(QStringLiteral("意见反馈"), this,
                                          [this] { openExternal(QStringLiteral("feedback")); });

    // The installation may change its vendor addresses while the program runs.
    connect(user, &QMenu::aboutToShow, this, &MainWindow::showVendorItems);
    connect(appendix, &QMenu::aboutToShow, this, &MainWindow::showVendorItems);
    // Called once here too, so the items are already right before either menu is first opened.
    showVendorItems();
}

void MainWindow::showVendorItems() {
    // The settings are read anew on every call, so a changed address shows the next time a menu
    // opens; an empty address hides its item.
    const auto install = settings::InstallationSettings::read();
    siteAction_->setVisible(!install.website.isEmpty());
    forumAction_->setVisible(!install.forum.isEmpty());
    feedbackAction_->setVisible(!install.feedbackmail.isEmpty());
}

void MainWindow::buildSideBars() {
    // A button that opens a screen in the settings panel, or modally when the
    // screen is a dialog (some clear the panel first); hidden when the user
    // lacks the right the screen declares.
    const auto screenButton = [this](int header, const char* caption, const char* name, ScreenId id,
                                     bool clearPanel = false) {
        // The caption becomes a QString once and is captured by value, so the same text serves as
        // button label and as screen title.
        const QString text = QString::fromUtf8(caption);
        QPushButton* button = settingsBar_->addButton(header, text, QLatin1String(name));
        connect(button, &QPushButton::clicked, this, [this, text, id, clearPanel] {
            if (clearPanel)
                host_->clearPanel(settingsPanel_);
            // Whether the screen opens modally or in the panel is decided at click time from its
            // registry spec, not when the button is made.
            if (services_.screens->spec(id).kind == ScreenKind::Dialog)
                openModal(id, text);
            else
                openPanel(settingsPanel_, id, text);
        });
        guard(button, id);
    };
    const int basic = settingsBar_->addHeader(QStringLiteral("基本设置"));
    screenButton(basic, "礼品设置", "mb1Gifts", ScreenId::GiftList);
    screenButton(basic, "产品/服务项目管理", "mb1Products", ScreenId::ProductList);
    // The trailing true makes these two buttons clear the settings panel before opening their
    // screen.
    screenButton(basic, "管理员设置", "mb1Users", ScreenId::Users, true);
    screenButton(basic, "数据库清理", "mb1Clear", ScreenId::ClearData, true);
    screenButton(basic, "全局设置", "mb1Parameters", ScreenId::Parameters);
    // This button opens the reminder editor directly, not a screen, and is not passed to guard.
    connect(settingsBar_->addButton(basic, QStringLiteral("系统提醒"), QStringLiteral("mb1Reminders")),
            &QPushButton::clicked, this, [this] { showReminderEditor(); });
    const int more = settingsBar_->addHeader(QStringLiteral("高级功能"));
    screenButton(more, "会员自定义字段设置", "mb1Fields", ScreenId::FieldExtension);
    settingsBar_->open(basic);

    const int reports = reportsBar_->addHeader(QStringLiteral("报表中心"));
    connect(reportsBar_->addButton(reports, QStringLiteral("主页"), QStringLiteral("mb2Home")),
            &QPushButton::clicked, this, [this] { host_->clearPanel(reportsPanel_); });
    // The report buttons are not passed to guard; each simply opens its screen in the reports
    // panel.
    const std::pair<const char*, ScreenId> items[] = {
        {"会员统计", ScreenId::MemberStats},      {"冲值统计", ScreenId::RechargeStats},
        {"消费统计", ScreenId::ConsumptionStats}, {"礼品兑换", ScreenId::RedemptionStats},
        {"综合统计", ScreenId::Summary},          {"收银对账", ScreenId::Till},
    };
    int n = 0;
    for (const auto& [caption, id] : items) {
        const QString text = QString::fromUtf8(caption);
        // The pre-increment numbers the object names from one, mb2Item1 to mb2Item6.
        connect(reportsBar_->addButton(reports, text, QStringLiteral("mb2Item%1").arg(++n)),
                &QPushButton::clicked, this, [this, text, id = id] { openPanel(reportsPanel_, id, text); });
    }
    reportsBar_->open(reports);
}

void MainWindow::buildStatusBar() {
    QStatusBar* stb1 = statusBar();
    stb1->setObjectName(QStringLiteral("stb1"));
    // Labels are added left to right in call order; only the one with stretch set, the notice at
    // the end, takes the width left over.
    const auto panel = [stb1](const QString& text, int width, bool stretch = false) {
        auto* label = new QLabel(text, stb1);
        label->setMinimumWidth(width);
        stb1->addWidget(label, stretch ? 1 : 0);
        return label;
    };
    panel(QStringLiteral("当前用户："), 80);
    userLabel_ = panel(QString(), 200);
    userLabel_->setObjectName(QStringLiteral("stbUser"));
    panel(QStringLiteral("Status:"), 50);
    kindLabel_ = panel(QString(), 150);
    kindLabel_->setObjectName(QStringLiteral("stbKind"));
    // The date of the last good backup, red when it is old or the last one failed.
    backupLabel_ = panel(QString(), 150);
    backupLabel_->setObjectName(QStringLiteral("stbBackup"));
    // An empty credit in the installation settings falls back to the built-in text.
    const QString credit = settings::InstallationSettings::read().credit;
    QLabel* notice =
        panel(credit.isEmpty() ? QStringLiteral("Kelvora 会员管理 · 为小店而做") : credit, 50, true);
    notice->setObjectName(QStringLiteral("stbNotice"));
    // While a statement waits (for another counter's lock, for the server to
    // be reached again) its text stands in place of the credit.
    waitNotice_ = std::make_unique<LabelWaitNotice>(*notice);
    // The notice is owned by the window through waitNotice_ and only a raw pointer is handed on;
    // when services_.dm is null no observer is registered.
    if (services_.dm)
        services_.dm->setLockWaitObserver(waitNotice_.get());
}

} // namespace vd
