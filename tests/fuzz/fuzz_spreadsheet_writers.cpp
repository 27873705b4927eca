// Feeds random grids to the spreadsheet writers. Whatever the texts, both
// writers either write a workbook or refuse the grid with a reason, the .xls
// bytes are whole compound-file sectors, and writing from a row stream gives the
// same workbook as writing from the table. Whether the cells read back as
// written is checked by tests/reports with independent readers, fed the same
// inputs (this harness's corpus).
#include "fuzz_check.h"

#include "reports/grid_table.h"
#include "reports/row_stream.h"
#include "reports/sheet_limits.h"
#include "reports/xls_writer.h"
#include "reports/xlsx_writer.h"
#include "tests/support/grid_from_bytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const vd::GridTable table = vd::test::gridFromBytes(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    const QString xls = dir.filePath(QStringLiteral("grid.xls"));
    QFile::remove(xls);
    const QString xlsError = vd::writeXls(xls, table);
    if (xlsError.isEmpty()) {
        const QByteArray bytes = readAll(xls);
        fuzzCheck(bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
        fuzzCheck(bytes.size() % 512 == 0);
        fuzzCheck(bytes == vd::xlsWorkbook(table));
        vd::RowStream rows = vd::rowsOf(table);
        const QString streamed = dir.filePath(QStringLiteral("streamed.xls"));
        fuzzCheck(vd::writeXls(streamed, rows).isEmpty());
        fuzzCheck(readAll(streamed) == bytes);
    } else {
        fuzzCheck(!QFile::exists(xls));
    }

    const QString xlsx = dir.filePath(QStringLiteral("grid.xlsx"));
    QFile::remove(xlsx);
    const QString xlsxError = vd::writeXlsx(xlsx, table);
    if (xlsxError.isEmpty())
        fuzzCheck(readAll(xlsx).startsWith("PK\x03\x04"));
    else
        fuzzCheck(!QFile::exists(xlsx));
    // A grid .xlsx refuses is one .xls refuses too: its sheet is the smaller.
    fuzzCheck(xlsxError.isEmpty() || !xlsError.isEmpty());
    return 0;
}
