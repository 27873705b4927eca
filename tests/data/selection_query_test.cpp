#include "data/selection_query.h"

#include "db_fixture.h"
#include "paged_members.h"

namespace vd::test {
namespace {

QStringList cardsOf(const std::vector<Row>& rows) {
    QStringList cards;
    for (const Row& row : rows)
        cards << row.text("cardnum");
    return cards;
}

// Reads the rest of a selection `batch` rows at a time.
QStringList readRest(SelectionReader& reader, int batch) {
    QStringList cards;
    while (!reader.atEnd())
        cards << cardsOf(reader.next(batch));
    return cards;
}

QStringList numbers(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

using SelectionReaderTest = DbTest;
VD_ON_BOTH_BACKENDS(SelectionReaderTest);

// However the batches fall against the end and the gaps in the ids, the whole
// selection comes once, in display order, and then nothing more.
TEST_P(SelectionReaderTest, BatchesGiveTheWholeSelectionInDisplayOrder) {
    addMembers(*dm, 53, true);
    for (const bool newest : {false, true}) {
        QStringList expected = numbers(1, 53);
        if (newest)
            std::reverse(expected.begin(), expected.end());
        for (const int batch : {1, 10, 53, 200}) {
            SelectionReader reader(*dm, members(newest));
            EXPECT_EQ(readRest(reader, batch), expected)
                << "batch " << batch << (newest ? " newest first" : "");
            EXPECT_TRUE(reader.next(batch).empty());
        }
    }
}

// Each batch carries on after the last row read, not after a count of rows:
// rows deleted or added meanwhile never make it skip or repeat one.
TEST_P(SelectionReaderTest, RowsChangedWhileReadingAreNeitherSkippedNorRepeated) {
    addMembers(*dm, 30);
    SelectionReader reader(*dm, members());
    ASSERT_EQ(cardsOf(reader.next(10)), numbers(1, 10));
    dm->exec(QStringLiteral("DELETE FROM member WHERE cardnum IN ('3', '15')"));
    dm->insert(QStringLiteral("member"), {{"cardnum", "31"}, {"name", "新会员"}, {"statu", 0}});
    QStringList expected = numbers(11, 31);
    expected.removeOne(QStringLiteral("15"));
    EXPECT_EQ(readRest(reader, 10), expected);
}

} // namespace
} // namespace vd::test
