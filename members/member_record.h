#pragma once

#include "data/row.h"

#include <QDate>
#include <QString>
#include <optional>

namespace vd {

class Database;

// A member as stored in `member`, one typed field per column the program knows
// by name. An empty or unreadable value reads 0, "" or an invalid date. The
// member form, the card lookup and the transaction screens all read members
// through findMember().
struct Member {
    qint64 id = 0;
    QString cardnum;
    QString name;
    QString tel;
    QString memdeji; // level name
    QString pass;    // the stored password form; empty when the card has none
    QString sex;
    int month = 0; // birthday; 0 when not set
    int day = 0;
    int isen = 0; // non-zero when the card has an expiry date
    QDate outdate;
    QDate regdate;
    int statu = 0; // 0 normal, 1 locked, 2 lost
    double yuer = 0;
    double paycount = 0;
    double jifen = 0;
    QString tuiper; // the referrer's card number
    QString dem;
    QString sid;
    QString py;
    // Every stored column as read, for the shop's own columns (U...) that only
    // the field dictionary describes.
    Row columns;

    bool hasExpiryDate() const { return isen != 0; }

    static Member fromRow(const Row& row);
};

// The member with a card number (trimmed; compared as stored, so that the
// index serves it), the first by record number when there are several.
std::optional<Member> findMember(Database& dm, const QString& card);
// The statement behind findMember(): a search of the `cardnum` index with the
// card as its one parameter.
QString memberByCardSql();

} // namespace vd
