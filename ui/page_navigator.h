#pragma once

#include "data/paged_list.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vd {

class Prompter;

// The navigation panel `pnl` under a list screen's grid: first, prior, page
// number, next, last, the page count `tip` and the record count `Label4`.
// It drives a PagedList and shows each page in the grid. Database failures of
// its buttons are shown through the prompter and abandon the step.
class PageNavigator : public QWidget {
    Q_OBJECT
public:
    PageNavigator(PagedList& list, QTableWidget& grid, Prompter& prompter, QWidget* parent = nullptr);

    // Starts a paged selection and shows page 1 (DbError propagates: the
    // screen's action that started it reports it).
    void start(const PageSelection& selection, int nowse = 0, const QString& nowkey = {});
    // Shows a whole selection unpaged; paging is refused afterwards.
    int listUnpaged(const PageSelection& selection);
    // Empties the grid and shows "共 0 页", "共有记录数:0".
    void reset();

    PagedList& list() { return list_; }

signals:
    // A page (or an unpaged result) is in the grid; screens add their extra
    // rows, such as a page total, here.
    void pageShown();

private:
    void move(PagedList::Move move);
    void pageFieldEntered();
    void showPage();

    PagedList& list_;
    QTableWidget& grid_;
    Prompter& prompter_;
    QPushButton* btnFirst_;
    QPushButton* btnPrior_;
    QLineEdit* edtPageNO_;
    QPushButton* btnNext_;
    QPushButton* btnLast_;
    QLabel* tip_;
    QLabel* label4_;
};

} // namespace vd
