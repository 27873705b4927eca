#pragma once

#include "reports/report.h"

#include <QString>
#include <array>
#include <optional>

namespace vd {

// The summary report on one page: the title, the period under it, the eight
// figures in boxes as the summary screen lays them out, and the footer.
class SummaryReport final : public Report {
public:
    // The figures as shown, sub1 to sub8.
    SummaryReport(QString subtitle, std::array<QString, 8> figures);

    QString title() const override;
    int render(QPagedPaintDevice& device) const override;

    // The report's variables by name, ignoring letter case: title, subtitle,
    // sub1 ... sub8; nothing for any other name.
    std::optional<QString> variable(const QString& name) const;

private:
    QString subtitle_;
    std::array<QString, 8> figures_;
};

} // namespace vd
