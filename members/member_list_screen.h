#pragma once

#include "data/paged_list.h"
#include "members/list_columns.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vd {

class Clock;
class PageNavigator;
class Prompter;
class ReportSink;
class Database;

// The signed-in user's rights that the member list heeds.
struct MemberListRights {
    bool change = false; // `d7`: change members
    bool remove = false; // `d8`: delete members
};

// The member list "会员列表": members by level or card status from the tree
// `rt1`, a search, or everyone, in the grid `ag1` with the columns the shop
// chose, paged by the panel `pnl`; opening, deleting, export and printing.
class MemberListScreen final : public QWidget {
    Q_OBJECT
public:
    // Opens the member form modally on a card number in mode `whatdo` (2
    // change, 4 view only), reads the member and captions it "修改会员资料".
    using MemberFormOpener = std::function<void(const QString& cardnum, int whatdo)>;
    // Runs a settings dialog modally over `parent`.
    using DialogRunner = std::function<void(QWidget* parent)>;

    // Without the change right "修改资料" is hidden, without the delete right
    // "删除会员" is hidden; without either, a double click opens members view only.
    MemberListScreen(Database& dm, Prompter& prompter, const Clock& clock, MemberListRights rights,
                     MemberFormOpener openMember, QWidget* parent = nullptr);
    ~MemberListScreen() override;

    // Prepares the screen: columns, tree, an empty grid, the paging panel shown.
    void myini();
    // Reads the displayed columns and writes the grid header.
    void readtabhead();
    // Fills the tree with the levels and the card statuses and their counts.
    void loadtree();
    // Lists every member, unpaged.
    void listallmem();

    // True when a double click opens members for changing.
    bool enchg() const { return enchg_; }
    const std::vector<DescribedColumn>& displayedColumns() const { return columns_; }
    const PagedList& pages() const { return *list_; }

    // Seams for tests and other openers; the defaults show the real dialogs.
    void setColumnDialog(DialogRunner run) { columnDialog_ = std::move(run); }
    void setTitleDialog(DialogRunner run) { titleDialog_ = std::move(run); }
    // Where the printed list goes; the print preview by default.
    void setReportSink(ReportSink& sink) { sink_ = &sink; }

private:
    // The selection the grid shows, to list it again after a deletion.
    struct Shown {
        bool any = false;
        bool paged = false;
        PageSelection selection;
        int nowse = 0;
        QString nowkey;
    };

    void buildLayout();
    void rt1Click(QTreeWidgetItem* item);
    void ag1DblClickCell(int row);
    void Button1Click();     // "搜索"
    void tb1Click();         // "修改资料"
    void ToolButton2Click(); // "删除会员"
    void ToolButton1Click(); // "导出EXCEL"
    void ToolButton4Click(); // "打印"
    void ToolButton5Click(); // "显示字段设置"
    void ToolButton6Click(); // "列出所有会员"
    void ToolButton7Click(); // "报表标题设置"

    // Shows a selection paged (from page 1) or whole.
    void showSelection(const PageSelection& selection, bool paged, int nowse = 0, const QString& nowkey = {});
    // The trimmed card number of a grid row (column 1); empty when there is none.
    QString cardAt(int row) const;
    void openMember(const QString& cardnum, int whatdo);

    Database& dm_;
    Prompter& prompter_;
    MemberFormOpener openMember_;
    bool canChange_;
    bool canDelete_;
    bool enchg_;
    std::vector<DescribedColumn> columns_;
    std::unique_ptr<PagedList> list_;
    Shown shown_;
    DialogRunner columnDialog_;
    DialogRunner titleDialog_;
    std::unique_ptr<ReportSink> preview_;
    ReportSink* sink_ = nullptr;

    QToolButton* tb1_ = nullptr;
    QToolButton* toolButton2_ = nullptr;
    QTreeWidget* rt1_ = nullptr;
    QTreeWidgetItem* levelsNode_ = nullptr;
    QTreeWidgetItem* statusNode_ = nullptr;
    QComboBox* comboBox1_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QTableWidget* ag1_ = nullptr;
    QCheckBox* checkBox1_ = nullptr;
    PageNavigator* pnl_ = nullptr;
};

} // namespace vd
