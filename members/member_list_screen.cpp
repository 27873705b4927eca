#include "members/member_list_screen.h"

#include "data/data_module.h"
#include "members/column_dialog.h"
#include "members/member_delete.h"
#include "members/member_search.h"
#include "members/report_title.h"
#include "members/report_title_dialog.h"
#include "reports/grid_report.h"
#include "reports/preview_sink.h"
#include "reports/spreadsheet_export.h"
#include "ui/action_guard.h"
#include "ui/column_fit.h"
#include "ui/page_navigator.h"
#include "ui/widgets.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vd {

namespace {

// Columns fit their header and cells within these bounds.
constexpr int kNarrowestColumn = 60;
constexpr int kWidestColumn = 300;
// The printed list fits the page with at most 8 columns, "序号" included.
constexpr int kMostPrintedColumns = 8;

} // namespace

MemberListScreen::MemberListScreen(Database& dm, Prompter& prompter, const Clock& /*clock*/,
                                   MemberListRights rights, MemberFormOpener openMember, QWidget* parent)
    : QWidget(parent), dm_(dm), prompter_(prompter), openMember_(std::move(openMember)),
      canChange_(rights.change), canDelete_(rights.remove), enchg_(rights.change && rights.remove),
      list_(std::make_unique<PagedList>(dm)), preview_(std::make_unique<PreviewSink>(this, prompter)),
      sink_(preview_.get()) {
    setWindowTitle(QStringLiteral("会员列表"));
    columnDialog_ = [this](QWidget* owner) {
        MemberColumnDialog dialog(dm_, prompter_, 1, owner);
        if (dialog.readenfield())
            dialog.exec();
    };
    titleDialog_ = [this](QWidget* owner) {
        ReportTitleDialog dialog(prompter_, owner);
        dialog.readini();
        dialog.exec();
    };
    buildLayout();
    tb1_->setVisible(canChange_);
    toolButton2_->setVisible(canDelete_);
}

MemberListScreen::~MemberListScreen() = default;

void MemberListScreen::buildLayout() {
    auto* toolbar = new QWidget(this);
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    tb1_ = toolButton(QStringLiteral("tb1"), QStringLiteral("修改资料"), toolbar);
    toolButton2_ = toolButton(QStringLiteral("ToolButton2"), QStringLiteral("删除会员"), toolbar);
    auto* export1 = toolButton(QStringLiteral("ToolButton1"), QStringLiteral("导出EXCEL"), toolbar);
    auto* print = toolButton(QStringLiteral("ToolButton4"), QStringLiteral("打印"), toolbar);
    auto* columns = toolButton(QStringLiteral("ToolButton5"), QStringLiteral("显示字段设置"), toolbar);
    auto* all = toolButton(QStringLiteral("ToolButton6"), QStringLiteral("列出所有会员"), toolbar);
    auto* title = toolButton(QStringLiteral("ToolButton7"), QStringLiteral("报表标题设置"), toolbar);
    for (QToolButton* b : {tb1_, toolButton2_, export1, print, columns, all, title})
        tools->addWidget(b);
    tools->addStretch();

    // Left: the tree and the search.
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* treeGroup = new QGroupBox(QStringLiteral("分类查看"), left);
    rt1_ = new QTreeWidget(treeGroup);
    rt1_->setObjectName(QStringLiteral("rt1"));
    rt1_->setColumnCount(2);
    rt1_->setHeaderHidden(true);
    rt1_->header()->setStretchLastSection(false);
    rt1_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    rt1_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    (new QVBoxLayout(treeGroup))->addWidget(rt1_);

    auto* searchGroup = new QGroupBox(QStringLiteral("搜索"), left);
    auto* searchLayout = new QVBoxLayout(searchGroup);
    searchLayout->addWidget(new QLabel(QStringLiteral("请选择搜索方式："), searchGroup));
    comboBox1_ = new QComboBox(searchGroup);
    comboBox1_->setObjectName(QStringLiteral("ComboBox1"));
    comboBox1_->addItems({QStringLiteral("姓名"), QStringLiteral("会员卡号"), QStringLiteral("手机号")});
    searchLayout->addWidget(comboBox1_);
    searchLayout->addWidget(new QLabel(QStringLiteral("请输入要搜索的内容："), searchGroup));
    edit1_ = new QLineEdit(searchGroup);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    searchLayout->addWidget(edit1_);
    auto* search = new QPushButton(QStringLiteral("搜索"), searchGroup);
    search->setObjectName(QStringLiteral("Button1"));
    searchLayout->addWidget(search);
    leftLayout->addWidget(treeGroup, 1);
    leftLayout->addWidget(searchGroup);

    // Middle: the grid.
    ag1_ = new QTableWidget(this);
    ag1_->setObjectName(QStringLiteral("ag1"));
    ag1_->setToolTip(QStringLiteral("双击即可查看详细资料"));
    ag1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ag1_->setSelectionMode(QAbstractItemView::SingleSelection);
    ag1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ag1_->verticalHeader()->hide();

    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(ag1_);
    splitter->setStretchFactor(1, 1);

    // Bottom: "显示全部结果" and the paging panel.
    checkBox1_ = new QCheckBox(QStringLiteral("显示全部结果"), this);
    checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
    pnl_ = new PageNavigator(*list_, *ag1_, prompter_, this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(checkBox1_);
    bottom->addWidget(pnl_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    connect(rt1_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { rt1Click(item); });
    connect(ag1_, &QTableWidget::cellDoubleClicked, this, [this](int row) { ag1DblClickCell(row); });
    connect(search, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &MemberListScreen::Button1Click));
    connect(edit1_, &QLineEdit::returnPressed, this,
            actionSlot(prompter_, this, &MemberListScreen::Button1Click));
    connect(checkBox1_, &QCheckBox::toggled, this, [this](bool whole) { pnl_->setVisible(!whole); });
    connect(pnl_, &PageNavigator::pageShown, this,
            [this] { fitColumnsToContents(*ag1_, kNarrowestColumn, kWidestColumn); });
    connect(tb1_, &QToolButton::clicked, this, actionSlot(prompter_, this, &MemberListScreen::tb1Click));
    connect(toolButton2_, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberListScreen::ToolButton2Click));
    connect(export1, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberListScreen::ToolButton1Click));
    connect(print, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberListScreen::ToolButton4Click));
    connect(columns, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberListScreen::ToolButton5Click));
    connect(all, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberListScreen::ToolButton6Click));
    connect(title, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberListScreen::ToolButton7Click));
}

void MemberListScreen::myini() {
    shown_ = {};
    pnl_->reset();
    runAction(prompter_, [this] {
        readtabhead();
        loadtree();
    });
    checkBox1_->setChecked(false);
    pnl_->show();
    edit1_->clear();
}

void MemberListScreen::readtabhead() {
    columns_ = readListColumns(dm_, settings::DisplayedColumns::List::Members, QStringLiteral("member"));
    ag1_->clear();
    ag1_->setColumnCount(int(columns_.size()) + 1);
    QStringList headers{QStringLiteral("序号")};
    for (const DescribedColumn& column : columns_)
        headers << column.caption;
    ag1_->setHorizontalHeaderLabels(headers);
    fitColumnsToContents(*ag1_, kNarrowestColumn, kWidestColumn);
}

void MemberListScreen::loadtree() {
    const std::vector<member_search::Node> levels = member_search::levelNodes(dm_);
    const std::vector<member_search::Node> statuses = member_search::statusNodes(dm_);
    rt1_->clear();
    const auto addNode = [this](const QString& text, const std::vector<member_search::Node>& children) {
        auto* node = new QTreeWidgetItem(rt1_, {text});
        for (const member_search::Node& child : children) {
            auto* item = new QTreeWidgetItem(node, {child.text, QString::number(child.count)});
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
        node->setExpanded(true);
        return node;
    };
    levelsNode_ = addNode(QStringLiteral("按会员等级查看"), levels);
    statusNode_ = addNode(QStringLiteral("按会员状态查看"), statuses);
}

void MemberListScreen::listallmem() {
    showSelection(member_search::everyone(columnNames(columns_)), false);
    pnl_->hide();
}

void MemberListScreen::showSelection(const PageSelection& selection, bool paged, int nowse,
                                     const QString& nowkey) {
    if (paged)
        pnl_->start(selection, nowse, nowkey);
    else
        pnl_->listUnpaged(selection);
    shown_ = {true, paged, selection, nowse, nowkey};
}

void MemberListScreen::rt1Click(QTreeWidgetItem* item) {
    if (!item || !item->parent())
        return;
    const QString key = item->text(0);
    const bool paged = !checkBox1_->isChecked();
    const QStringList names = columnNames(columns_);
    runAction(prompter_, [&] {
        if (item->parent() == levelsNode_) {
            showSelection(member_search::byLevel(key, names), paged, member_search::kByLevel, key);
        } else if (const auto statu = member_search::statusOf(key)) {
            showSelection(member_search::byStatus(*statu, names), paged, member_search::kByStatus, key);
        }
    });
    if (paged)
        pnl_->show();
}

void MemberListScreen::Button1Click() {
    if (const auto refusal = member_search::refusal(edit1_->text())) {
        prompter_.info(*refusal);
        edit1_->setFocus();
        return;
    }
    const auto field = static_cast<member_search::Field>(std::max(comboBox1_->currentIndex(), 0));
    runAction(prompter_, [&] {
        showSelection(member_search::search(field, edit1_->text(), columnNames(columns_)), false);
    });
    pnl_->hide();
}

void MemberListScreen::ToolButton6Click() {
    runAction(prompter_, [this] { listallmem(); });
}

QString MemberListScreen::cardAt(int row) const {
    const QTableWidgetItem* item = row >= 0 ? ag1_->item(row, 1) : nullptr;
    return item ? trimmed(item->text()) : QString();
}

void MemberListScreen::openMember(const QString& cardnum, int whatdo) {
    if (cardnum.isEmpty() || !openMember_)
        return;
    runAction(prompter_, [&] { openMember_(cardnum, whatdo); });
}

void MemberListScreen::ag1DblClickCell(int row) {
    openMember(cardAt(row), enchg_ ? 2 : 4);
}

void MemberListScreen::tb1Click() {
    if (canChange_)
        openMember(cardAt(ag1_->currentRow()), 2);
}

void MemberListScreen::ToolButton2Click() {
    if (!canDelete_)
        return;
    const QString card = cardAt(ag1_->currentRow());
    if (card.isEmpty()) {
        prompter_.info(QStringLiteral("没有选定任何会员"));
        return;
    }
    if (!prompter_.confirm(QStringLiteral("删除确认"),
                           QStringLiteral("确定要删除该会员的所有资料和交易记录吗?")))
        return;
    runAction(prompter_, [&] {
        deleteMember(dm_, card);
        loadtree();
        if (shown_.any)
            showSelection(shown_.selection, shown_.paged, shown_.nowse, shown_.nowkey);
    });
}

void MemberListScreen::ToolButton1Click() {
    exportGrid(*ag1_, prompter_);
}

void MemberListScreen::ToolButton4Click() {
    if (ag1_->columnCount() > kMostPrintedColumns) {
        prompter_.info(QStringLiteral("您当前显示的字段数太多，无法打印，最多只能打印8列，"
                                      "请点显示字段设置减少一些显示字段吧或选择导出EXCEL"));
        return;
    }
    runAction(prompter_, [this] { sink_->show(GridReport(report_title::gettitle(), readGrid(*ag1_))); });
}

void MemberListScreen::ToolButton5Click() {
    if (columnDialog_)
        columnDialog_(this);
    shown_ = {};
    pnl_->reset();
    runAction(prompter_, [this] { readtabhead(); });
}

void MemberListScreen::ToolButton7Click() {
    if (titleDialog_)
        titleDialog_(this);
}

} // namespace vd
