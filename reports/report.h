#pragma once

#include <QString>

class QPagedPaintDevice;

namespace vd {

// A printable report: it lays itself out on the pages of whatever device it is
// given (a printer, the print preview, a PDF file), following that device's page
// size and margins.
class Report {
public:
    virtual ~Report() = default;

    // The report's title, also the caption of its preview and the PDF's title.
    virtual QString title() const = 0;

    // Paints every page on `device`, which no painter is active on yet; returns
    // the number of pages.
    virtual int render(QPagedPaintDevice& device) const = 0;
};

// Where a screen sends a report it prints: the print preview in the program, a
// PDF file or a recorder in tests.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    virtual void show(const Report& report) = 0;
};

} // namespace vd
