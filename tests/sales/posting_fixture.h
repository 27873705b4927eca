#pragma once

#include "data/schema.h"
#include "db_fixture.h"
#include "sales/posting.h"
#include "util/clock.h"

#include <QStringList>
#include <QVariantMap>

namespace vd::test {

// A shop on each backend with the rows a posting reads, written straight into
// the tables, and a clock standing at 5 March 2024, 10:30.
class PostingTest : public DbTest {
protected:
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15))};
    PostingParameters parameters;

    ParameterSource parameterSource() {
        return [this] { return parameters; };
    }

    // A member in normal use with the given balance and points; more columns in `extra`.
    void addMember(const QString& card, double balance, double points, QVariantMap extra = {}) {
        extra.insert(QStringLiteral("cardnum"), card);
        extra.insert(QStringLiteral("name"), extra.value(QStringLiteral("name"), QStringLiteral("王小明")));
        extra.insert(QStringLiteral("yuer"), balance);
        extra.insert(QStringLiteral("jifen"), points);
        extra.insert(QStringLiteral("paycount"), extra.value(QStringLiteral("paycount"), 0.0));
        extra.insert(QStringLiteral("statu"), extra.value(QStringLiteral("statu"), 0));
        extra.insert(QStringLiteral("isen"), extra.value(QStringLiteral("isen"), 0));
        dm->insert(QStringLiteral("member"), extra);
    }

    void addGift(const QString& sid, const QString& name, double points, double stock) {
        dm->exec(QStringLiteral("INSERT INTO huliping (sid, name, jifen, outhave, nowhave, tnum, dem) "
                                "VALUES (?, ?, ?, 0, ?, ?, '')"),
                 {sid, name, points, stock, stock});
    }

    Row member(const QString& card) {
        return *dm->selectOne(QStringLiteral("SELECT * FROM member WHERE cardnum = ?"), {card});
    }

    int count(const QString& table) {
        return dm->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    }

    std::vector<Row> rows(const QString& table) {
        return dm->select(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
    }

    // Every row of every table of the main database, as text: equal snapshots
    // mean nothing was written.
    QString snapshot() {
        QStringList text;
        for (const schema::Table& table : schema::standardTables()) {
            if (table.db != Db::Main)
                continue;
            const QString name = QString::fromLatin1(table.name);
            text << QStringLiteral("[%1]").arg(name);
            for (const Row& row : rows(name)) {
                QStringList values;
                for (const QString& column : row.columns())
                    values << row.text(column);
                text << values.join(QLatin1Char('|'));
            }
        }
        return text.join(QLatin1Char('\n'));
    }

    // Makes every write that matches `when` fail, as a full disk or a lost
    // connection would.
    void failOn(const QString& event, const QString& table, const QString& when) {
        if (isSqlite()) {
            dm->exec(QStringLiteral("CREATE TRIGGER vd_fail BEFORE %1 ON %2 WHEN (%3) "
                                    "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                         .arg(event, table, when));
            return;
        }
        dm->exec(QStringLiteral("CREATE OR REPLACE FUNCTION vd_fail() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$ BEGIN RAISE EXCEPTION 'injected failure'; END $$"));
        dm->exec(QStringLiteral("CREATE TRIGGER vd_fail BEFORE %1 ON %2 FOR EACH ROW WHEN (%3) "
                                "EXECUTE FUNCTION vd_fail()")
                     .arg(event, table, when));
    }

    void stopFailing(const QString& table) {
        dm->exec(isSqlite() ? QStringLiteral("DROP TRIGGER vd_fail")
                            : QStringLiteral("DROP TRIGGER vd_fail ON %1").arg(table));
    }
};

} // namespace vd::test
