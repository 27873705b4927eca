/*
 * Checks ColumnChoice, which loads the column items for one dialog kind from the database and lets
 * them be added, moved, removed and stored. Storing writes an item file under syslib and a
 * settings key. Each choice needs loadItems before chosen() or available() mean anything. store()
 * reports through a StoreResult: a stored flag, a message and, on refusal, the row to select. The
 * move cases run on SQLite only, over a table of expected refusals and resulting orders. Reading
 * an item file is checked on its own in a program folder.
 */
#include "members/column_choice.h"

#include "member_fixture.h"
#include "members/column_item_file.h"
#include "support/case_names.h"
#include "support/program_folder_fixture.h"
#include "util/codepage.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vd::test {
namespace {

// Gives an empty array when the file cannot be opened, so a missing file makes the byte comparison
// fail instead of throwing.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ColumnChoiceTest : public MemberDbTest {
protected:
    // Returns a fresh choice each call, so a second call reads back whatever the item file and
    // dictionary hold at that moment.
    ColumnChoice loaded(ColumnDialogKind kind) {
        ColumnChoice choice(kind);
        choice.loadItems(*dm);
        return choice;
    }
};

// With no item file, cardnum and name are chosen by default. The id item is never offered.
TEST_P(ColumnChoiceTest, WithoutAnItemFileTheMemberDialogProposesCardNumberAndName) {
    ColumnChoice choice = loaded(ColumnDialogKind::Members);
    EXPECT_EQ(choice.chosen(), QStringList({"cardnum,卡号", "name,姓名"}));
    EXPECT_EQ(choice.available().first(), QStringLiteral("cardnum,卡号"));
    EXPECT_FALSE(choice.available().contains(QStringLiteral("id,编号")));

    // A successful store both sets the settings key and writes the item file.
    const ColumnChoice::StoreResult result = choice.store();
    EXPECT_TRUE(result.stored);
    EXPECT_EQ(result.message, QStringLiteral("保存完毕"));
    // The settings key keeps only the part before the comma of each item.
    EXPECT_EQ(settings::DisplayedColumns::tabformem(), QStringList({"cardnum", "name"}));
    // The item file is code page 936 text: 卡号 is BF A8 BA C5, 姓名 is D0 D5 C3 FB.
    EXPECT_EQ(fileBytes(path(QStringLiteral("syslib/myitem.txt"))),
              QByteArray("cardnum,\xbf\xa8\xba\xc5\nname,\xd0\xd5\xc3\xfb\n"));
}

TEST_P(ColumnChoiceTest, TheHistoryDialogProposesSerialNumberAndKind) {
    EXPECT_EQ(loaded(ColumnDialogKind::History).chosen(), QStringList({"lsh,流水号", "xflx,消费等级"}));
}

// The statistics dialog stores under tabformembb. addRefusal only answers whether an add is
// allowed (empty means yes), and add does the adding. After the add, the same item is refused as a
// duplicate.
TEST_P(ColumnChoiceTest, AddedItemsAreStoredInOrderAndReadBack) {
    ColumnChoice choice = loaded(ColumnDialogKind::MemberStatistics);
    ASSERT_TRUE(choice.addRefusal(QStringLiteral("tel,手机")).isEmpty());
    choice.add(QStringLiteral("tel,手机"));
    EXPECT_EQ(choice.addRefusal(QStringLiteral("tel,手机")),
              QStringLiteral("选定字段已在显示列表当中了，无需再添加"));
    ASSERT_TRUE(choice.store().stored);
    EXPECT_EQ(settings::DisplayedColumns::tabformembb(), QStringList({"cardnum", "name", "tel"}));
    // A freshly loaded choice reads the stored file back, with the added item last.
    EXPECT_EQ(loaded(ColumnDialogKind::MemberStatistics).chosen(),
              QStringList({"cardnum,卡号", "name,姓名", "tel,手机"}));
    // The member list keeps its own file and key.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("syslib/myitem.txt"))));
    // The member list's key still holds its defaults because only the statistics list was stored.
    EXPECT_EQ(settings::DisplayedColumns::tabformem(),
              settings::DisplayedColumns::defaultColumns(settings::DisplayedColumns::List::Members));
}

// Loading keeps an item whose dictionary row is gone, so all four items load. store() then refuses
// and selects index 2, which is tel in cardnum, name, tel, yuer. The settings key keeps its
// defaults.
TEST_P(ColumnChoiceTest, AnItemWhoseDictionaryRowIsGoneCannotBeStored) {
    ASSERT_TRUE(column_items::write(path(QStringLiteral("syslib/myitem.txt")),
                                    {QStringLiteral("cardnum,卡号"), QStringLiteral("name,姓名"),
                                     QStringLiteral("tel,手机"), QStringLiteral("yuer,余额")}));
    dm->exec(QStringLiteral("DELETE FROM ddfiled WHERE fiel_name = ?"), {QStringLiteral("tel")});
    const ColumnChoice choice = loaded(ColumnDialogKind::Members);
    ASSERT_EQ(choice.chosen().size(), 4);
    const ColumnChoice::StoreResult result = choice.store();
    EXPECT_FALSE(result.stored);
    EXPECT_EQ(result.message,
              QStringLiteral("右侧显示的字段当中 tel,手机 在系统字段中不存在,请删除掉再保存吧!"));
    EXPECT_EQ(result.select, 2);
    EXPECT_EQ(settings::DisplayedColumns::tabformem(),
              settings::DisplayedColumns::defaultColumns(settings::DisplayedColumns::List::Members));
}

TEST_P(ColumnChoiceTest, NothingChosenCannotBeStored) {
    // The default items appear only while their dictionary rows exist, so deleting both leaves
    // nothing chosen.
    dm->exec(QStringLiteral("DELETE FROM ddfiled WHERE fiel_name IN ('cardnum', 'name')"));
    const ColumnChoice choice = loaded(ColumnDialogKind::Members);
    EXPECT_TRUE(choice.chosen().isEmpty());
    EXPECT_EQ(choice.store().message, QStringLiteral("您没有选择任何要显示的字段名，无法保存"));
}

// Supplies the instantiation for the TEST_P tests of this suite.
VD_ON_BOTH_BACKENDS(ColumnChoiceTest);

// Moving and removing in the right list, on the lists
// member: cardnum name tel yuer; history: lsh xflx buytime.
enum class Op { Up, Down, Remove };
// One step on the right list. refusal is the expected message, and an empty string means the step
// went through.
struct MoveCase {
    ColumnDialogKind kind;
    Op op;
    int position;
    const char* refusal;
    const char* order; // names after the step
};

// The ops array is indexed by the Op value, so its order must match the enum.
void PrintTo(const MoveCase& c, std::ostream* os) {
    static const char* const ops[] = {"Up", "Down", "Remove"};
    *os << (c.kind == ColumnDialogKind::History ? "History" : "Members") << ' ' << ops[int(c.op)] << " at "
        << c.position;
}

// Opens only the SQLite backend; the move rules do not touch stored data.
class ColumnMoves : public MemberDbFixture, public ::testing::WithParamInterface<MoveCase> {
protected:
    void SetUp() override { openBoth(Backend::Sqlite); }
};

// Builds the list "cardnum name tel yuer" for members or "lsh xflx buytime" for history, then
// applies one step. A remove is only carried out when removeRefusal returns empty, as the dialog
// would do.
TEST_P(ColumnMoves, FixedLeadingItemsStayInPlace) {
    const MoveCase c = GetParam();
    ColumnChoice choice(c.kind);
    choice.loadItems(*dm);
    choice.add(c.kind == ColumnDialogKind::History ? QStringLiteral("buytime,消费时间")
                                                   : QStringLiteral("tel,手机"));
    if (c.kind != ColumnDialogKind::History)
        choice.add(QStringLiteral("yuer,余额"));
    QString refusal;
    switch (c.op) {
    case Op::Up:
        refusal = choice.moveUp(c.position);
        break;
    case Op::Down:
        refusal = choice.moveDown(c.position);
        break;
    case Op::Remove:
        refusal = choice.removeRefusal(c.position);
        if (refusal.isEmpty())
            choice.remove(c.position);
        break;
    }
    EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
    QStringList names;
    for (const QString& item : choice.chosen())
        names << column_items::nameOf(item);
    EXPECT_EQ(names.join(u' '), QString::fromUtf8(c.order));
}

constexpr auto M = ColumnDialogKind::Members;
constexpr auto H = ColumnDialogKind::History;
constexpr const char* kMember = "cardnum name tel yuer";
constexpr const char* kHistory = "lsh xflx buytime";

// On the member list the first two rows are fixed. Moving up from row 1 or 2 is refused, and so is
// moving down from row 1; position -1 (no selection) is always refused. Edge moves such as up at 0
// or down at 3 pass silently with no change. Example: down at 2 swaps tel and yuer, giving
// "cardnum name yuer tel". History fixes only its first row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnMoves,
    ::testing::Values(MoveCase{M, Op::Up, -1, "前两行为固定列，不能调整", kMember},
                      MoveCase{M, Op::Up, 0, "", kMember},
                      MoveCase{M, Op::Up, 1, "前两行为固定列，不能调整", kMember},
                      MoveCase{M, Op::Up, 2, "前两行为固定列，不能调整", kMember},
                      MoveCase{M, Op::Up, 3, "", "cardnum name yuer tel"},
                      MoveCase{M, Op::Down, -1, "前两行为固定列，不能调整", kMember},
                      MoveCase{M, Op::Down, 1, "前两行为固定列，不能调整", kMember},
                      MoveCase{M, Op::Down, 2, "", "cardnum name yuer tel"},
                      MoveCase{M, Op::Down, 3, "", kMember},
                      MoveCase{M, Op::Remove, -1, "前两列为固定列，不能删除和调整顺序", kMember},
                      MoveCase{M, Op::Remove, 1, "前两列为固定列，不能删除和调整顺序", kMember},
                      MoveCase{M, Op::Remove, 2, "", "cardnum name yuer"},
                      MoveCase{H, Op::Up, 1, "第一行为固定列，不能调整", kHistory},
                      MoveCase{H, Op::Up, 2, "", "lsh buytime xflx"},
                      MoveCase{H, Op::Down, 0, "第一行为固定列，不能调整", kHistory},
                      MoveCase{H, Op::Down, 1, "", "lsh buytime xflx"},
                      MoveCase{H, Op::Remove, 0, "第一行为固定列，不能删除和调整顺序", kHistory},
                      MoveCase{H, Op::Remove, 1, "", "lsh buytime"}),
    [](const auto& info) {
        // Test names come from PrintTo. A '-' is replaced with "minus" because gtest names accept
        // only letters, digits and underscores, and position -1 would otherwise break the name.
        return caseName(QString::fromStdString(::testing::PrintToString(info.param))
                            .replace(u'-', QStringLiteral("minus")));
    });

class ColumnItemFile : public ProgramFolderTest {};

// The file is written as code page text with CRLF line ends, a blank line, padded spaces and no
// final newline. Reading trims each item and skips blank lines, and a file that does not exist
// reads as an empty list.
TEST_F(ColumnItemFile, ReadsCodePage936WithEitherLineEnd) {
    const QString file = path(QStringLiteral("syslib/items.txt"));
    ASSERT_TRUE(
        writeFileAtomically(file, toAnsi(QStringLiteral("cardnum,卡号\r\n\r\n name,姓名 \r\ntel,手机"))));
    EXPECT_EQ(column_items::read(file), QStringList({"cardnum,卡号", "name,姓名", "tel,手机"}));
    EXPECT_TRUE(column_items::read(path(QStringLiteral("syslib/none.txt"))).isEmpty());
}

} // namespace
} // namespace vd::test
