/*
 * Prints through a high-resolution printer whose page is set by setReportPage, showing the report
 * in a modal print preview and adding a toolbar action that saves the same report as a PDF through
 * writePdf. Both lambdas capture the report by reference. This holds because exec() blocks until
 * the dialog closes, before show returns.
 */
#include "preview_sink.h"

#include "reports/pdf_output.h"
#include "ui/busy_cursor.h"
#include "util/prompter.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace vd {

PreviewSink::PreviewSink(QWidget* parent, Prompter& prompter) : parent_(parent), prompter_(prompter) {}

void PreviewSink::show(const Report& report) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.title());
    setReportPage(printer);

    QPrintPreviewDialog preview(&printer, parent_);
    preview.setWindowTitle(report.title());
    // The dialog asks for pages again whenever it needs them, for example after a page setup
    // change, so the report is rendered anew each time under a busy cursor.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&report](QPrinter* target) {
        BusyCursor busy;
        report.render(*target);
    });
    // The action goes on the first toolbar found in the dialog; with none found the preview still
    // opens, only without the PDF button.
    if (auto* toolbar = preview.findChild<QToolBar*>()) {
        QAction* save = toolbar->addAction(QStringLiteral("保存为PDF"));
        save->setObjectName(QStringLiteral("savePdf"));
        QObject::connect(save, &QAction::triggered, &preview, [this, &report] {
            QString path = prompter_.saveFile(QStringLiteral("请输入您要保存的PDF文件名"), report.title(),
                                              QStringLiteral("*.pdf (*.pdf)"));
            if (path.isEmpty())
                return;
            // A name typed without the extension gets ".pdf" appended, while "Report.PDF" stays as
            // chosen because the check ignores case.
            if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
                path += QStringLiteral(".pdf");
            BusyCursor busy;
            // writePdf gives an empty text on success, and any other text is shown as the error.
            if (const QString error = writePdf(report, path); !error.isEmpty())
                prompter_.error(error);
        });
    }
    preview.exec();
}

} // namespace vd
