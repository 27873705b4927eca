/*
 * Tests finding a member by card and showing it. findMember reads a Member by trimmed card number,
 * and MemberSummaryBlock renders a Member into labels named after its fields. CardLookupPanel
 * joins an entry (re1) and a find button (sb1) to both, and reports through its memberFound and
 * lookupFailed signals and a ScriptedPrompter. isCardUsable decides from status and expiry against
 * a FixedClock. Summary cases build a Member straight from a QVariantMap, so no database is needed
 * there. Database tests run on SQLite and Postgres, and the query-plan check runs on SQLite only.
 */
#include "members/card_lookup.h"
#include "members/card_lookup_panel.h"
#include "members/card_status.h"
#include "members/member_summary_block.h"

#include "data/db_fixture.h"
#include "member_rows.h"
#include "support/case_names.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_prompter.h"
#include "util/clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace vd::test {
namespace {

// Builds a Row whose columns are the map's keys and whose values are its values, in the same key
// order, and converts it with Member::fromRow as if it came from the database.
Member memberOf(const QVariantMap& values) {
    return Member::fromRow(Row(std::make_shared<const RowColumns>(values.keys()), values.values()));
}

// Finds a label by object name. A missing label returns a marker text naming the field, so the
// comparison fails readably instead of dereferencing null.
QString shown(const QWidget& block, const char* field) {
    const auto* label = block.findChild<QLabel*>(QString::fromLatin1(field));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QString::fromLatin1(field));
}

// Member columns in, the object name of the label to read, and the UTF-8 text it must show.
struct Shown {
    QVariantMap member;
    const char* field;
    const char* text;
};

// "jifen from jifen 12.5", "birthday from day 25 month 0"; a missing value is "null".
void PrintTo(const Shown& s, std::ostream* os) {
    QStringList values;
    for (auto it = s.member.cbegin(); it != s.member.cend(); ++it)
        values << it.key() + u' ' + (it->isNull() ? QStringLiteral("null") : it->toString());
    *os << s.field << " from " << values.join(u' ').toStdString();
}

class SummaryBlock : public ::testing::TestWithParam<Shown> {};

// jifen and paycount are shown rounded with halves going to the even number: 12.5→12, 13.5→14,
// 2.5→2. Null or non-numeric values show 0. A month or day of 0 shows the unset birthday text.
// isen 0 or null shows the long-term text whatever outdate holds, and yuer shows its shortest
// decimal.
TEST_P(SummaryBlock, ShowsTheValueAsTheOperatorReadsIt) {
    MemberSummaryBlock block;
    block.showMember(memberOf(GetParam().member));
    EXPECT_EQ(shown(block, GetParam().field), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryBlock,
    ::testing::Values(Shown{{{"jifen", 12.5}}, "jifen", "12"}, Shown{{{"jifen", 13.5}}, "jifen", "14"},
                      Shown{{{"jifen", -0.4}}, "jifen", "0"}, Shown{{{"jifen", QVariant()}}, "jifen", "0"},
                      Shown{{{"paycount", QVariant()}}, "paycount", "0"},
                      Shown{{{"paycount", "abc"}}, "paycount", "0"},
                      Shown{{{"paycount", 2.5}}, "paycount", "2"},
                      Shown{{{"month", 0}, {"day", 25}}, "birthday", "未设置"},
                      Shown{{{"month", 12}, {"day", 0}}, "birthday", "未设置"},
                      Shown{{{"month", 12}, {"day", 25}}, "birthday", "12月25日"},
                      Shown{{{"isen", 0}, {"outdate", "2020-01-01 00:00:00"}}, "outdate", "长期有效"},
                      Shown{{{"isen", QVariant()}}, "outdate", "长期有效"},
                      Shown{{{"isen", 1}, {"outdate", "2030-03-01 00:00:00"}}, "outdate", "2030-03-01"},
                      Shown{{{"yuer", 1234567.5}}, "yuer", "1234567.5"},
                      Shown{{{"yuer", 0.1}}, "yuer", "0.1"}, Shown{{{"yuer", QVariant()}}, "yuer", "0"}),
    PrintedName());

// Before any member, yuer reads " 0" with a leading space. An outdate that cannot be read leaves
// the previous expiry text while cardnum updates. reset blanks every other field and puts yuer
// back to " 0".
TEST(SummaryBlockState, UnreadableExpiryKeepsThePreviousTextAndResetEmpties) {
    MemberSummaryBlock block;
    EXPECT_EQ(shown(block, "yuer"), " 0");
    block.showMember(memberOf({{"cardnum", "1"}, {"isen", 1}, {"outdate", "2030-03-01 00:00:00"}}));
    block.showMember(memberOf({{"cardnum", "2"}, {"isen", 1}, {"outdate", "not a date"}}));
    EXPECT_EQ(shown(block, "cardnum"), "2");
    EXPECT_EQ(shown(block, "outdate"), "2030-03-01");

    block.reset();
    for (const char* field : {"cardnum", "name", "memdeji", "birthday", "jifen", "paycount", "outdate"})
        EXPECT_EQ(shown(block, field), "") << field;
    EXPECT_EQ(shown(block, "yuer"), " 0");
}

class CardLookupPanelTest : public DbTest {
protected:
    // Returns early when the base fixture skipped or failed, so no panel is built without a
    // database. Member 1001 is seeded, and both panel signals are recorded into found and failed.
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addMember(*dm, "1001",
                  {{"name", "张三"},
                   {"memdeji", "银卡会员"},
                   {"jifen", 12.5},
                   {"paycount", 13.5},
                   {"yuer", 88.8},
                   {"month", 3},
                   {"day", 15},
                   {"isen", 1},
                   {"outdate", QDate(2030, 3, 1)}});
        // Given the scripted prompter and dialogs so that messages are recorded instead of shown.
        panel = std::make_unique<CardLookupPanel>(*dm, prompter, dialogs);
        // The panel is the context object, so these lambdas are disconnected when the panel is
        // destroyed.
        QObject::connect(panel.get(), &CardLookupPanel::memberFound, panel.get(),
                         [this](const Member& member) { found << member.cardnum; });
        QObject::connect(panel.get(), &CardLookupPanel::lookupFailed, panel.get(),
                         [this](const QString& card) { failed << card; });
    }
    // Widgets are reached by object name, so renaming re1 or sb1 in the panel breaks these
    // helpers.
    QLineEdit* re1() const { return panel->findChild<QLineEdit*>("re1"); }
    void clickFind() const { panel->findChild<QAbstractButton*>("sb1")->click(); }

    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    std::unique_ptr<CardLookupPanel> panel;
    QStringList found;
    QStringList failed;
};
VD_ON_BOTH_BACKENDS(CardLookupPanelTest);

// Spaces and a tab around the card are trimmed. Success prompts nothing, and jifen 12.5 and
// paycount 13.5 show as in the summary block cases.
TEST_P(CardLookupPanelTest, TrimsTheCardAndFillsTheSummary) {
    re1()->setText("  1001\t");
    clickFind();
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(found, QStringList{"1001"});
    const QWidget& block = *panel->summary();
    EXPECT_EQ(shown(block, "cardnum"), "1001");
    EXPECT_EQ(shown(block, "name"), "张三");
    EXPECT_EQ(shown(block, "memdeji"), "银卡会员");
    EXPECT_EQ(shown(block, "birthday"), "3月15日");
    EXPECT_EQ(shown(block, "jifen"), "12");
    EXPECT_EQ(shown(block, "paycount"), "14");
    EXPECT_EQ(shown(block, "outdate"), "2030-03-01");
    EXPECT_EQ(shown(block, "yuer"), "88.8");
}

// An entry of only spaces counts as empty: the card is asked for, and neither signal fires.
TEST_P(CardLookupPanelTest, EnterInAnEmptyEntryAsksForTheCard) {
    re1()->setText("   ");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(re1(), &enter);
    EXPECT_EQ(prompter.texts(), QStringList{"请输入要会员卡号哦"});
    EXPECT_TRUE(found.isEmpty());
    EXPECT_TRUE(failed.isEmpty());
}

// A failed lookup prompts once and emits lookupFailed with the trimmed card, and the summary keeps
// the previous member. The panel's reset then clears the entry and sets yuer back to " 0".
TEST_P(CardLookupPanelTest, UnknownCardKeepsTheLastMember) {
    re1()->setText("1001");
    clickFind();
    re1()->setText(" 100 ");
    clickFind();
    EXPECT_EQ(prompter.texts(), QStringList{"没有找到该会员，请确定卡号是否输错了"});
    EXPECT_EQ(failed, QStringList{"100"});
    EXPECT_EQ(found, QStringList{"1001"});
    EXPECT_EQ(shown(*panel->summary(), "cardnum"), "1001");

    panel->reset();
    EXPECT_EQ(re1()->text(), "");
    EXPECT_EQ(shown(*panel->summary(), "yuer"), " 0");
}

// A card scanner types thirteen digits and Enter in a few milliseconds, and
// some send Enter twice (CR and LF): the member is looked up once, at once.
// Enter again after a while, or after the text changed, looks up again.
TEST_P(CardLookupPanelTest, ScannedCardIsLookedUpOnce) {
    addMember(*dm, "6901234567892", {{"name", "李四"}});
    QWidget window;
    // Parented to a shown window so key events reach the focused entry. Clearing the parent at the
    // end leaves deletion to the unique_ptr rather than the window.
    panel->setParent(&window);
    window.show();
    re1()->setFocus();
    QElapsedTimer scan;
    scan.start();
    QTest::keyClicks(re1(), QStringLiteral("6901234567892"));
    QTest::keyClick(re1(), Qt::Key_Return);
    QTest::keyClick(re1(), Qt::Key_Enter);
    // Checks the premise: if the keys came slower than a scanner's, the single lookup asserted
    // below would not be tested.
    const qint64 took = scan.elapsed();
    EXPECT_LT(took, 50) << "the keys came slower than a scanner's";
    EXPECT_EQ(found, QStringList{"6901234567892"});
    EXPECT_EQ(shown(*panel->summary(), "name"), "李四");
    EXPECT_TRUE(prompter.texts().isEmpty());

    // Another card scanned straight after: looked up.
    QTest::keyClick(re1(), Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A above selects the old card, so these keys replace it.
    QTest::keyClicks(re1(), QStringLiteral("1001"));
    QTest::keyClick(re1(), Qt::Key_Return);
    EXPECT_EQ(found, (QStringList{"6901234567892", "1001"}));
    // The same card again, deliberately, a moment later: looked up again.
    QTest::qWait(600);
    QTest::keyClick(re1(), Qt::Key_Return);
    EXPECT_EQ(found, (QStringList{"6901234567892", "1001", "1001"}));
    panel->setParent(nullptr);
}

using MemberRecord = DbTest;
VD_ON_BOTH_BACKENDS(MemberRecord);

// Card 2002 is added twice, and the first row added (by id) is the one returned. Lookup is by
// exact trimmed card, so "200" finds nothing. Columns become typed fields: regdate keeps only its
// date, and the empty paycount reads 0.
TEST_P(MemberRecord, ReadsTheFirstMemberOfATrimmedCardWithTypedValues) {
    const qint64 first = addMember(*dm, "2002",
                                   {{"name", "李四"},
                                    {"memdeji", "金卡会员"},
                                    {"month", 12},
                                    {"day", 31},
                                    {"isen", 1},
                                    {"outdate", QDate(2031, 1, 2)},
                                    {"regdate", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
                                    {"statu", 2},
                                    {"yuer", 1234.5},
                                    {"jifen", 7.0},
                                    {"tuiper", "1001"}});
    addMember(*dm, "2002", {{"name", "重复"}});
    EXPECT_FALSE(findMember(*dm, "200").has_value());

    const auto m = findMember(*dm, " 2002\t");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->id, first);
    EXPECT_EQ(m->name, "李四");
    EXPECT_EQ(m->memdeji, "金卡会员");
    EXPECT_EQ(std::pair(m->month, m->day), std::pair(12, 31));
    EXPECT_TRUE(m->hasExpiryDate());
    EXPECT_EQ(m->outdate, QDate(2031, 1, 2));
    EXPECT_EQ(m->regdate, QDate(2024, 2, 29));
    EXPECT_EQ(m->statu, 2);
    EXPECT_EQ(m->yuer, 1234.5);
    EXPECT_EQ(m->jifen, 7.0);
    EXPECT_EQ(m->paycount, 0.0); // empty reads 0
    EXPECT_EQ(m->tuiper, "1001");
    // columns keeps the raw row, so values are still readable by column name.
    EXPECT_EQ(m->columns.text("name"), "李四");
}

// SQLite only, since EXPLAIN QUERY PLAN and its detail column are SQLite's.
class CardLookupPlan : public DbFixture {
protected:
    void SetUp() override { open(Backend::Sqlite); }
};

// The lookup SQL must search ix_member_cardnum with an equality on cardnum, not scan the table.
// The whole plan is printed when it fails.
TEST_F(CardLookupPlan, SearchesTheCardNumberIndex) {
    QStringList plan;
    for (const Row& step : dm->select("EXPLAIN QUERY PLAN " + memberByCardSql(), {"1001"}))
        plan << step.text("detail");
    EXPECT_TRUE(plan.join('\n').contains("USING INDEX ix_member_cardnum (cardnum=?)"))
        << plan.join('\n').toStdString();
}

// A named case: the columns of member C1 and the expected verdict.
struct Usability {
    const char* name;
    QVariantMap member; // empty: no such member
    bool usable;
};

void PrintTo(const Usability& u, std::ostream* os) {
    *os << u.name;
}

// The parameter pairs a backend with a case, so every case runs on both databases.
class CardStatus : public DbFixture, public ::testing::WithParamInterface<std::tuple<Backend, Usability>> {
protected:
    void SetUp() override { open(std::get<0>(GetParam())); }
};

TEST_P(CardStatus, DecidesWhetherTheCardMayBeUsed) {
    // Now is 2024-06-15 18:30. Expiry compares against this date.
    const FixedClock clock(QDateTime(QDate(2024, 6, 15), QTime(18, 30)));
    const Usability& u = std::get<1>(GetParam());
    if (!u.member.isEmpty())
        addMember(*dm, "C1", u.member);
    // The card is passed with spaces around it, so trimming is tested too. An unknown card counts
    // as usable, and so does an empty status.
    EXPECT_EQ(isCardUsable(*dm, clock, " C1 "), u.usable);
}

// The last minute of the day before the clock's date, so a card expiring then is already expired
// at 18:30 the next day.
const QDateTime yesterday(QDate(2024, 6, 14), QTime(23, 59));
const QDate today(2024, 6, 15);

INSTANTIATE_TEST_SUITE_P(
    Cases, CardStatus,
    ::testing::Combine(
        ::testing::Values(Backend::Sqlite, Backend::Postgres),
        ::testing::Values(
            Usability{"NotFound", {}, true}, Usability{"Normal", {{"statu", 0}, {"isen", 0}}, true},
            Usability{"EmptyStatus", {{"name", "x"}}, true},
            Usability{"Locked", {{"statu", 1}, {"isen", 0}}, false},
            Usability{"Lost", {{"statu", 2}, {"isen", 0}}, false},
            Usability{"ExpiredYesterday", {{"statu", 0}, {"isen", 1}, {"outdate", yesterday}}, false},
            Usability{"ExpiresToday", {{"statu", 0}, {"isen", 1}, {"outdate", today}}, true},
            Usability{"ExpiresLater", {{"statu", 0}, {"isen", 1}, {"outdate", today.addYears(1)}}, true},
            Usability{"LockedNotExpired", {{"statu", 1}, {"isen", 1}, {"outdate", today}}, false},
            Usability{"ExpiryWithoutDate", {{"statu", 0}, {"isen", 1}}, false})),
    [](const ::testing::TestParamInfo<std::tuple<Backend, Usability>>& info) {
        // Each name is the backend's name, an underscore and the case name, so a failure names
        // both.
        return std::string(backendName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

} // namespace
} // namespace vd::test
