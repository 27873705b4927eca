#include "reports/compound_file.h"

#include "readers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stream sizes around the container's thresholds: the mini-stream cutoff, the
// last size whose FAT fits the 109 places of the header, the first that needs a
// DIFAT sector, and one that needs two chained DIFAT sectors.
class CompoundFile : public ::testing::TestWithParam<qsizetype> {};

TEST_P(CompoundFile, OleFileReadsTheStreamBack) {
    const qsizetype size = GetParam();
    QByteArray stream(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        stream[i] = char((i * 7919) >> 3);

    QTemporaryDir dir;
    const QString path = dir.filePath("book.xls");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(vd::compoundFile(QStringLiteral("Workbook"), stream));
    file.close();

    const vd::test::CompoundContent read = vd::test::readCompound(path, "Workbook");
    ASSERT_EQ(read.error, QString());
    EXPECT_EQ(read.streams, QStringList{"Workbook"});
    // Short streams come back padded with zeros to the 4096-byte cutoff.
    const QByteArray expected = size < 4096 ? stream + QByteArray(4096 - size, '\0') : stream;
    ASSERT_EQ(read.stream.size(), expected.size());
    EXPECT_TRUE(read.stream == expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CompoundFile,
                         ::testing::Values(0, 100, 4096, 4097, 13842 * 512, 13843 * 512 - 1,
                                           16 * 1024 * 1024 + 123),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param); });

} // namespace
