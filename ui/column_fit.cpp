#include "ui/column_fit.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace vd {

void fitColumnsToContents(QTableView& view, int narrowest, int widest) {
    QHeaderView* header = view.horizontalHeader();
    // QTableView::resizeColumnToContents() would ignore a size above the
    // header's maximum instead of capping it, so the width is set here.
    const QAbstractItemView& cells = view;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int wanted = std::max(cells.sizeHintForColumn(column), header->sectionSizeHint(column));
        header->resizeSection(column, std::clamp(wanted, narrowest, widest));
    }
}

} // namespace vd
