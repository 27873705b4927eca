#pragma once

#include "reports/report.h"

#include <QPointer>

class QWidget;

namespace vd {

class Prompter;

// Shows reports in the print preview window, modally: the operator pages through
// the report and prints it, changes the page setup or saves it as a PDF file.
class PreviewSink final : public ReportSink {
public:
    PreviewSink(QWidget* parent, Prompter& prompter);

    void show(const Report& report) override;

private:
    QPointer<QWidget> parent_;
    Prompter& prompter_;
};

} // namespace vd
