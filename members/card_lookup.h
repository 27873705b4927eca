#pragma once

#include "data/row.h"

#include <QString>
#include <optional>

namespace vd {

class Database;

// The member with a card number (trimmed; matched exactly), or nothing.
std::optional<Row> findMember(Database& dm, const QString& card);
// The statement behind findMember(): a search of the `cardnum` index with the
// card as its one parameter.
QString memberByCardSql();

// The outcome of looking up the card number the operator typed.
struct CardLookup {
    enum class Status { Found, Blank, NotFound };

    Status status = Status::Blank;
    QString card;    // the typed text, trimmed
    Row member;      // the member's row when found
    QString message; // what to tell the operator when not found or blank

    bool found() const { return status == Status::Found; }
};

// Looks up a typed card number: blank text, no such member, or the member.
CardLookup lookupCard(Database& dm, const QString& typed);

} // namespace vd
