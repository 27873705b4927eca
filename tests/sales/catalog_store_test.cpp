/*
 * Tests the catalogue store on both database backends through the DbTest fixture. Each step builds
 * a fresh CatalogStore over the fixture connection `dm` and compares outcomes by saved flag and
 * operator message. Helpers read tables straight through `dm`, so the tests check stored rows, not
 * only what the store reports. Fault helpers add triggers that make a write or a commit fail. This
 * shows that a gift row in the main database and its picture row in the picture database are kept
 * or dropped together. A last test checks the gift save refusals without any database.
 */
#include "db_fixture.h"
#include "sales/catalog_store.h"

#include <QStringList>
#include <chrono>
#include <future>

namespace vd {
// Readable failures for the catalogue's save outcomes.
void PrintTo(const CatalogStore::Outcome& outcome, std::ostream* os) {
    *os << (outcome.saved ? "saved: " : "refused: ") << outcome.message.toStdString();
}
} // namespace vd

namespace vd::test {
namespace {

class CatalogStoreTest : public DbTest {
protected:
    // A new store over the shared connection on every call, so no store state carries between
    // steps and each read sees only what the database holds.
    CatalogStore store() { return CatalogStore(*dm); }

    // Row count of `table` in the chosen database; the table name is formatted into the SQL text
    // rather than bound.
    int count(const QString& table, Db db = Db::Main) {
        return dm->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table), {}, db).toInt();
    }

    QStringList productCodes() {
        QStringList codes;
        for (const Product& p : store().products())
            codes << p.bm;
        return codes;
    }

    // Each picture row as "sid|pic|ext" in id order, so a spare second row of the same number
    // stays visible and distinct; the tests store short ASCII markers, read back as Latin-1.
    QStringList pictureRows() {
        QStringList rows;
        for (const Row& row :
             dm->select(QStringLiteral("SELECT sid, pic, ext FROM spic ORDER BY id"), {}, Db::Pic))
            rows << row.text("sid") + QLatin1Char('|') + QString::fromLatin1(row.bytes("pic")) +
                        QLatin1Char('|') + row.text("ext");
        return rows;
    }

    // Makes every write of `event` on `table` fail, as a full disk would.
    void failOn(const QString& event, const QString& table, Db db) {
        // The lowercased event names the trigger, e.g. INSERT gives vd_fail_insert, so an INSERT
        // and a DELETE failure can sit on the same table at once.
        const QString trigger = QStringLiteral("vd_fail_") + event.toLower();
        // On SQLite the trigger goes into the given database file and RAISE(ABORT) fails the
        // statement that fires it.
        if (isSqlite()) {
            dm->exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 "
                                    "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                         .arg(trigger, event, table),
                     {}, db);
            return;
        }
        // On PostgreSQL the `db` argument is not passed on; CREATE OR REPLACE lets the shared
        // function be defined again by a later call.
        dm->exec(QStringLiteral("CREATE OR REPLACE FUNCTION vd_fail() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$ BEGIN RAISE EXCEPTION 'injected failure'; END $$"));
        dm->exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION vd_fail()")
                     .arg(trigger, event, table));
    }

    // Each gift as sid, name, redeemed count and total count, read through the store itself, so
    // comparing before and after a failed save catches any change to them.
    QStringList giftRows() {
        QStringList rows;
        for (const Gift& g : store().gifts())
            rows << QStringList{g.sid, g.name, catalogNumberText(g.outhave), catalogNumberText(g.tnum)}.join(
                        QLatin1Char('|'));
        return rows;
    }

    // Makes the commit of every transaction that wrote to `table` fail, as a
    // full disk would when the journal is written: the writes themselves pass.
    // SQLite checks a deferred foreign key at the commit, PostgreSQL runs a
    // deferred constraint trigger.
    void failCommitsOf(const QString& table, Db db) {
        // A deferred foreign key into the always-empty vd_gate makes any transaction that wrote a
        // vd_pass row fail at commit; the AFTER triggers write such a row on every insert or
        // update of `table`; IF NOT EXISTS lets this run once per loop case.
        if (isSqlite()) {
            dm->exec(QStringLiteral("PRAGMA foreign_keys = ON"), {}, db);
            dm->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS vd_gate (id INTEGER PRIMARY KEY)"), {}, db);
            dm->exec(
                QStringLiteral("CREATE TABLE IF NOT EXISTS vd_pass (gate INTEGER REFERENCES vd_gate (id) "
                               "DEFERRABLE INITIALLY DEFERRED)"),
                {}, db);
            for (const char* event : {"INSERT", "UPDATE"})
                dm->exec(QStringLiteral("CREATE TRIGGER vd_fail_commit_%1 AFTER %1 ON %2 "
                                        "BEGIN INSERT INTO vd_pass VALUES (1); END")
                             .arg(QLatin1String(event), table),
                         {}, db);
            return;
        }
        // The deferred constraint trigger fires at commit and raises, so the statements pass and
        // only the commit fails.
        dm->exec(QStringLiteral("CREATE OR REPLACE FUNCTION vd_fail() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$ BEGIN RAISE EXCEPTION 'injected failure'; END $$"));
        dm->exec(QStringLiteral("CREATE CONSTRAINT TRIGGER vd_fail_commit AFTER INSERT OR UPDATE ON %1 "
                                "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION vd_fail()")
                     .arg(table));
    }
    // Drops only the triggers, so the next save commits; on SQLite the names are matched without
    // regard to case, so "insert" finds vd_fail_commit_INSERT, and the vd_gate and vd_pass tables
    // stay for the next failCommitsOf.
    void letCommitsOf(const QString& table, Db db) {
        if (isSqlite()) {
            for (const char* event : {"insert", "update"})
                dm->exec(QStringLiteral("DROP TRIGGER vd_fail_commit_%1").arg(QLatin1String(event)), {}, db);
            return;
        }
        dm->exec(QStringLiteral("DROP TRIGGER vd_fail_commit ON %1").arg(table));
    }

    // A gift of 150 points with the given redeemed, remaining and total counts.
    static GiftInput giftInput(const QString& sid, double out, double now, double total) {
        return {sid, QStringLiteral("雨伞"), 150, out, now, total, QString()};
    }
};
// Each TEST_P of this fixture runs once per backend, and the helpers above branch on isSqlite().
VD_ON_BOTH_BACKENDS(CatalogStoreTest);

// Code, name and remark are trimmed before saving, so " P001 " and "P001" clash. A blank code is
// refused, and so is a name of only a tab; the lookup trims " P001" too.
TEST_P(CatalogStoreTest, ProductsAreStoredTrimmedAndTheirCodesStayUnique) {
    EXPECT_EQ(store().addProduct(
                  {QStringLiteral(" P001 "), QStringLiteral(" 洗发护理 "), 38, QStringLiteral(" 含吹干 ")}),
              (CatalogStore::Outcome{true, "添加完毕"}));
    EXPECT_EQ(store().addProduct({QStringLiteral("P001"), QStringLiteral("另一个"), 1, QString()}),
              (CatalogStore::Outcome{false, "该编码的产品或服务已存在，请换个编码吧"}));
    EXPECT_EQ(store().addProduct({QStringLiteral("  "), QStringLiteral("名称"), 1, QString()}),
              (CatalogStore::Outcome{false, "产品编码不能为空"}));
    EXPECT_EQ(store().addProduct({QStringLiteral("P002"), QStringLiteral("\t"), 1, QString()}),
              (CatalogStore::Outcome{false, "产品名称不能为空"}));

    const auto product = store().product(QStringLiteral(" P001"));
    ASSERT_TRUE(product);
    EXPECT_EQ(product->pname, "洗发护理");
    EXPECT_EQ(product->price, 38.0);
    EXPECT_EQ(product->dem, "含吹干");
    EXPECT_EQ(productCodes(), QStringList{"P001"});
}

// A change overwrites the row with that code. Once the row is deleted outside the store, the
// change is refused and inserts nothing, as the count of 0 shows.
TEST_P(CatalogStoreTest, ChangingAProductOverwritesItUnlessItIsGone) {
    store().addProduct({QStringLiteral("P001"), QStringLiteral("洗发"), 30, QString()});
    EXPECT_EQ(store().changeProduct(
                  {QStringLiteral("P001"), QStringLiteral("洗发护理"), 38, QStringLiteral("新价")}),
              (CatalogStore::Outcome{true, "修改完毕"}));
    EXPECT_EQ(store().product(QStringLiteral("P001"))->price, 38.0);

    // Another counter removed it while the dialog was open.
    dm->exec(QStringLiteral("DELETE FROM myproduce"));
    EXPECT_EQ(store().changeProduct({QStringLiteral("P001"), QStringLiteral("洗发护理"), 40, QString()}),
              (CatalogStore::Outcome{false, "该编码的产品或服务不存在"}));
    EXPECT_EQ(count(QStringLiteral("myproduce")), 0);
}

// Matching is by the leading pinyin initials of the name, in either case. "x" takes the three
// names starting with an x sound and "XM" narrows it to two; blank input finds nothing. Lookup by
// code is exact, so "P" finds no product. A null price shows as "" while 10 shows as "10".
TEST_P(CatalogStoreTest, TheSaleScreenFindsProductsByCodeAndPinyinInitials) {
    for (const auto& [code, name] : {std::pair{"P1", "洗发护理"}, {"P2", "精剪造型"}, {"P3", "洗面奶"}})
        store().addProduct({QString::fromUtf8(code), QString::fromUtf8(name), 10, QString()});
    // A price that cannot be read shows empty rather than 0.
    dm->exec(QStringLiteral("INSERT INTO myproduce (bm, pname) VALUES ('P4', '修眉')"));

    const auto names = [](const std::vector<Product>& products) {
        QStringList list;
        for (const Product& p : products)
            list << p.pname;
        return list;
    };
    EXPECT_EQ(names(store().productsMatching(QStringLiteral("x"))),
              QStringList({"洗发护理", "洗面奶", "修眉"}));
    EXPECT_EQ(names(store().productsMatching(QStringLiteral("XM"))), QStringList({"洗面奶", "修眉"}));
    EXPECT_EQ(names(store().productsMatching(QStringLiteral(" "))), QStringList());
    EXPECT_FALSE(store().product(QStringLiteral("P")));
    EXPECT_EQ(catalogNumberText(store().product(QStringLiteral("P4"))->price), "");
    EXPECT_EQ(catalogNumberText(store().product(QStringLiteral("P1"))->price), "10");
}

// Another counter adding the same code meanwhile waits for the first one and
// then finds the code taken.
TEST_P(CatalogStoreTest, TwoCountersCannotAddTheSameCode) {
    using namespace std::chrono_literals;
    // The held transaction keeps P1 uncommitted on the fixture connection. The second thread's own
    // connection blocks on it, so after 500 ms it is still waiting. Once the commit lands, it sees
    // the code taken, and only one row remains.
    Transaction held(*dm);
    ASSERT_TRUE(store().addProduct({QStringLiteral("P1"), QStringLiteral("洗发"), 30, QString()}).saved);
    // The config is copied into the thread, which opens its own Database instead of sharing the
    // fixture connection.
    auto other = std::async(std::launch::async, [config = config()] {
        Database second(config);
        return CatalogStore(second).addProduct(
            {QStringLiteral("P1"), QStringLiteral("另一个"), 20, QString()});
    });
    EXPECT_EQ(other.wait_for(500ms), std::future_status::timeout);
    held.commit();
    EXPECT_EQ(other.get(), (CatalogStore::Outcome{false, "该编码的产品或服务已存在，请换个编码吧"}));
    EXPECT_EQ(count(QStringLiteral("myproduce")), 1);
}

// Removal by id succeeds once; a second removal of the same id reports false and the other product
// stays.
TEST_P(CatalogStoreTest, RemovingAProductLeavesTheOthers) {
    store().addProduct({QStringLiteral("P1"), QStringLiteral("洗发"), 30, QString()});
    store().addProduct({QStringLiteral("P2"), QStringLiteral("修眉"), 15, QString()});
    const qint64 first = store().product(QStringLiteral("P1"))->id;
    EXPECT_TRUE(store().removeProduct(first));
    EXPECT_FALSE(store().removeProduct(first));
    EXPECT_EQ(productCodes(), QStringList{"P2"});
}

// The number " G1 " is trimmed and the picture is written to the picture database. A second add
// with the same number is refused before any second picture row is written, and an unknown number
// has no picture.
TEST_P(CatalogStoreTest, AGiftIsAddedOnceWithItsPicture) {
    const GiftPicture jpeg{QByteArrayLiteral("JPEG"), QStringLiteral(".jpg")};
    EXPECT_EQ(store().addGift(giftInput(QStringLiteral(" G1 "), 3, 3, 6), jpeg),
              (CatalogStore::Outcome{true, "添加完毕"}));
    EXPECT_EQ(store().addGift(giftInput(QStringLiteral("G1"), 0, 9, 9), GiftPicture{"BMP", ".bmp"}),
              (CatalogStore::Outcome{false, "该礼品编号已存在，请换个编号吧"}));

    EXPECT_EQ(pictureRows(), QStringList{"G1|JPEG|.jpg"});
    const auto gift = store().gift(QStringLiteral("G1"));
    ASSERT_TRUE(gift);
    EXPECT_EQ(gift->nowhave, 3.0);
    EXPECT_EQ(gift->tnum, 6.0);
    EXPECT_EQ(store().giftPicture(QStringLiteral("G1"))->bytes, "JPEG");
    EXPECT_FALSE(store().giftPicture(QStringLiteral("G2")));
}

// Passing no picture leaves every picture row alone while the counts change. A new picture
// replaces only the lowest-id row of that number, keeping the spare. A gift with no picture row
// gets one. Once the gift row is gone, the change is refused and its picture stays "NEW".
TEST_P(CatalogStoreTest, ChangingAGiftKeepsOrReplacesItsPictureInUse) {
    store().addGift(giftInput(QStringLiteral("G1"), 0, 5, 5), GiftPicture{"OLD", ".jpg"});
    // A second picture row of the same number is never the one in use.
    dm->exec(QStringLiteral("INSERT INTO spic (sid, pic, ext) VALUES ('G1', 'SPARE', '.jpg')"), {}, Db::Pic);

    EXPECT_EQ(store().changeGift(giftInput(QStringLiteral("G1"), 2, 3, 5), std::nullopt),
              (CatalogStore::Outcome{true, "修改完毕"}));
    EXPECT_EQ(pictureRows(), QStringList({"G1|OLD|.jpg", "G1|SPARE|.jpg"}));
    EXPECT_EQ(store().gift(QStringLiteral("G1"))->outhave, 2.0);

    store().changeGift(giftInput(QStringLiteral("G1"), 2, 3, 5), GiftPicture{"NEW", ".bmp"});
    EXPECT_EQ(pictureRows(), QStringList({"G1|NEW|.bmp", "G1|SPARE|.jpg"}));

    // A gift without any picture row gets one.
    store().addGift(giftInput(QStringLiteral("G2"), 0, 1, 1), std::nullopt);
    store().changeGift(giftInput(QStringLiteral("G2"), 0, 1, 1), GiftPicture{"G2PIC", ".jpeg"});
    EXPECT_EQ(store().giftPicture(QStringLiteral("G2"))->ext, ".jpeg");

    dm->exec(QStringLiteral("DELETE FROM huliping WHERE sid = 'G1'"));
    EXPECT_EQ(store().changeGift(giftInput(QStringLiteral("G1"), 0, 5, 5), GiftPicture{"X", ".jpg"}),
              (CatalogStore::Outcome{false, "数据库中无法找到该记录"}));
    EXPECT_EQ(store().giftPicture(QStringLiteral("G1"))->bytes, "NEW");
}

// Removing a gift deletes its picture rows and leaves the other gift's row; an id that matches no
// gift gives false.
TEST_P(CatalogStoreTest, RemovingAGiftTakesItsPicturesWithIt) {
    store().addGift(giftInput(QStringLiteral("G1"), 0, 5, 5), GiftPicture{"ONE", ".jpg"});
    store().addGift(giftInput(QStringLiteral("G2"), 0, 5, 5), GiftPicture{"TWO", ".jpg"});
    EXPECT_TRUE(store().removeGift(store().gift(QStringLiteral("G1"))->id));
    EXPECT_EQ(pictureRows(), QStringList{"G2|TWO|.jpg"});
    EXPECT_EQ(store().gifts().size(), 1u);
    EXPECT_FALSE(store().removeGift(-1));
}

// A gift and its picture are written together or not at all, although the
// picture lives in the other database file on SQLite.
TEST_P(CatalogStoreTest, AFailedPictureWriteLeavesNoGiftBehind) {
    // A failing picture insert throws DbError and leaves no G2 row; a failing picture delete
    // throws and keeps G1 with its picture.
    store().addGift(giftInput(QStringLiteral("G1"), 0, 5, 5), GiftPicture{"ONE", ".jpg"});
    failOn(QStringLiteral("INSERT"), QStringLiteral("spic"), Db::Pic);
    EXPECT_THROW(store().addGift(giftInput(QStringLiteral("G2"), 0, 1, 1), GiftPicture{"TWO", ".jpg"}),
                 DbError);
    EXPECT_FALSE(store().gift(QStringLiteral("G2")));

    failOn(QStringLiteral("DELETE"), QStringLiteral("spic"), Db::Pic);
    EXPECT_THROW(store().removeGift(store().gift(QStringLiteral("G1"))->id), DbError);
    EXPECT_TRUE(store().gift(QStringLiteral("G1")));
    EXPECT_EQ(pictureRows(), QStringList{"G1|ONE|.jpg"});
}

// The picture database is a file of its own on SQLite: whichever of the two
// commits fails, the gift and its new picture are both kept or both not, and
// saving again once the fault is gone saves both.
TEST_P(CatalogStoreTest, AFailedCommitOfEitherFileKeepsGiftAndPictureTogether) {
    // One case per table and per add or change, so each of the two commits fails once on each kind
    // of save.
    struct Case {
        const char* table;
        Db db;
        bool changing;
    };
    const Case cases[] = {
        {"spic", Db::Pic, false},
        {"huliping", Db::Main, false},
        {"spic", Db::Pic, true},
        {"huliping", Db::Main, true},
    };
    store().addGift(giftInput(QStringLiteral("G1"), 0, 5, 5), GiftPicture{"OLD", ".jpg"});
    // The attempt number makes each case's number, counts, name and picture distinct. Attempts 1
    // and 2 add N1 with NEW1 and N2 with NEW2; attempts 3 and 4 change G1 to NEW3, then NEW4. Each
    // input keeps redeemed plus remaining equal to the total, e.g. 1 + 5 = 6.
    int attempt = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.changing ? " when changing" : " when adding"));
        ++attempt;
        const QString table = QString::fromLatin1(c.table);
        const QString sid = c.changing ? QStringLiteral("G1") : QStringLiteral("N%1").arg(attempt);
        GiftInput input = giftInput(sid, attempt, 5, 5 + attempt);
        input.name = QStringLiteral("新名称%1").arg(attempt);
        const GiftPicture picture{QByteArray("NEW") + QByteArray::number(attempt), ".bmp"};
        const auto save = [&] {
            return c.changing ? store().changeGift(input, picture) : store().addGift(input, picture);
        };
        const QStringList giftsBefore = giftRows();
        const QStringList picturesBefore = pictureRows();

        // After a failed commit, both tables must read exactly as before. The identical save must
        // then succeed once the triggers are gone, so a half-written gift would show as a
        // duplicate refusal.
        failCommitsOf(table, c.db);
        EXPECT_THROW(save(), DbError);
        EXPECT_EQ(giftRows(), giftsBefore);
        EXPECT_EQ(pictureRows(), picturesBefore);

        letCommitsOf(table, c.db);
        EXPECT_EQ(save(), (CatalogStore::Outcome{true, c.changing ? "修改完毕" : "添加完毕"}));
        EXPECT_EQ(store().gift(sid)->name, input.name);
        EXPECT_EQ(store().giftPicture(sid)->bytes, picture.bytes);
    }
    // G1's row is first in id order, then the two added numbers.
    EXPECT_EQ(pictureRows(), QStringList({"G1|NEW4|.bmp", "N1|NEW1|.bmp", "N2|NEW2|.bmp"}));
}

// Points of 50 and 120 are reached by 120 and 200 is not; G1 qualifies with a stock of 0, and the
// limit itself counts.
TEST_P(CatalogStoreTest, RedemptionListsGiftsThePointsReachWhateverTheirStock) {
    for (const auto& [sid, points, stock] : {std::tuple{"G1", 50, 0}, {"G2", 200, 5}, {"G3", 120, 1}})
        dm->exec(
            QStringLiteral(
                "INSERT INTO huliping (sid, name, jifen, outhave, nowhave, tnum) VALUES (?, ?, ?, 0, ?, ?)"),
            {QString::fromUtf8(sid), QStringLiteral("礼品"), points, stock, stock});
    QStringList reached;
    for (const Gift& g : store().giftsWithin(120))
        reached << g.sid;
    EXPECT_EQ(reached, QStringList({"G1", "G3"}));
}

// The save checks, in the order the operator hears them. Redemptions move
// pieces from stock to redeemed, so redeemed may exceed what is left.
TEST(GiftChecks, RefuseInTheirOrder) {
    // Points default to 10, so most cases vary only the counts.
    struct Case {
        const char* sid;
        const char* name;
        double out, now, total;
        const char* refusal;
        double points = 10;
    };
    // Read bottom up: a blank number comes first, then a blank name, then negative points (0
    // passes), then negative counts, and last the sum. So -1 + 7 = 6 gets the negative refusal,
    // not the sum one, while 0 + 5 against 6 is refused and 0, 0, 0 passes.
    const Case cases[] = {
        {"G1", "雨伞", 3, 3, 6, ""},
        {"G1", "雨伞", 4, 3, 7, ""},
        {"G1", "雨伞", 0, 0, 0, ""},
        {"G1", "雨伞", 0, 5, 6, "已兑换数量+剩余数量<>总数量，两者相加和必需等于总数量哦"},
        {"G1", "雨伞", -1, 7, 6, "所需积分不能小于0", -3},
        {"G1", "雨伞", 0, 5, 5, "", 0},
        {"G1", "雨伞", -1, 7, 6, "已兑换数量和剩余数量不能小于0"},
        {"G1", "雨伞", 7, -1, 6, "已兑换数量和剩余数量不能小于0"},
        {"G1", " ", -1, 0, 6, "礼品名称不能为空"},
        {" ", "", -1, 0, 6, "礼品编号不能为空"},
    };
    for (const Case& c : cases) {
        const GiftInput input{
            QString::fromUtf8(c.sid), QString::fromUtf8(c.name), c.points, c.out, c.now, c.total, {}};
        EXPECT_EQ(CatalogStore::giftRefusal(input), QString::fromUtf8(c.refusal))
            << c.out << " + " << c.now << " = " << c.total;
    }
}

} // namespace
} // namespace vd::test
