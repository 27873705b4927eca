/*
 * Chooses the workbook format by file name and runs the export dialog. exportRows asks for a name,
 * completes it with excelFileName, makes it absolute and writes it through writeWorkbook.
 * writeWorkbook sends names ending in .xlsx to writeXlsx and all others to writeXls. exportGrid
 * takes the same path for a table in memory.
 */
#include "spreadsheet_export.h"

#include "reports/grid_table.h"
#include "reports/row_stream.h"
#include "reports/xls_writer.h"
#include "reports/xlsx_writer.h"
#include "util/prompter.h"

#include <QDir>
#include <QFileInfo>

namespace vd {

namespace {

bool isXlsx(const QString& path) {
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
}

} // namespace

QString excelFileName(const QString& chosen) {
    // Any ".x" counts, not only at the end: "a.xyz" is kept as typed and then written as .xls,
    // since it does not end in .xlsx.
    return chosen.contains(QStringLiteral(".x")) ? chosen : chosen + QStringLiteral(".xls");
}

QString writeWorkbook(const QString& path, const GridTable& table) {
    return isXlsx(path) ? writeXlsx(path, table) : writeXls(path, table);
}

QString writeWorkbook(const QString& path, RowStream& rows) {
    return isXlsx(path) ? writeXlsx(path, rows) : writeXls(path, rows);
}

bool exportRows(RowStream& rows, Prompter& prompter) {
    const QString chosen =
        prompter.saveFile(QStringLiteral("请输入您要保存的EXCEL文件名"), {}, QStringLiteral("*.xls (*.xls)"));
    if (chosen.isEmpty())
        return false;
    // The absolute path is both the file written and the one the success message shows, so a
    // relative name still reports where the file went.
    const QString path = QFileInfo(excelFileName(chosen)).absoluteFilePath();
    if (const QString error = writeWorkbook(path, rows); !error.isEmpty()) {
        prompter.error(error);
        return false;
    }
    prompter.info(QStringLiteral("导出完毕，导出文件保存在") + QDir::toNativeSeparators(path));
    return true;
}

bool exportGrid(const GridTable& table, Prompter& prompter) {
    // rows refers to table, which outlives the stream until exportRows returns.
    RowStream rows = rowsOf(table);
    return exportRows(rows, prompter);
}

} // namespace vd
