#pragma once

#include "reports/report.h"

#include <QString>

class QPagedPaintDevice;

namespace vd {

// The page reports start on: A4 portrait with 15 mm margins. The print preview
// lets the operator change it.
void setReportPage(QPagedPaintDevice& device);

// Writes `report` as a PDF file on A4 pages. An empty text on success,
// otherwise the reason; a failed write leaves no file behind.
[[nodiscard]] QString writePdf(const Report& report, const QString& path);

// A sink that writes every report shown to one PDF file, replacing the last;
// for runs without a screen, such as tests.
class PdfSink final : public ReportSink {
public:
    explicit PdfSink(QString path) : path_(std::move(path)) {}

    void show(const Report& report) override;

    int shownCount() const { return shown_; }
    QString lastTitle() const { return lastTitle_; }
    QString error() const { return error_; }

private:
    QString path_;
    int shown_ = 0;
    QString lastTitle_;
    QString error_;
};

} // namespace vd
