#pragma once

#include "data/paged_list.h"
#include "ui/list_output.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QCheckBox;
class QTableView;
class QVBoxLayout;

namespace vd {

class Database;
class ListModel;
class PageNavigator;
class Prompter;

// A column of a list screen's grid: its heading and width in pixels (0 keeps
// the grid's default width).
struct ListColumn {
    QString heading;
    int width = 0;
};

// What every list screen is built from: the grid (a QTableView over a
// ListModel), under it the paging panel `pnl` and, on screens that offer it,
// the check box "显示全部结果" that hides the panel and lists selections whole;
// and what the list's buttons do: export, print, new columns, and the rows the
// operator points at or ticks. The screen adds its own controls around it and
// decides what to select.
//
// A paged selection shows 25 rows a page; a whole one (search, list all,
// "显示全部结果") is read as the grid scrolls to it, so the first rows show at
// once however long the list is, and export reads it afresh, row by row,
// straight into the file.
class ListPanel final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString gridName = QStringLiteral("ag1"); // the grid's objectName
        QString showAllName; // objectName of "显示全部结果"; empty when the screen has none
        QString hint;        // the grid's tool tip
        // When both are set, the columns fit their headings and the cells in
        // view, no narrower and no wider than these (pixels), each time the
        // columns change and each time rows are shown; the widths of the
        // ListColumns are then not used.
        int narrowestColumn = 0;
        int widestColumn = 0;
    };

    ListPanel(Database& dm, Prompter& prompter, ListOutput& output, const Options& options,
              QWidget* parent = nullptr);
    ~ListPanel() override;

    // New columns, the running number "序号" first: the grid is emptied and the
    // selection shown is forgotten ("共 0 页").
    void setColumns(const std::vector<ListColumn>& columns);
    // Back to the prepared state: an empty grid, "共 0 页", "共有记录数:0", the
    // paging panel shown and "显示全部结果" unticked.
    void reset();

    // Shows a selection: page 1 of it, or all of it while "显示全部结果" is
    // ticked. `nowse` and `nowkey` are the screen's note of what is selected.
    // DbError when it cannot be read (the grid keeps what it showed).
    void showSelection(const PageSelection& selection, int nowse = 0, const QString& nowkey = {});
    // Page 1 of a selection, with the paging panel shown.
    void showPaged(const PageSelection& selection, int nowse = 0, const QString& nowkey = {});
    // All of a selection, unpaged: the paging panel is hidden and refuses to page.
    void showWhole(const PageSelection& selection, int nowse = 0, const QString& nowkey = {});
    // Shows the last selection again from its start (after rows changed).
    void showAgain();

    // Whether "显示全部结果" is ticked (false on screens without it).
    bool showsAll() const;

    // The row the operator is on, -1 when none.
    int currentRow() const;
    // The trimmed text of a cell; empty outside the rows shown.
    QString text(int row, int column) const;

    // The list's buttons; each is a whole user action, its failures shown.
    void exportList();
    void printList(const QString& title);

    // Puts a screen's own row (a footer, tick links) between the grid and the
    // paging panel.
    void addBelowGrid(QWidget* widget);

    QTableView& grid() const { return *grid_; }
    ListModel& model() const { return *model_; }
    const PagedList& pages() const { return *pages_; }
    PageNavigator& navigator() const { return *navigator_; }

signals:
    // The operator double-clicked a row.
    void rowActivated(int row);

private:
    // The selection shown, to show it again.
    struct Shown {
        bool any = false;
        bool paged = false;
        PageSelection selection;
        int nowse = 0;
        QString nowkey;
    };

    QStringList headings() const;
    void fitColumns();

    Prompter& prompter_;
    ListOutput& output_;
    std::unique_ptr<PagedList> pages_;
    ListModel* model_;
    QTableView* grid_;
    QCheckBox* showAll_ = nullptr;
    PageNavigator* navigator_;
    QVBoxLayout* layout_ = nullptr;
    int narrowestColumn_;
    int widestColumn_;
    Shown shown_;
};

} // namespace vd
