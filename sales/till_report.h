#pragma once

#include "reports/report.h"
#include "sales/till_figures.h"

namespace vd {

// The till reconciliation on one page: the title, the period and the operator,
// the lines in a table of section, item, count and amount, the formula of the
// expected cash, and the time it was printed.
class TillReport final : public Report {
public:
    TillReport(TillFigures figures, TillFilter filter, QDateTime printed);

    QString title() const override;
    int render(QPagedPaintDevice& device) const override;

    const TillFigures& figures() const { return figures_; }
    const TillFilter& filter() const { return filter_; }

private:
    TillFigures figures_;
    TillFilter filter_;
    QDateTime printed_;
};

} // namespace vd
