/*
 * Turns `member` rows into Member values and finds a member by card number: findMember runs
 * memberByCardSql with the trimmed card and converts the row it gets.
 */
#include "members/member_record.h"

#include "data/data_module.h"
#include "util/values.h"

namespace vd {

// Whole-number columns are narrowed to int, and the full row is kept in `columns` so that
// extension columns with no field of their own stay readable.
Member Member::fromRow(const Row& row) {
    Member m;
    m.id = row.integer(QStringLiteral("id"));
    m.cardnum = row.text(QStringLiteral("cardnum"));
    m.name = row.text(QStringLiteral("name"));
    m.tel = row.text(QStringLiteral("tel"));
    m.memdeji = row.text(QStringLiteral("memdeji"));
    m.pass = row.text(QStringLiteral("pass"));
    m.sex = row.text(QStringLiteral("sex"));
    m.month = int(row.integer(QStringLiteral("month")));
    m.day = int(row.integer(QStringLiteral("day")));
    m.isen = int(row.integer(QStringLiteral("isen")));
    m.outdate = row.date(QStringLiteral("outdate"));
    m.regdate = row.date(QStringLiteral("regdate"));
    m.statu = int(row.integer(QStringLiteral("statu")));
    m.yuer = row.num(QStringLiteral("yuer"));
    m.paycount = row.num(QStringLiteral("paycount"));
    m.jifen = row.num(QStringLiteral("jifen"));
    m.tuiper = row.text(QStringLiteral("tuiper"));
    m.dem = row.text(QStringLiteral("dem"));
    m.sid = row.text(QStringLiteral("sid"));
    m.py = row.text(QStringLiteral("py"));
    m.columns = row;
    return m;
}

QString memberByCardSql() {
    // The column is compared as stored, so that its index serves the search.
    return QStringLiteral("SELECT * FROM member WHERE cardnum = ? ORDER BY id LIMIT 1");
}

// Only the parameter is trimmed: a typed " A001 " finds a stored "A001", but a stored value that
// has spaces around it is not matched.
std::optional<Member> findMember(Database& dm, const QString& card) {
    if (const auto row = dm.selectOne(memberByCardSql(), {trimmed(card)}))
        return Member::fromRow(*row);
    return std::nullopt;
}

} // namespace vd
