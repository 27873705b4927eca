// The spreadsheet fuzz harness's inputs, written by both writers and read back
// by the independent readers: every cell must come back as written. The seeds
// in the repository run with the suite; VIPDESK_GRID_CORPUS names another folder
// (a long fuzz run's corpus, see scripts/fuzz.sh) to check instead.
#include "readers.h"
#include "reports/grid_table.h"
#include "reports/xls_writer.h"
#include "reports/xlsx_writer.h"
#include "tests/support/grid_from_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using vd::GridTable;

QList<QStringList> asRead(const GridTable& table) {
    QList<QStringList> rows{table.headings};
    for (const QStringList& row : table.rows)
        rows << row;
    for (QStringList& row : rows)
        while (!row.isEmpty() && row.back().isEmpty())
            row.removeLast();
    while (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    return rows;
}

QString corpusFolder() {
    const QString chosen = qEnvironmentVariable("VIPDESK_GRID_CORPUS");
    return chosen.isEmpty() ? QStringLiteral(VIPDESK_GRID_SEEDS) : chosen;
}

class SpreadsheetCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(SpreadsheetCorpus, EveryCellReadsBackAsWritten) {
    const QDir corpus(corpusFolder());
    const QStringList inputs = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(inputs.isEmpty()) << corpus.path().toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.") + QLatin1String(GetParam()));
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        QFile file(corpus.filePath(input));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const GridTable table = vd::test::gridFromBytes(file.readAll());
        QFile::remove(path);
        const QString error =
            GetParam() == std::string("xls") ? vd::writeXls(path, table) : vd::writeXlsx(path, table);
        if (!error.isEmpty())
            continue; // too large for the format: refused, which the fuzz harness checks
        const vd::test::SheetContent read = vd::test::readSpreadsheet(path);
        ASSERT_EQ(read.error, QString());
        EXPECT_EQ(read.sheets, 1);
        EXPECT_TRUE(read.allText);
        EXPECT_EQ(read.cells, asRead(table));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SpreadsheetCorpus, ::testing::Values("xls", "xlsx"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
