#pragma once

#include "data/paged_list.h"
#include "members/list_columns.h"

#include <QWidget>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vd {

class Clock;
class Database;
class DialogService;
class ListPanel;
class Prompter;
class ReportListOutput;
class ReportSink;
struct Session;

// The member list "会员列表": members by level or card status from the tree
// `rt1`, a search, or everyone, in the grid `ag1` with the columns the shop
// chose, paged by the panel `pnl`; opening, deleting, export and printing.
class MemberListScreen final : public QWidget {
    Q_OBJECT
public:
    // Without the change right (`d7`) "修改资料" is hidden, without the delete
    // right (`d8`) "删除会员" is hidden; without either, a double click opens
    // members view only. The member form opens for the signed-in user (no
    // session: no rights); it and the settings dialogs open through `dialogs`.
    MemberListScreen(Database& dm, Prompter& prompter, const Clock& clock, DialogService& dialogs,
                     const Session* session, QWidget* parent = nullptr);
    ~MemberListScreen() override;

    // Prepares the screen: columns, tree, an empty grid, the paging panel shown.
    void prepare();
    // Reads the displayed columns and writes the grid header; the grid is emptied.
    void readColumns();
    // Fills the tree with the levels and the card statuses and their counts.
    void loadTree();
    // Lists every member, unpaged.
    void listAllMembers();

    // True when a double click opens members for changing (both rights held).
    bool opensForChange() const { return opensForChange_; }
    const std::vector<DescribedColumn>& displayedColumns() const { return columns_; }
    const PagedList& pages() const;

    // Where the printed list goes; the print preview by default.
    void setReportSink(ReportSink& sink);

private:
    void buildLayout();
    void showNode(QTreeWidgetItem* item);
    void search();
    void openRow(int row);
    void changeCurrentMember();
    void deleteCurrentMember();
    void printList();
    void chooseColumns();
    void setReportTitle();

    // The trimmed card number of a grid row (column 1); empty when there is none.
    QString cardAt(int row) const;
    void openMember(const QString& cardnum, int mode);

    Database& dm_;
    Prompter& prompter_;
    const Clock& clock_;
    DialogService& dialogs_;
    const Session* session_;
    bool canChange_;
    bool canDelete_;
    bool opensForChange_;
    std::vector<DescribedColumn> columns_;
    std::unique_ptr<ReportSink> preview_;
    std::unique_ptr<ReportListOutput> output_;

    QToolButton* changeButton_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QTreeWidgetItem* levelsNode_ = nullptr;
    QTreeWidgetItem* statusNode_ = nullptr;
    QComboBox* searchField_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    ListPanel* list_ = nullptr;
};

} // namespace vd
