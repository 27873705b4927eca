#include "xlsx_writer.h"

#include "reports/grid_table.h"
#include "reports/row_stream.h"
#include "reports/save_bytes.h"
#include "reports/sheet_limits.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <memory>

namespace vd {

namespace {

QString writerError(lxw_error error) {
    return QStringLiteral("EXCEL 文件写入失败：%1").arg(QString::fromUtf8(lxw_strerror(error)));
}

// A workbook that is being written; freed without writing it out when the
// rows fail half way (an exception from the stream).
struct WorkbookFree {
    void operator()(lxw_workbook* book) const { lxw_workbook_free(book); }
};
using OpenWorkbook = std::unique_ptr<lxw_workbook, WorkbookFree>;

// A cell's text as the writer takes it. The writer stores the control
// characters XML cannot hold as _xHHHH_, which Excel decodes on reading; it
// stops at a zero character and leaves text that merely looks like such an
// escape alone. So a zero character is written as its escape, and the "_" that
// starts a look-alike as _x005F_, so that every cell reads back as it was.
QByteArray cellText(const QString& text) {
    if (!text.contains(QLatin1String("_x")) && !text.contains(QChar(u'\0')))
        return text.toUtf8();
    static const QRegularExpression lookAlike(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    QString escaped = text;
    escaped.replace(lookAlike, QStringLiteral("_x005F_"));
    escaped.replace(QChar(u'\0'), QStringLiteral("_x0000_"));
    return escaped.toUtf8();
}

// Writes the rows into the workbook's one sheet, or, once they do not fit,
// only counts the rest for the refusal. LXW_NO_ERROR or the writer's first
// failure.
lxw_error fillSheet(lxw_workbook* book, RowStream& rows, SheetFit& fit) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* wrap = workbook_add_format(book);
    if (!sheet || !wrap)
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    format_set_text_wrap(wrap);
    ColumnWidths widths;
    lxw_row_t row = 0;
    const auto writeRow = [&](const QStringList& cells) {
        fit.add(cells);
        if (!fit.fits())
            return LXW_NO_ERROR;
        widths.add(cells);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const QString& text = cells.at(c);
            if (text.isEmpty())
                continue;
            const lxw_error error = worksheet_write_string(
                sheet, row, lxw_col_t(c), cellText(text).constData(), text.contains(u'\n') ? wrap : nullptr);
            if (error != LXW_NO_ERROR)
                return error;
        }
        ++row;
        return LXW_NO_ERROR;
    };
    lxw_error error = writeRow(rows.headings);
    QStringList cells;
    while (error == LXW_NO_ERROR && rows.next(cells))
        error = writeRow(cells);
    if (error != LXW_NO_ERROR || !fit.fits())
        return error;
    // The column widths go into the sheet ahead of its rows when the file is
    // put together, so they can be set now that every row has been seen.
    const QList<int> widthList = widths.widths();
    for (qsizetype c = 0; c < widthList.size() && error == LXW_NO_ERROR; ++c)
        error = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widthList.at(c), nullptr);
    return error;
}

} // namespace

QString writeXlsx(const QString& path, const GridTable& table) {
    RowStream rows = rowsOf(table);
    return writeXlsx(path, rows);
}

QString writeXlsx(const QString& path, RowStream& rows) {
    // The writer builds the file under a name of its own, its row data in
    // temporary files beside it; the finished file then replaces the chosen one
    // in a single step.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return QStringLiteral("无法创建临时文件夹：%1").arg(scratch.errorString());
    const QString built = scratch.filePath(QStringLiteral("export.xlsx"));
    const QByteArray builtName = QFile::encodeName(built);
    const QByteArray tmpdir = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    OpenWorkbook book(workbook_new_opt(builtName.constData(), &options));
    if (!book)
        return writerError(LXW_ERROR_MEMORY_MALLOC_FAILED);
    SheetFit fit({LXW_ROW_MAX, LXW_COL_MAX, QStringLiteral(".xlsx"), {}});
    const lxw_error filled = fillSheet(book.get(), rows, fit);
    if (filled != LXW_NO_ERROR)
        return writerError(filled);
    if (!fit.fits())
        return fit.error();
    const lxw_error closed = workbook_close(book.release()); // frees the workbook in every case
    if (closed != LXW_NO_ERROR)
        return writerError(closed);

    QFile file(built);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取临时文件 %1：%2").arg(built, file.errorString());
    return saveBytes(path, file.readAll());
}

} // namespace vd
