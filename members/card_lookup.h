#pragma once

#include "members/member_record.h"

#include <QString>

namespace vd {

class Database;

// The outcome of looking up the card number the operator typed.
struct CardLookup {
    enum class Status { Found, Blank, NotFound };

    Status status = Status::Blank;
    QString card;    // the typed text, trimmed
    Member member;   // the member when found
    QString message; // what to tell the operator when not found or blank

    bool found() const { return status == Status::Found; }
};

// Looks up a typed card number: blank text, no such member, or the member.
CardLookup lookupCard(Database& dm, const QString& typed);

} // namespace vd
