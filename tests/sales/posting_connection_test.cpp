#include "sales/sale_reversal.h"
#include "server_faults.h"
#include "three_postings.h"

namespace vd::test {
namespace {

using AtCommit = PgProxy::AtCommit;

struct KindCase {
    Kind kind;
    const char* name;
    const char* table;   // the posting's main row
    const char* marker;  // of its serial numbers
    const char* written; // a table the posting writes after its main row
};

// The shop's server restarts, crashes or ends the counter's session while a
// posting is under way: the posting is stored once, under the next serial
// number, or reported; the member's figures move exactly once.
class PostingConnectionTest : public ThreePostingsTest {
protected:
    void SetUp() override {
        ThreePostingsTest::SetUp();
        if (IsSkipped())
            return;
        setUpShop({.memberPoints = 1000, .giftStock = 50, .salePayment = PaymentMethod::Cash});
    }

    // The server ends the session in the middle of the next insert into `table`.
    void endSessionAtNextInsert(const QString& table) {
        dm->exec(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS ended"));
        dm->exec(QStringLiteral("ALTER SEQUENCE ended RESTART"));
        dm->exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION end_once() RETURNS trigger LANGUAGE plpgsql AS $$ "
            "BEGIN IF nextval('ended') = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); "
            "PERFORM pg_sleep(5); END IF; RETURN NEW; END $$"));
        dm->exec(QStringLiteral("DROP TRIGGER IF EXISTS end_once ON %1").arg(table));
        dm->exec(QStringLiteral("CREATE TRIGGER end_once BEFORE INSERT ON %1 FOR EACH ROW "
                                "EXECUTE FUNCTION end_once()")
                     .arg(table));
    }

    // The member's and the referrer's figures and the gift's stock.
    std::vector<double> figures() {
        const Row b = member(QStringLiteral("B"));
        return {b.num("yuer"), b.num("jifen"), b.num("paycount"), member(QStringLiteral("R")).num("jifen"),
                dm->scalar(QStringLiteral("SELECT nowhave FROM huliping WHERE sid = 'A'")).toDouble()};
    }
};
INSTANTIATE_TEST_SUITE_P(Backends, PostingConnectionTest, ::testing::Values(Backend::Postgres),
                         backendParamName);

TEST_P(PostingConnectionTest, EachPostingIsStoredOnceWhateverTheServerDoes) {
    const KindCase kinds[] = {
        {Kind::Sale, "sale", "dindang", "BH", "buydemo"},
        {Kind::Recharge, "recharge", "inpay", "CZ", "inpay"},
        {Kind::Redemption, "redemption", "getliping", "LP", "getlpminxi"},
    };
    struct Fault {
        const char* what;
        AtCommit at; // Pass: the session is ended in the middle of the posting
        bool crash;  // the server crashed meanwhile (its crash marker changes)
    };
    const Fault faults[] = {
        {"session ended in the middle", AtCommit::Pass, false},
        {"COMMIT never reached the server", AtCommit::DropBefore, false},
        {"answer to COMMIT lost", AtCommit::DropAnswer, false},
        {"answer to COMMIT lost, server crashed", AtCommit::DropAnswer, true},
        {"COMMIT lost, server crashed", AtCommit::DropBefore, true},
    };
    PgProxy proxy(config().host, config().port);
    RecordingObserver observer;
    auto db = another(throughProxy(config(), proxy), &observer);
    const DbConfig server = config();

    for (const KindCase& k : kinds) {
        SCOPED_TRACE(k.name);
        const QString table = QString::fromLatin1(k.table);
        // What one posting changes, from one without any fault.
        const std::vector<double> start = figures();
        ASSERT_TRUE(post(k.kind, *db).done);
        const std::vector<double> afterOne = figures();
        int posted = 1;
        for (const Fault& f : faults) {
            SCOPED_TRACE(f.what);
            if (f.at == AtCommit::Pass)
                endSessionAtNextInsert(QString::fromLatin1(k.written));
            else
                proxy.atNextCommit(f.at, [&] {
                    if (f.crash)
                        resetAsAfterACrash(server);
                });
            const PostingOutcome outcome = post(k.kind, *db);
            if (f.at == AtCommit::Pass)
                dm->exec(QStringLiteral("DROP TRIGGER end_once ON %1").arg(QString::fromLatin1(k.written)));
            ++posted;
            EXPECT_TRUE(outcome.done) << outcome.message.toStdString();
            EXPECT_EQ(outcome.serial,
                      QStringLiteral("20240305%1%2").arg(QString::fromLatin1(k.marker)).arg(posted));
            EXPECT_EQ(count(table), posted);
            const std::vector<double> now = figures();
            for (std::size_t i = 0; i < now.size(); ++i)
                EXPECT_DOUBLE_EQ(now[i], start[i] + posted * (afterOne[i] - start[i])) << "figure " << i;
        }
    }
    const Database::ConnectionCounts counts = db->connectionCounts();
    EXPECT_EQ(counts.commitsConfirmed, 6);
    EXPECT_EQ(counts.commitsRedone, 6);
    EXPECT_EQ(counts.commitsUnknown, 0);
    EXPECT_EQ(observer.texts, QStringList{Database::reconnectingText()});
}

// An undo whose answer to COMMIT was lost while the server crashed: the undo
// log tells that it was stored, and the order is not undone twice.
TEST_P(PostingConnectionTest, UndoWhoseAnswerWasLostInACrashIsFoundStored) {
    PgProxy proxy(config().host, config().port);
    auto db = another(throughProxy(config(), proxy));
    const PostingOutcome sale = post(Kind::Sale, *db);
    ASSERT_TRUE(sale.done);
    const std::vector<double> before = figures();
    const DbConfig server = config();
    proxy.atNextCommit(AtCommit::DropAnswer, [&] { resetAsAfterACrash(server); });
    const PostingOutcome undo = SaleReversal(*db).reverse(
        {sale.serial, RefundMethod::ToCard, QString(), QStringLiteral("店长")}, clock);
    EXPECT_TRUE(undo.done) << undo.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("undolog")), 1);
    EXPECT_EQ(count(QStringLiteral("dindang")), 0);
    EXPECT_EQ(db->connectionCounts().commitsConfirmed, 1);
    EXPECT_DOUBLE_EQ(figures()[0], before[0] + 50) << "refunded once";
}

} // namespace
} // namespace vd::test
