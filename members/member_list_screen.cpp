/*
 * Shows members in a paged grid held by a ListPanel, chosen by a level or status in the tree, by a
 * search or as everyone, and opens, deletes, prints and exports them. The constructor reads the
 * change and delete rights from the session and builds the layout, and prepare then resets the
 * grid, reads the displayed columns and fills the tree. columns_ is the shared state: readColumns
 * sets it, and every listing passes columnNames(columns_) to member_search, so the grid header and
 * the fetched columns come from the same list, after a leading "序号" column.
 */
#include "members/member_list_screen.h"

#include "data/data_module.h"
#include "members/column_dialog.h"
#include "members/member_delete.h"
#include "members/member_form.h"
#include "members/member_search.h"
#include "members/report_title.h"
#include "members/report_title_dialog.h"
#include "reports/list_output.h"
#include "reports/preview_sink.h"
#include "ui/action_guard.h"
#include "ui/dialog_service.h"
#include "ui/list_model.h"
#include "ui/list_panel.h"
#include "ui/session.h"
#include "ui/widgets.h"
#include "util/prompter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vd {

namespace {

// Columns fit their header and cells within these bounds.
constexpr int kNarrowestColumn = 60;
// Passed to the ListPanel options as the narrowest and widest column width.
constexpr int kWidestColumn = 300;
// The printed list fits the page with at most 8 columns, "序号" included.
constexpr int kMostPrintedColumns = 8;
// Form modes the list opens members in.
constexpr int kChange = 2;
// Mode numbers handed to MemberFormDialog::openFor: 2 opens for changing, 4 opens view only.
constexpr int kViewOnly = 4;

} // namespace

// opensForChange_ needs both rights, so with only the change right a double click still opens view
// only, while the change button opens the member for changing. preview_ is declared before
// output_, so it exists when output_ takes *preview_.
MemberListScreen::MemberListScreen(Database& dm, Prompter& prompter, const Clock& clock,
                                   DialogService& dialogs, const Session* session, QWidget* parent)
    : QWidget(parent), dm_(dm), prompter_(prompter), clock_(clock), dialogs_(dialogs), session_(session),
      canChange_(Session::allows(session, kRightEditMember)),
      canDelete_(Session::allows(session, kRightDeleteMember)), opensForChange_(canChange_ && canDelete_),
      preview_(std::make_unique<PreviewSink>(this, prompter)),
      output_(std::make_unique<ReportListOutput>(prompter, *preview_)) {
    setWindowTitle(QStringLiteral("会员列表"));
    buildLayout();
    // The buttons are created in buildLayout, so it must run before their visibility is set.
    changeButton_->setVisible(canChange_);
    deleteButton_->setVisible(canDelete_);
}

// Defaulted here rather than in the header, so the unique_ptr members of forward-declared types
// are destroyed where those types are complete.
MemberListScreen::~MemberListScreen() = default;

const PagedList& MemberListScreen::pages() const {
    return list_->pages();
}

// Redirects printed lists to sink; preview_ stays owned by the screen.
void MemberListScreen::setReportSink(ReportSink& sink) {
    output_->setSink(sink);
}

void MemberListScreen::buildLayout() {
    auto* toolbar = new QWidget(this);
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    changeButton_ = toolButton(QStringLiteral("tb1"), QStringLiteral("修改资料"), toolbar);
    deleteButton_ = toolButton(QStringLiteral("ToolButton2"), QStringLiteral("删除会员"), toolbar);
    auto* exportButton = toolButton(QStringLiteral("ToolButton1"), QStringLiteral("导出EXCEL"), toolbar);
    auto* printButton = toolButton(QStringLiteral("ToolButton4"), QStringLiteral("打印"), toolbar);
    auto* columnsButton = toolButton(QStringLiteral("ToolButton5"), QStringLiteral("显示字段设置"), toolbar);
    auto* allButton = toolButton(QStringLiteral("ToolButton6"), QStringLiteral("列出所有会员"), toolbar);
    auto* titleButton = toolButton(QStringLiteral("ToolButton7"), QStringLiteral("报表标题设置"), toolbar);
    for (QToolButton* b :
         {changeButton_, deleteButton_, exportButton, printButton, columnsButton, allButton, titleButton})
        tools->addWidget(b);
    tools->addStretch();

    // Left: the tree and the search.
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* treeGroup = new QGroupBox(QStringLiteral("分类查看"), left);
    tree_ = new QTreeWidget(treeGroup);
    tree_->setObjectName(QStringLiteral("rt1"));
    tree_->setColumnCount(2);
    tree_->setHeaderHidden(true);
    // The name column stretches and the count column sizes to its numbers, so counts stay whole
    // and right-aligned.
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    (new QVBoxLayout(treeGroup))->addWidget(tree_);

    auto* searchGroup = new QGroupBox(QStringLiteral("搜索"), left);
    auto* searchLayout = new QVBoxLayout(searchGroup);
    searchLayout->addWidget(new QLabel(QStringLiteral("请选择搜索方式："), searchGroup));
    searchField_ = new QComboBox(searchGroup);
    searchField_->setObjectName(QStringLiteral("ComboBox1"));
    searchField_->addItems({QStringLiteral("姓名"), QStringLiteral("会员卡号"), QStringLiteral("手机号")});
    searchLayout->addWidget(searchField_);
    searchLayout->addWidget(new QLabel(QStringLiteral("请输入要搜索的内容："), searchGroup));
    searchText_ = new QLineEdit(searchGroup);
    searchText_->setObjectName(QStringLiteral("Edit1"));
    searchLayout->addWidget(searchText_);
    auto* searchButton = new QPushButton(QStringLiteral("搜索"), searchGroup);
    searchButton->setObjectName(QStringLiteral("Button1"));
    searchLayout->addWidget(searchButton);
    // The tree takes all spare height, and the search group keeps its natural size.
    leftLayout->addWidget(treeGroup, 1);
    leftLayout->addWidget(searchGroup);

    // Middle: the grid, with "显示全部结果" and the paging panel under it.
    ListPanel::Options options;
    options.showAllName = QStringLiteral("CheckBox1");
    options.hint = QStringLiteral("双击即可查看详细资料");
    options.narrowestColumn = kNarrowestColumn;
    options.widestColumn = kWidestColumn;
    list_ = new ListPanel(dm_, prompter_, *output_, options, this);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(list_);
    // Only the grid side of the splitter grows when the screen widens.
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);

    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { runAction(prompter_, [&] { showNode(item); }); });
    connect(list_, &ListPanel::rowActivated, this,
            [this](int row) { runAction(prompter_, [&] { openRow(row); }); });
    connect(searchButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &MemberListScreen::search));
    connect(searchText_, &QLineEdit::returnPressed, this,
            actionSlot(prompter_, this, &MemberListScreen::search));
    connect(changeButton_, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberListScreen::changeCurrentMember));
    connect(deleteButton_, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberListScreen::deleteCurrentMember));
    // Export connects straight to the panel, without actionSlot and prompter_.
    connect(exportButton, &QToolButton::clicked, list_, &ListPanel::exportList);
    connect(printButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberListScreen::printList));
    connect(columnsButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberListScreen::chooseColumns));
    connect(allButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberListScreen::listAllMembers));
    connect(titleButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberListScreen::setReportTitle));
}

// The grid is reset first; columns and tree are then read inside one runAction call, and the
// search text is cleared last.
void MemberListScreen::prepare() {
    list_->reset();
    runAction(prompter_, [this] {
        readColumns();
        loadTree();
    });
    searchText_->clear();
}

void MemberListScreen::readColumns() {
    columns_ = readListColumns(dm_, settings::DisplayedColumns::List::Members, QStringLiteral("member"));
    // The grid gets "序号" plus one column for each displayed column, so grid column 1 is the first
    // displayed column, which cardAt reads as the card number.
    std::vector<ListColumn> grid{{QStringLiteral("序号")}};
    for (const DescribedColumn& column : columns_)
        grid.push_back({column.caption});
    list_->setColumns(grid);
}

void MemberListScreen::loadTree() {
    // Both counts are fetched before the tree is cleared.
    const std::vector<member_search::Node> levels = member_search::levelNodes(dm_);
    const std::vector<member_search::Node> statuses = member_search::statusNodes(dm_);
    tree_->clear();
    const auto addNode = [this](const QString& text, const std::vector<member_search::Node>& children) {
        auto* node = new QTreeWidgetItem(tree_, {text});
        for (const member_search::Node& child : children) {
            auto* item = new QTreeWidgetItem(node, {child.text, QString::number(child.count)});
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
        node->setExpanded(true);
        return node;
    };
    // The two top nodes are kept so that showNode can tell which one a clicked child belongs to;
    // clear() deletes the old items, so these pointers are replaced on each load.
    levelsNode_ = addNode(QStringLiteral("按会员等级查看"), levels);
    statusNode_ = addNode(QStringLiteral("按会员状态查看"), statuses);
}

void MemberListScreen::listAllMembers() {
    list_->showWhole(member_search::everyone(columnNames(columns_)));
}

// Only the levels and statuses under the two top nodes select anything.
void MemberListScreen::showNode(QTreeWidgetItem* item) {
    // Top nodes have no parent and select nothing.
    if (!item || !item->parent())
        return;
    const QString key = item->text(0);
    const QStringList names = columnNames(columns_);
    if (item->parent() == levelsNode_)
        list_->showSelection(member_search::byLevel(key, names), member_search::kByLevel, key);
    else if (const auto statu = member_search::statusOf(key))
        list_->showSelection(member_search::byStatus(*statu, names), member_search::kByStatus, key);
}

void MemberListScreen::search() {
    // A refused search text shows the reason, returns focus to the box and runs no query.
    if (const auto refusal = member_search::refusal(searchText_->text())) {
        prompter_.info(*refusal);
        searchText_->setFocus();
        return;
    }
    // Clamping to 0 turns index -1, no choice, into the first field, 姓名; the box order matches
    // member_search::Field.
    const auto field = static_cast<member_search::Field>(std::max(searchField_->currentIndex(), 0));
    list_->showWhole(member_search::search(field, searchText_->text(), columnNames(columns_)));
}

QString MemberListScreen::cardAt(int row) const {
    return list_->text(row, 1);
}

void MemberListScreen::openMember(const QString& cardnum, int mode) {
    MemberFormDialog::openFor(dm_, prompter_, clock_, dialogs_, session_, cardnum, mode, this);
}

void MemberListScreen::openRow(int row) {
    // A double click opens for changing only when both rights are held, otherwise view only.
    openMember(cardAt(row), opensForChange_ ? kChange : kViewOnly);
}

void MemberListScreen::changeCurrentMember() {
    // Without the change right the hidden button does nothing even if it is triggered.
    if (canChange_)
        openMember(cardAt(list_->currentRow()), kChange);
}

void MemberListScreen::deleteCurrentMember() {
    if (!canDelete_)
        return;
    const QString card = cardAt(list_->currentRow());
    if (card.isEmpty()) {
        prompter_.info(QStringLiteral("没有选定任何会员"));
        return;
    }
    if (!prompter_.confirm(QStringLiteral("删除确认"),
                           QStringLiteral("确定要删除该会员的所有资料和交易记录吗?")))
        return;
    // After deleting, loadTree refreshes the counts and showAgain repeats the current listing, so
    // the removed member disappears from both.
    deleteMember(dm_, card);
    loadTree();
    list_->showAgain();
}

void MemberListScreen::printList() {
    // The count includes "序号", so at most 7 displayed columns can print: with 8 displayed columns
    // the model has 9 and printing is refused.
    if (list_->model().columnCount() > kMostPrintedColumns) {
        prompter_.info(QStringLiteral("您当前显示的字段数太多，无法打印，最多只能打印8列，"
                                      "请点显示字段设置减少一些显示字段吧或选择导出EXCEL"));
        return;
    }
    list_->printList(report_title::printedTitle());
}

void MemberListScreen::chooseColumns() {
    {
        MemberColumnDialog dialog(dm_, prompter_, 1, this);
        if (dialog.loadItems())
            dialogs_.run(dialog);
    }
    readColumns();
}

void MemberListScreen::setReportTitle() {
    // The dialog is filled with the stored title before it is run.
    ReportTitleDialog dialog(prompter_, this);
    dialog.showStoredTitle();
    dialogs_.run(dialog);
}

} // namespace vd
