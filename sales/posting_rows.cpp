/*
 * Row helpers the postings run inside their transactions: lock a member, add a points-history row,
 * and check whether a written row is stored.
 */
#include "sales/posting_rows.h"

#include "data/data_module.h"
#include "util/values.h"

namespace vd::posting {

std::optional<Member> lockMember(Database& dm, const QString& card) {
    // The dialect's forUpdate text is appended to take the row lock. With duplicate card numbers,
    // the lowest id is locked and returned.
    const auto row = dm.selectOne(
        QStringLiteral("SELECT id, cardnum, name, memdeji, statu, isen, outdate, yuer, paycount, "
                       "jifen, tuiper, dem FROM member WHERE cardnum = ? ORDER BY id LIMIT 1") +
            dm.dialect().forUpdate(),
        {trimmed(card)});
    return row ? std::optional<Member>(Member::fromRow(*row)) : std::nullopt;
}

void appendPointsRow(Database& dm, const PointsChange& change) {
    // endnum is written as before plus change: before 120 and change -30 store 90.
    dm.exec(QStringLiteral("INSERT INTO mingxi (cardnum, lsh, chgdate, oldnum, chgnum, endnum, dem, type) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {change.card, change.serial, change.time, change.before, change.change,
             change.before + change.change, change.text, change.type});
}

bool isStored(Database& dm, const char* table, const QString& serial, const QString& card,
              const char* timeColumn, const QDateTime& time) {
    // Table and column names are formatted into the SQL, not bound, so they must be code
    // constants; only the values are parameters.
    return dm.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE lsh = ? AND cardnum = ? AND %2 = ?")
                         .arg(QString::fromLatin1(table), QString::fromLatin1(timeColumn)),
                     {serial, card, time})
               .toLongLong() > 0;
}

} // namespace vd::posting
