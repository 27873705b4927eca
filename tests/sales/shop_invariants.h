#pragma once

#include "data/data_module.h"
#include "util/values.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace vd::test {

// What must hold after any number of postings, from any number of counters,
// interrupted anywhere. Every member and gift started empty: no balance, no
// points, nothing spent, nothing redeemed.
//   - serial numbers are unique in each table;
//   - every order has its lines and its buyer's points row; every redemption
//     its lines and its points row;
//   - each member's balance, spending total and points are what its history
//     says, and never below zero;
//   - each member's points history is an unbroken chain: every row starts
//     where the one before it ended;
//   - each gift's redeemed count is the sum of its redemption lines, and
//     stock + redeemed is the total.
inline void expectConsistentShop(Database& dm) {
    for (const char* table : {"dindang", "inpay", "getliping"})
        EXPECT_EQ(
            dm.scalar(QStringLiteral("SELECT count(*) - count(DISTINCT lsh) FROM %1").arg(table)).toInt(), 0)
            << table;
    EXPECT_EQ(
        dm.scalar(QStringLiteral("SELECT count(*) FROM dindang d WHERE NOT EXISTS "
                                 "(SELECT 1 FROM buydemo b WHERE b.lsh = d.lsh) OR NOT EXISTS "
                                 "(SELECT 1 FROM mingxi m WHERE m.lsh = d.lsh AND m.cardnum = d.cardnum)"))
            .toInt(),
        0);
    EXPECT_EQ(dm.scalar(QStringLiteral("SELECT count(*) FROM getliping g WHERE NOT EXISTS "
                                       "(SELECT 1 FROM getlpminxi l WHERE l.lsh = g.lsh) OR NOT EXISTS "
                                       "(SELECT 1 FROM mingxi m WHERE m.lsh = g.lsh)"))
                  .toInt(),
              0);

    const auto sums = [&](const QString& sql) {
        QHash<QString, double> byCard;
        for (const Row& row : dm.select(sql))
            byCard.insert(row.text("cardnum"), row.num("total"));
        return byCard;
    };
    const auto recharged =
        sums(QStringLiteral("SELECT cardnum, sum(pay + pay2) AS total FROM inpay GROUP BY cardnum"));
    const auto cardPaid = sums(QStringLiteral("SELECT cardnum, sum(dopay) AS total FROM dindang "
                                              "WHERE paywhat = '卡内余额支付' GROUP BY cardnum"));
    const auto spent =
        sums(QStringLiteral("SELECT cardnum, sum(dopay) AS total FROM dindang GROUP BY cardnum"));
    const auto points =
        sums(QStringLiteral("SELECT cardnum, sum(chgnum) AS total FROM mingxi GROUP BY cardnum"));

    QHash<QString, double> chainEnd;
    for (const Row& row : dm.select(QStringLiteral("SELECT * FROM mingxi ORDER BY id"))) {
        const QString card = row.text("cardnum");
        EXPECT_EQ(row.num("oldnum"), chainEnd.value(card)) << "broken points chain of " << card.toStdString();
        EXPECT_EQ(row.num("endnum"), row.num("oldnum") + row.num("chgnum"));
        chainEnd.insert(card, row.num("endnum"));
    }
    for (const Row& m : dm.select(QStringLiteral("SELECT * FROM member"))) {
        const QString card = m.text("cardnum");
        SCOPED_TRACE(card.toStdString());
        EXPECT_NEAR(m.num("yuer"), recharged.value(card) - cardPaid.value(card), 0.001);
        EXPECT_NEAR(m.num("paycount"), spent.value(card), 0.001);
        EXPECT_EQ(m.num("jifen"), points.value(card));
        EXPECT_EQ(m.num("jifen"), chainEnd.value(card));
        EXPECT_EQ(m.num("yuer"), roundHalfAway(m.num("yuer"), 2));
        EXPECT_GE(m.num("yuer"), 0);
        EXPECT_GE(m.num("jifen"), 0);
    }
    for (const Row& gift : dm.select(QStringLiteral("SELECT * FROM huliping"))) {
        const double redeemed =
            dm.scalar(QStringLiteral("SELECT coalesce(sum(getnum), 0) FROM getlpminxi WHERE sid = ?"),
                      {gift.text("sid")})
                .toDouble();
        EXPECT_EQ(gift.num("outhave"), redeemed) << gift.text("sid").toStdString();
        EXPECT_EQ(gift.num("outhave") + gift.num("nowhave"), gift.num("tnum"));
        EXPECT_GE(gift.num("nowhave"), 0);
    }
}

} // namespace vd::test
