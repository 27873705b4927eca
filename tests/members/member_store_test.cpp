/*
 * Tests MemberStore's add, change and photo on both backends, with a fixed clock so history and
 * audit rows carry kNow. Member, points history and audit rows live in the main database, while
 * photos are counted in Db::Pic. Several tests check that a refused or failing save touches
 * neither. The cases cover duplicate cards, the balance guard without the recharge right, two
 * connections adding one card, the referrer's credit, one photo row per card, overwriting on
 * change, auditing, merging form figures with postings made meanwhile, rollback and typed
 * extension values.
 */
#include "member_form_fixture.h"
#include "members/member_store.h"
#include "util/clock.h"

#include <chrono>
#include <future>

namespace vd::test {
namespace {

// Both the store's clock and the expected chgdate and logtime use this instant.
const QDateTime kNow(QDate(2024, 5, 17), QTime(10, 30, 0));
// Every right, so only the balance test's clerk meets a rights refusal.
const Rights kEvery = Rights::all();

class MemberStoreTest : public MemberFormFixture, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override { openMembers(GetParam()); }

    // Minimal values for a new member; the referrer goes in tuiper, which add credits when it
    // names an existing card.
    static MemberValues newMember(const QString& card, const QString& name, const QString& referrer = {}) {
        MemberValues m;
        m.cardnum = card;
        m.name = name;
        m.tuiper = referrer;
        m.sex = QStringLiteral("男");
        m.regdate = kNow.date();
        m.outdate = kNow.date();
        return m;
    }

    FixedClock clock{kNow};
};
VD_ON_BOTH_BACKENDS(MemberStoreTest);

TEST_P(MemberStoreTest, AddingAnExistingCardWritesNothing) {
    addMember(QStringLiteral("R1"), QStringLiteral("推荐人"), 5);
    addMember(QStringLiteral("1001"), QStringLiteral("张三"));
    MemberStore store(*dm, clock);
    // The referrer is given too, so the test also shows that a duplicate earns R1 no points.
    EXPECT_EQ(store.add(newMember(QStringLiteral("1001"), QStringLiteral("李四"), QStringLiteral("R1")),
                        jpeg(Qt::red), 10, kEvery),
              MemberStore::Outcome::DuplicateCard);
    EXPECT_EQ(count(QStringLiteral("member")), 2);
    EXPECT_EQ(member(QStringLiteral("1001"))->text(QStringLiteral("name")), "张三");
    EXPECT_EQ(member(QStringLiteral("R1"))->num(QStringLiteral("jifen")), 5.0);
    EXPECT_EQ(count(QStringLiteral("mingxi")), 0);
    // The photo table is in the Db::Pic database, so it is counted there.
    EXPECT_EQ(count(QStringLiteral("mempic"), Db::Pic), 0);
}

// The store asks the same as the form before it writes: without the recharge
// right, a new member's balance other than 0, or a balance that differs from
// the one the form showed (from the stored one when it showed none), is
// refused with nothing written.
TEST_P(MemberStoreTest, ABalanceSetWithoutTheRechargeRightIsNeverWritten) {
    Rights clerk;
    // Rights entries are indexed by the right's constant minus one; only add and edit are granted,
    // so the recharge right is missing.
    clerk.d[kRightAddMember - 1] = clerk.d[kRightEditMember - 1] = 1;
    MemberStore store(*dm, clock);
    MemberValues added = newMember(QStringLiteral("1001"), QStringLiteral("张三"));
    added.yuer = 100;
    // A new member with balance 100 is refused, and its photo is not written either.
    EXPECT_EQ(store.add(added, jpeg(Qt::red), 0, clerk), MemberStore::Outcome::BalanceRefused);
    EXPECT_FALSE(member(QStringLiteral("1001")));
    EXPECT_EQ(count(QStringLiteral("mempic"), Db::Pic), 0);
    added.yuer = 0;
    ASSERT_EQ(store.add(added, std::nullopt, 0, clerk), MemberStore::Outcome::Saved);
    // Stored balance 30 stands for a posting made after the form loaded.
    dm->exec(QStringLiteral("UPDATE member SET yuer = 30 WHERE cardnum = '1001'"));

    MemberValues changed = added;
    changed.name = QStringLiteral("张三丰");
    changed.jifen = 5;
    // Trace: with nothing shown, 80 is compared with the stored 30 and refused. Shown 80 with
    // saved 80 is untouched, so the save passes and 30 stays. Shown 80 with saved 50 is a change
    // and is refused. With nothing shown, 30 matches the stored value.
    const struct {
        double balance;
        std::optional<MemberStore::Figures> shown;
        MemberStore::Outcome outcome;
    } cases[] = {
        {80, std::nullopt, MemberStore::Outcome::BalanceRefused},
        {80, MemberStore::Figures{80, 0, 0}, MemberStore::Outcome::Saved}, // left as shown: 30 stays
        {50, MemberStore::Figures{80, 0, 0}, MemberStore::Outcome::BalanceRefused},
        {30, std::nullopt, MemberStore::Outcome::Saved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        changed.yuer = c.balance;
        EXPECT_EQ(store.change(changed, jpeg(Qt::green), clerk, c.shown), c.outcome);
        const auto row = member(QStringLiteral("1001"));
        // The balance stays 30 whether the save was refused or passed.
        EXPECT_EQ(row->num(QStringLiteral("yuer")), 30);
        EXPECT_EQ(row->text(QStringLiteral("name")),
                  c.outcome == MemberStore::Outcome::Saved ? "张三丰" : "张三");
        // Resetting the name lets each case show its own outcome.
        dm->exec(QStringLiteral("UPDATE member SET name = '张三' WHERE cardnum = '1001'"));
    }
    // Only the two saved changes wrote a photo, and they share one row for the card.
    EXPECT_EQ(count(QStringLiteral("mempic"), Db::Pic), 1);
}

// Another counter adding the same card meanwhile waits for the first one and
// then finds the card taken: a card number stands for one member.
TEST_P(MemberStoreTest, TwoCountersCannotAddTheSameCard) {
    using namespace std::chrono_literals;
    // The open transaction keeps the first add uncommitted, so the second connection's add for the
    // same card must wait on it.
    Transaction held(*dm);
    ASSERT_EQ(
        MemberStore(*dm, clock).add(newMember(QStringLiteral("1001"), QStringLiteral("张三")), {}, 0, kEvery),
        MemberStore::Outcome::Saved);
    // The thread builds its own Database from the config, so the two adds run on separate
    // connections.
    auto other = std::async(std::launch::async, [config = config()] {
        Database second(config);
        FixedClock secondClock{kNow};
        return MemberStore(second, secondClock)
            .add(newMember(QStringLiteral("1001"), QStringLiteral("李四")), {}, 0, kEvery);
    });
    // A timeout shows the second add is blocked, not refused early, while the first is
    // uncommitted.
    EXPECT_EQ(other.wait_for(500ms), std::future_status::timeout);
    held.commit();
    EXPECT_EQ(other.get(), MemberStore::Outcome::DuplicateCard);
    EXPECT_EQ(count(QStringLiteral("member")), 1);
}

// referrer goes in tuiper and points is add's third argument; the expected values are R1's points
// afterwards, starting from 5, and the count of mingxi rows.
struct ReferralCase {
    const char* name;
    const char* referrer;
    int points;
    double expectedReferrerPoints;
    int expectedHistoryRows;
};

void PrintTo(const ReferralCase& c, std::ostream* os) {
    *os << c.name;
}

class MemberReferralTest : public MemberFormFixture,
                           public ::testing::WithParamInterface<std::tuple<Backend, ReferralCase>> {
protected:
    void SetUp() override { openMembers(std::get<0>(GetParam())); }
    FixedClock clock{kNow};
};

TEST_P(MemberReferralTest, ANewMemberCreditsItsReferrer) {
    const ReferralCase& c = std::get<1>(GetParam());
    addMember(QStringLiteral("R1"), QStringLiteral("推荐人"), 5);
    MemberValues m;
    m.cardnum = QStringLiteral("1002");
    m.name = QStringLiteral("王小明");
    m.tuiper = QString::fromUtf8(c.referrer);
    // The new member has no photo, so only the credit and its history are under test.
    ASSERT_EQ(MemberStore(*dm, clock).add(m, std::nullopt, c.points, kEvery), MemberStore::Outcome::Saved);

    EXPECT_EQ(member(QStringLiteral("R1"))->num(QStringLiteral("jifen")), c.expectedReferrerPoints);
    const auto history = dm->select(QStringLiteral("SELECT * FROM mingxi"));
    ASSERT_EQ(int(history.size()), c.expectedHistoryRows);
    // TenPoints: R1 goes from 5 to 15, and the one history row records old 5, change 10, end 15.
    if (c.expectedHistoryRows == 1) {
        const Row& h = history.front();
        EXPECT_EQ(h.text(QStringLiteral("cardnum")), "R1");
        EXPECT_EQ(h.time(QStringLiteral("chgdate")), kNow);
        EXPECT_EQ(h.num(QStringLiteral("oldnum")), 5.0);
        EXPECT_EQ(h.num(QStringLiteral("chgnum")), double(c.points));
        EXPECT_EQ(h.num(QStringLiteral("endnum")), 5.0 + c.points);
        EXPECT_EQ(h.text(QStringLiteral("dem")), "推荐会员1002姓名:王小明获得赠送积分");
        // A null type sets a referral credit apart from manual points rows, which carry
        // kManualPointsType.
        EXPECT_TRUE(h.isNull(QStringLiteral("type")));
    }
    const auto added = member(QStringLiteral("1002"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->integer(QStringLiteral("serisel")), 9);
    // py holds the name's initials, just as 李四 gives ls in the change test.
    EXPECT_EQ(added->text(QStringLiteral("py")), "wxm");
}

// Each referral case runs on both backends.
INSTANTIATE_TEST_SUITE_P(
    Backends, MemberReferralTest,
    ::testing::Combine(::testing::Values(Backend::Sqlite, Backend::Postgres),
                       ::testing::Values(ReferralCase{"TenPoints", "R1", 10, 15, 1},
                                         ReferralCase{"NoPointsConfigured", "R1", 0, 5, 0},
                                         ReferralCase{"UnknownReferrer", "R9", 10, 5, 0},
                                         ReferralCase{"NoReferrer", "", 10, 5, 0})),
    [](const auto& info) {
        // Names join the backend's name and the case name with an underscore.
        return std::string(backendName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

TEST_P(MemberStoreTest, EverySaveLeavesOnePhotoRowPerCard) {
    MemberStore store(*dm, clock);
    MemberValues m = newMember(QStringLiteral("1001"), QStringLiteral("张三"));
    ASSERT_EQ(store.add(m, jpeg(Qt::red), 0, kEvery), MemberStore::Outcome::Saved);
    ASSERT_EQ(store.change(m, jpeg(Qt::green), kEvery), MemberStore::Outcome::Saved);
    ASSERT_EQ(store.change(m, std::nullopt, kEvery),
              MemberStore::Outcome::Saved); // no photo: the stored one stays
    ASSERT_EQ(store.change(m, jpeg(Qt::blue), kEvery), MemberStore::Outcome::Saved);
    // Saving the same photo twice still leaves a single row.
    ASSERT_EQ(store.change(m, jpeg(Qt::blue), kEvery), MemberStore::Outcome::Saved);
    const auto rows = dm->select(QStringLiteral("SELECT * FROM mempic WHERE cardnum = ?"), {"1001"}, Db::Pic);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().bytes(QStringLiteral("pic")), jpeg(Qt::blue));
    // Photos are stored with the extension .jpg.
    EXPECT_EQ(rows.front().text(QStringLiteral("ext")), ".jpg");
    EXPECT_EQ(store.photo(QStringLiteral("1001")), jpeg(Qt::blue));
    // A card with no photo row gives empty bytes.
    EXPECT_TRUE(store.photo(QStringLiteral("1002")).isEmpty());
}

TEST_P(MemberStoreTest, ChangeOverwritesTheMemberAndRefusesAnUnknownCard) {
    addField(QStringLiteral("uzone"), QStringLiteral("区域"), QStringLiteral("C"));
    MemberStore store(*dm, clock);
    MemberValues m = newMember(QStringLiteral("1001"), QStringLiteral("张三"));
    m.extension = {{QStringLiteral("uzone"), QStringLiteral("东区")}};
    ASSERT_EQ(store.add(m, std::nullopt, 0, kEvery), MemberStore::Outcome::Saved);
    // The id is kept to show that change updates the row in place.
    const qint64 id = member(QStringLiteral("1001"))->integer(QStringLiteral("id"));

    m.name = QStringLiteral("李四");
    m.yuer = 12.5;
    m.statu = 2;
    m.extension = {{QStringLiteral("uzone"), QStringLiteral("西区")}};
    ASSERT_EQ(store.change(m, std::nullopt, kEvery), MemberStore::Outcome::Saved);
    const auto changed = member(QStringLiteral("1001"));
    EXPECT_EQ(changed->integer(QStringLiteral("id")), id);
    EXPECT_EQ(changed->text(QStringLiteral("name")), "李四");
    // py is recomputed from the new name.
    EXPECT_EQ(changed->text(QStringLiteral("py")), "ls");
    EXPECT_EQ(changed->num(QStringLiteral("yuer")), 12.5);
    EXPECT_EQ(changed->integer(QStringLiteral("statu")), 2);
    EXPECT_EQ(changed->integer(QStringLiteral("serisel")), 0);
    EXPECT_EQ(changed->text(QStringLiteral("uzone")), "西区");

    MemberValues unknown = newMember(QStringLiteral("9999"), QStringLiteral("王五"));
    // An unknown card is NotFound, and neither a member row nor its photo is written.
    EXPECT_EQ(store.change(unknown, jpeg(Qt::red), kEvery), MemberStore::Outcome::NotFound);
    EXPECT_EQ(count(QStringLiteral("member")), 1);
    EXPECT_EQ(count(QStringLiteral("mempic"), Db::Pic), 0);
}

// Level, card status and expiry date changed in the form each leave an audit
// row with the old and new value and the operator; a save that changes none of
// them leaves none.
TEST_P(MemberStoreTest, LevelStatusAndExpiryChangesAreAudited) {
    MemberValues m = newMember(QStringLiteral("1001"), QStringLiteral("张三"));
    m.memdeji = QStringLiteral("普通会员");
    ASSERT_EQ(MemberStore(*dm, clock).add(m, std::nullopt, 0, kEvery), MemberStore::Outcome::Saved);
    // The store made with an operator name writes it into per of each audit row; the first change
    // alters only the name and leaves no row.
    MemberStore store(*dm, clock, QStringLiteral("店长"));
    m.name = QStringLiteral("张三丰");
    ASSERT_EQ(store.change(m, std::nullopt, kEvery), MemberStore::Outcome::Saved);
    m.memdeji = QStringLiteral("金卡会员");
    m.statu = 2;
    // With isen false the expiry shows as 无期限, so turning it on records 无期限 to 2025-05-31 and
    // turning it off records the reverse.
    m.isen = true;
    m.outdate = QDate(2025, 5, 31);
    ASSERT_EQ(store.change(m, std::nullopt, kEvery), MemberStore::Outcome::Saved);
    m.isen = false;
    ASSERT_EQ(store.change(m, std::nullopt, kEvery), MemberStore::Outcome::Saved);

    QStringList rows;
    for (const Row& row : dm->select(QStringLiteral(
             "SELECT kind, per, logtime, cardnum, field, oldval, newval, dem FROM auditlog ORDER BY id")))
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                    .arg(row.text("kind"), row.text("per"), row.time("logtime").toString(Qt::ISODate),
                         row.text("cardnum"), row.text("field"), row.text("oldval"), row.text("newval"),
                         row.text("dem"));
    // Within a save, rows come in the order level, status, expiry; status 2 reads 挂失 and the
    // earlier status reads 正常.
    EXPECT_EQ(rows.join('\n').toStdString(),
              "修改会员资料|店长|2024-05-17T10:30:00|1001|memdeji|普通会员|金卡会员|"
              "会员等级由普通会员改为金卡会员\n"
              "修改会员资料|店长|2024-05-17T10:30:00|1001|statu|正常|挂失|卡状态由正常改为挂失\n"
              "修改会员资料|店长|2024-05-17T10:30:00|1001|outdate|无期限|2025-05-31|过期时间由无期限改为2025-"
              "05-31\n"
              "修改会员资料|店长|2024-05-17T10:30:00|1001|outdate|2025-05-31|无期限|过期时间由2025-05-"
              "31改为无期限");
}

// The form opened member 1001 with balance 50, spending 100 and 40 points;
// before the operator saved, a counter posted and the stored figures became
// balance 30, spending 120 and 60 points.
struct FormFiguresCase {
    const char* name;
    MemberStore::Figures saved; // what the form saves
    MemberStore::Figures expected;
    const char* historyNote; // the points row the save adds; empty when none
};

void PrintTo(const FormFiguresCase& c, std::ostream* os) {
    *os << c.name;
}

class FormFiguresTest : public MemberFormFixture,
                        public ::testing::WithParamInterface<std::tuple<Backend, FormFiguresCase>> {
protected:
    void SetUp() override { openMembers(std::get<0>(GetParam())); }
    FixedClock clock{kNow};
};

TEST_P(FormFiguresTest, FiguresLeftAsShownKeepWhatWasPostedMeanwhile) {
    const FormFiguresCase& c = std::get<1>(GetParam());
    // Stored figures after the counter's sale are 60 points, balance 30 and spending 120, against
    // the 50, 100 and 40 the form showed.
    addMember(QStringLiteral("1001"), QStringLiteral("张三"), 60);
    dm->exec(QStringLiteral("UPDATE member SET yuer = 30, paycount = 120 WHERE cardnum = '1001'"));
    // The counter's sale left its history row ending at 60.
    dm->exec(QStringLiteral("INSERT INTO mingxi (cardnum, lsh, oldnum, chgnum, endnum, type) "
                            "VALUES ('1001', '20240517BH1', 40, 20, 60, 1)"));
    MemberValues m;
    m.cardnum = QStringLiteral("1001");
    m.name = QStringLiteral("张三");
    m.yuer = c.saved.yuer;
    m.paycount = c.saved.paycount;
    m.jifen = c.saved.jifen;
    // The shown figures are passed so the store can tell untouched figures from changed ones.
    ASSERT_EQ(MemberStore(*dm, clock).change(m, std::nullopt, kEvery, MemberStore::Figures{50, 100, 40}),
              MemberStore::Outcome::Saved);

    const auto row = member(QStringLiteral("1001"));
    EXPECT_EQ(row->num(QStringLiteral("yuer")), c.expected.yuer);
    EXPECT_EQ(row->num(QStringLiteral("paycount")), c.expected.paycount);
    EXPECT_EQ(row->num(QStringLiteral("jifen")), c.expected.jifen);
    const auto last = dm->selectOne(QStringLiteral("SELECT * FROM mingxi ORDER BY id DESC LIMIT 1"));
    // An empty note means no points row is added, leaving only the counter's row.
    if (*c.historyNote == 0) {
        EXPECT_EQ(count(QStringLiteral("mingxi")), 1);
        return;
    }
    ASSERT_EQ(count(QStringLiteral("mingxi")), 2);
    // The row starts where the counter's ended, so the chain stays whole.
    EXPECT_EQ(last->num(QStringLiteral("oldnum")), 60.0);
    // PointsSet: 500 minus the stored 60 gives a change of 440.
    EXPECT_EQ(last->num(QStringLiteral("chgnum")), c.expected.jifen - 60);
    EXPECT_EQ(last->num(QStringLiteral("endnum")), c.expected.jifen);
    EXPECT_EQ(last->integer(QStringLiteral("type")), MemberStore::kManualPointsType);
    EXPECT_EQ(last->text(QStringLiteral("dem")), QString::fromUtf8(c.historyNote));
    EXPECT_EQ(last->time(QStringLiteral("chgdate")), kNow);
}

// BalanceSet overwrites only the balance, while spending and points keep the counter's 120 and 60.
// PointsSetToWhatIsStored differs from the shown 40 but equals the stored 60, so no points row is
// written.
INSTANTIATE_TEST_SUITE_P(
    Backends, FormFiguresTest,
    ::testing::Combine(
        ::testing::Values(Backend::Sqlite, Backend::Postgres),
        ::testing::Values(
            FormFiguresCase{"AllLeftAsShown", {50, 100, 40}, {30, 120, 60}, ""},
            FormFiguresCase{"BalanceSet", {80, 100, 40}, {80, 120, 60}, ""},
            FormFiguresCase{"PointsSet", {50, 100, 500}, {30, 120, 500}, "修改会员资料：积分由60改为500"},
            FormFiguresCase{"PointsSetToWhatIsStored", {50, 100, 60}, {30, 120, 60}, ""},
            FormFiguresCase{"PointsLowered", {50, 100, 0}, {30, 120, 0}, "修改会员资料：积分由60改为0"})),
    [](const auto& info) {
        return std::string(backendName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

TEST_P(MemberStoreTest, AFailedAddWritesNeitherMemberNorCreditNorPhoto) {
    addMember(QStringLiteral("R1"), QStringLiteral("推荐人"), 5);
    MemberValues m = newMember(QStringLiteral("1002"), QStringLiteral("王小明"), QStringLiteral("R1"));
    // A column the member table lacks makes the save throw DbError.
    m.extension = {{QStringLiteral("unosuchcolumn"), QStringLiteral("x")}};
    EXPECT_THROW(MemberStore(*dm, clock).add(m, jpeg(Qt::red), 10, kEvery), DbError);
    // Nothing survives the failure: no member, no credit to R1, no history, no photo, and no
    // transaction left open on either database.
    EXPECT_FALSE(member(QStringLiteral("1002")));
    EXPECT_EQ(member(QStringLiteral("R1"))->num(QStringLiteral("jifen")), 5.0);
    EXPECT_EQ(count(QStringLiteral("mingxi")), 0);
    EXPECT_EQ(count(QStringLiteral("mempic"), Db::Pic), 0);
    EXPECT_FALSE(dm->inTransaction(Db::Main));
    EXPECT_FALSE(dm->inTransaction(Db::Pic));
}

TEST_P(MemberStoreTest, ExtensionValuesKeepTheirTypes) {
    addField(QStringLiteral("uzone"), QStringLiteral("区域"), QStringLiteral("C"));
    addField(QStringLiteral("uamount"), QStringLiteral("金额"), QStringLiteral("N"), 12, 2);
    addField(QStringLiteral("uday"), QStringLiteral("纪念日"), QStringLiteral("D"));
    addField(QStringLiteral("unote"), QStringLiteral("说明"), QStringLiteral("M"), 200);
    MemberValues m = newMember(QStringLiteral("1001"), QStringLiteral("张三"));
    m.extension = {{QStringLiteral("uzone"), QStringLiteral("东区")},
                   {QStringLiteral("uamount"), 12.75},
                   {QStringLiteral("uday"), QDate(2023, 2, 28)},
                   {QStringLiteral("unote"), QStringLiteral("第一行\n第二行")}};
    // A text, a number, a date and a multi-line memo each read back with their own type and value.
    ASSERT_EQ(MemberStore(*dm, clock).add(m, std::nullopt, 0, kEvery), MemberStore::Outcome::Saved);
    const auto row = member(QStringLiteral("1001"));
    EXPECT_EQ(row->text(QStringLiteral("uzone")), "东区");
    EXPECT_EQ(row->num(QStringLiteral("uamount")), 12.75);
    EXPECT_EQ(row->date(QStringLiteral("uday")), QDate(2023, 2, 28));
    EXPECT_EQ(row->text(QStringLiteral("unote")), "第一行\n第二行");
}

} // namespace
} // namespace vd::test
