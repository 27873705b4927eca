#pragma once

#include "ui/list_output.h"

namespace vd {

class Prompter;
class ReportSink;

// The program's export and print for list screens: the spreadsheet export,
// streamed row by row into the file, and the grid report sent to a report sink
// (the print preview, or a recorder in tests).
class ReportListOutput final : public ListOutput {
public:
    ReportListOutput(Prompter& prompter, ReportSink& sink) : prompter_(prompter), sink_(&sink) {}

    void setSink(ReportSink& sink) { sink_ = &sink; }

    void exportRows(const QStringList& headings, const NextRow& next) override;
    void printRows(const QString& title, const QStringList& headings, const NextRow& next) override;

private:
    Prompter& prompter_;
    ReportSink* sink_;
};

} // namespace vd
