// Construction of the main window's pages, toolbar, menu, side bars and status bar.
#include "data/settings.h"
#include "embed_panel.h"
#include "main_window.h"
#include "menu_page.h"
#include "module_host.h"
#include "side_bar.h"

#include <QApplication>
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

QTextBrowser* makeBrowser(const QString& name, QWidget* parent) {
    auto* browser = new QTextBrowser(parent);
    browser->setObjectName(name);
    browser->setOpenExternalLinks(true);
    browser->setFrameShape(QFrame::NoFrame);
    return browser;
}

// A page with a resizable left panel and a right side.
QSplitter* splitPage(QWidget* left, QWidget* right, int leftWidth) {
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
    pc1_ = new QStackedWidget(this);
    pc1_->setObjectName(QStringLiteral("pc1"));

    wb1_ = makeBrowser(QStringLiteral("wb1"), pc1_);
    pc1_->addWidget(wb1_);

    lwb_ = makeBrowser(QStringLiteral("lwb"), nullptr);
    pcsub_ = new QTabWidget;
    pcsub_->setObjectName(QStringLiteral("pcsub"));
    pcsub_->setTabsClosable(true);
    pcsub_->setDocumentMode(true);
    wt_ = makeBrowser(QStringLiteral("wt"), nullptr);
    pcsub_->addTab(wt_, QStringLiteral("欢迎页"));
    pc1_->addWidget(splitPage(lwb_, pcsub_, 210));

    nb_ = makeBrowser(QStringLiteral("nb"), nullptr);
    panel6_ = new EmbedPanel(QStringLiteral("Panel6"), QStringLiteral("ctweb"));
    pc1_->addWidget(splitPage(nb_, panel6_, 210));

    mb2_ = new SideBar(QStringLiteral("mb2"));
    panel10_ = new EmbedPanel(QStringLiteral("Panel10"), QStringLiteral("bbweb"));
    pc1_->addWidget(splitPage(mb2_, panel10_, 190));

    pc1_->addWidget(new QWidget);

    mb1_ = new SideBar(QStringLiteral("mb1"));
    panel2_ = new EmbedPanel(QStringLiteral("Panel2"), QStringLiteral("iniwb"));
    pc1_->addWidget(splitPage(mb1_, panel2_, 190));

    setCentralWidget(pc1_);

    auto* memberClicks = new MenuClicks(lwb_);
    connect(memberClicks, &MenuClicks::clicked, this, &MainWindow::dosub1);
    auto* consumptionClicks = new MenuClicks(nb_);
    connect(consumptionClicks, &MenuClicks::clicked, this, &MainWindow::dosub2);
}

void MainWindow::buildToolbar() {
    tb1_ = addToolBar(QStringLiteral("工具栏"));
    tb1_->setObjectName(QStringLiteral("tb1"));
    tb1_->setMovable(false);
    tb1_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tb1_->setIconSize(QSize(32, 32));
    const auto add = [this](const QString& caption, const QIcon& icon, auto&& slot) {
        QAction* action = tb1_->addAction(icon, caption);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("会员管理"), tileIcon(QStringLiteral("会"), QColor(0xe6, 0x7e, 0x22)), [this] {
        loadleft();
        showFile(wt_, QStringLiteral("wtwel.htm"));
        pcsub_->setCurrentIndex(pcsub_->currentIndex());
        showPage(PageMembers);
    });
    add(QStringLiteral("消费积分"), tileIcon(QStringLiteral("¥"), QColor(0x27, 0xae, 0x60)), [this] {
        loadright();
        showFile(panel6_->browser(), QStringLiteral("ctwel.htm"));
        host_->PanelShowClear(panel6_);
        showPage(PageConsumption);
    });
    add(QStringLiteral("统计报表"), tileIcon(QStringLiteral("表"), QColor(0x29, 0x80, 0xb9)), [this] {
        showFile(panel10_->browser(), QStringLiteral("bbwel.htm"));
        showPage(PageReports);
    });
    add(QStringLiteral("系统设置"), tileIcon(QStringLiteral("设"), QColor(0x7f, 0x8c, 0x8d)), [this] {
        showFile(panel2_->browser(), QStringLiteral("setwel.htm"));
        showPage(PageSettings);
    });
    add(QStringLiteral("服务与支持"), tileIcon(QStringLiteral("服"), QColor(0x16, 0xa0, 0x85)), [this] {
        showFile(wb1_, QStringLiteral("webdoc/index.html"));
        showPage(PageHome);
    });
    add(QStringLiteral("使用帮助"), tileIcon(QStringLiteral("?"), QColor(0x8e, 0x44, 0xad)),
        [this] { showHelp(); });
    add(QStringLiteral("升级检测"), tileIcon(QStringLiteral("↑"), QColor(0xc0, 0x39, 0x2b)),
        [this] { openModal(ScreenId::UpdateCheck, QStringLiteral("升级检测")); });
    add(QStringLiteral("返回主页"), tileIcon(QStringLiteral("⌂"), QColor(0xd3, 0x54, 0x00)), [this] {
        showFile(wb1_, QStringLiteral("wel.htm"));
        showPage(PageHome);
    });
    tb1_->addSeparator();
    for (QAction* action : tb1_->actions())
        if (QWidget* w = tb1_->widgetForAction(action))
            w->setMinimumWidth(76);
}

void MainWindow::buildMenu() {
    QMenuBar* bar = menuBar();
    QMenu* system = bar->addMenu(QStringLiteral("系统设置"));
    system->addAction(QStringLiteral("用户基本信息"), this,
                      [this] { openModal(ScreenId::ShopInfo, QStringLiteral("用户基本信息")); });
    system->addAction(QStringLiteral("POS小票设置"), this,
                      [this] { openModal(ScreenId::ReceiptSettings, QStringLiteral("POS小票设置")); });
    system->addAction(QStringLiteral("系统用户维护"), this,
                      [this] { openModal(ScreenId::Users, QStringLiteral("系统用户维护")); });
    backupAction_ = system->addAction(QStringLiteral("数据备份＆恢复"), this, [this] {
        openModal(ScreenId::Backup, QStringLiteral("数据备份＆恢复"));
    });

    QMenu* advanced = bar->addMenu(QStringLiteral("高级设置"));
    fieldsAction_ = advanced->addAction(QStringLiteral("会员信息扩展"), this, [this] {
        openModal(ScreenId::FieldExtension, QStringLiteral("会员信息扩展"));
    });

    QMenu* user = bar->addMenu(QStringLiteral("用户中心"));
    user->addAction(QStringLiteral("查看今日提醒"), this,
                    [this] { openModal(ScreenId::TodayReminders, QStringLiteral("今日提醒")); });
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
    showVendorItems();
}

void MainWindow::showVendorItems() {
    const auto install = settings::InstallationSettings::read();
    siteAction_->setVisible(!install.website.isEmpty());
    forumAction_->setVisible(!install.forum.isEmpty());
    feedbackAction_->setVisible(!install.feedbackmail.isEmpty());
}

void MainWindow::buildSideBars() {
    const int basic = mb1_->addHeader(QStringLiteral("基本设置"));
    connect(mb1_->addButton(basic, QStringLiteral("礼品设置"), QStringLiteral("mb1Gifts")),
            &QPushButton::clicked, this,
            [this] { openPanel(panel2_, ScreenId::GiftList, QStringLiteral("礼品设置")); });
    connect(mb1_->addButton(basic, QStringLiteral("产品/服务项目管理"), QStringLiteral("mb1Products")),
            &QPushButton::clicked, this,
            [this] { openPanel(panel2_, ScreenId::ProductList, QStringLiteral("产品/服务项目管理")); });
    connect(mb1_->addButton(basic, QStringLiteral("管理员设置"), QStringLiteral("mb1Users")),
            &QPushButton::clicked, this, [this] {
                host_->PanelShowClear(panel2_);
                openModal(ScreenId::Users, QStringLiteral("管理员设置"));
            });
    connect(mb1_->addButton(basic, QStringLiteral("数据库清理"), QStringLiteral("mb1Clear")),
            &QPushButton::clicked, this, [this] {
                host_->PanelShowClear(panel2_);
                openModal(ScreenId::ClearData, QStringLiteral("数据库清理"));
            });
    connect(mb1_->addButton(basic, QStringLiteral("全局设置"), QStringLiteral("mb1Parameters")),
            &QPushButton::clicked, this,
            [this] { openPanel(panel2_, ScreenId::Parameters, QStringLiteral("全局设置")); });
    connect(mb1_->addButton(basic, QStringLiteral("系统提醒"), QStringLiteral("mb1Reminders")),
            &QPushButton::clicked, this, [this] { showReminderEditor(); });
    const int more = mb1_->addHeader(QStringLiteral("高级功能"));
    connect(mb1_->addButton(more, QStringLiteral("会员自定义字段设置"), QStringLiteral("mb1Fields")),
            &QPushButton::clicked, this,
            [this] { openModal(ScreenId::FieldExtension, QStringLiteral("会员自定义字段设置")); });
    mb1_->open(basic);

    const int reports = mb2_->addHeader(QStringLiteral("报表中心"));
    connect(mb2_->addButton(reports, QStringLiteral("主页"), QStringLiteral("mb2Home")),
            &QPushButton::clicked, this, [this] { host_->PanelShowClear(panel10_); });
    const std::pair<const char*, ScreenId> items[] = {
        {"会员统计", ScreenId::MemberStats},      {"冲值统计", ScreenId::RechargeStats},
        {"消费统计", ScreenId::ConsumptionStats}, {"礼品兑换", ScreenId::RedemptionStats},
        {"综合统计", ScreenId::Summary},
    };
    int n = 0;
    for (const auto& [caption, id] : items) {
        const QString text = QString::fromUtf8(caption);
        connect(mb2_->addButton(reports, text, QStringLiteral("mb2Item%1").arg(++n)), &QPushButton::clicked,
                this, [this, text, id = id] { openPanel(panel10_, id, text); });
    }
    mb2_->open(reports);
}

void MainWindow::buildStatusBar() {
    QStatusBar* stb1 = statusBar();
    stb1->setObjectName(QStringLiteral("stb1"));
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
    const QString credit = settings::InstallationSettings::read().credit;
    panel(credit.isEmpty() ? QStringLiteral("Kelvora 会员管理 · 为小店而做") : credit, 50, true);
}

} // namespace vd
