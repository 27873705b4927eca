#include "xlsx_writer.h"

#include "reports/grid_table.h"
#include "reports/save_bytes.h"
#include "reports/sheet_limits.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace vd {

namespace {

QString writerError(lxw_error error) {
    return QStringLiteral("EXCEL 文件写入失败：%1").arg(QString::fromUtf8(lxw_strerror(error)));
}

// Fills the sheet; LXW_NO_ERROR or the first failure.
lxw_error fillSheet(lxw_workbook* book, const GridTable& table) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* wrap = workbook_add_format(book);
    if (!sheet || !wrap)
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    format_set_text_wrap(wrap);
    const QList<int> widths = columnWidths(table);
    for (int c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths.at(c), nullptr);
    const auto writeRow = [&](lxw_row_t r, const QStringList& cells) {
        for (int c = 0; c < cells.size(); ++c) {
            const QString& text = cells.at(c);
            if (text.isEmpty())
                continue;
            const lxw_error error = worksheet_write_string(sheet, r, lxw_col_t(c), text.toUtf8().constData(),
                                                           text.contains(u'\n') ? wrap : nullptr);
            if (error != LXW_NO_ERROR)
                return error;
        }
        return LXW_NO_ERROR;
    };
    lxw_error error = writeRow(0, table.headings);
    for (qsizetype r = 0; error == LXW_NO_ERROR && r < table.rows.size(); ++r)
        error = writeRow(lxw_row_t(r + 1), table.rows.at(r));
    return error;
}

} // namespace

QString writeXlsx(const QString& path, const GridTable& table) {
    const SheetLimits limits{LXW_ROW_MAX, LXW_COL_MAX, QStringLiteral(".xlsx"), {}};
    if (QString error = sheetLimitError(table, limits); !error.isEmpty())
        return error;

    // The writer builds the file under a name of its own; the finished file then
    // replaces the chosen one in a single step.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return QStringLiteral("无法创建临时文件夹：%1").arg(scratch.errorString());
    const QString built = scratch.filePath(QStringLiteral("export.xlsx"));
    const QByteArray builtName = QFile::encodeName(built);
    const QByteArray tmpdir = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* book = workbook_new_opt(builtName.constData(), &options);
    if (!book)
        return writerError(LXW_ERROR_MEMORY_MALLOC_FAILED);
    const lxw_error filled = fillSheet(book, table);
    const lxw_error closed = workbook_close(book); // frees the workbook in every case
    if (filled != LXW_NO_ERROR)
        return writerError(filled);
    if (closed != LXW_NO_ERROR)
        return writerError(closed);

    QFile file(built);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取临时文件 %1：%2").arg(built, file.errorString());
    return saveBytes(path, file.readAll());
}

} // namespace vd
