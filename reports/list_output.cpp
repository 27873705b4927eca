#include "list_output.h"

#include "reports/grid_report.h"
#include "reports/row_stream.h"
#include "reports/spreadsheet_export.h"

namespace vd {

void ReportListOutput::exportRows(const QStringList& headings, const NextRow& next) {
    RowStream rows{headings, next};
    vd::exportRows(rows, prompter_);
}

void ReportListOutput::printRows(const QString& title, const QStringList& headings, const NextRow& next) {
    // Pages are laid out from the whole table, so the rows are gathered first.
    GridTable table{headings, {}};
    QStringList cells;
    while (next(cells))
        table.rows << cells;
    sink_->show(GridReport(title, std::move(table)));
}

} // namespace vd
