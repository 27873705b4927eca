/*
 * Renders a report into a PDF through a QSaveFile, so the file at the path is replaced only when
 * the commit succeeds; PdfSink counts every show call and keeps the title and error text of the
 * last one.
 */
#include "pdf_output.h"

#include "util/private_files.h"

#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

namespace vd {

void setReportPage(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

QString writePdf(const Report& report, const QString& path) {
    QSaveFile file(path);
    // Reports list members: readable by their owner only, before anything is written.
    if (!file.open(QIODevice::WriteOnly) || !restrictToOwner(file))
        return QStringLiteral("无法保存文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
    {
        // Scoped so the writer is destroyed, and done with the file, before the commit below.
        QPdfWriter pdf(&file);
        pdf.setTitle(report.title());
        pdf.setCreator(QStringLiteral("Kelvora会员管理系统"));
        pdf.setResolution(300);
        setReportPage(pdf);
        report.render(pdf);
    }
    if (!file.commit())
        return QStringLiteral("无法保存文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
    return {};
}

void PdfSink::show(const Report& report) {
    ++shown_;
    lastTitle_ = report.title();
    // Every show writes the same path again; error_ is empty after a successful write.
    error_ = writePdf(report, path_);
}

} // namespace vd
