#pragma once

#include "data/row.h"
#include "members/member_rules.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace vd {

class Clock;
class Database;

// Reads and writes members for the member form. Every save is one transaction
// over the member row, the referrer's points and their history row. The photo
// lives in the picture database: on PostgreSQL that is the same database and
// the photo is part of the same transaction; on SQLite it is a second file, so
// its transaction is opened first, held while the member is written, and
// committed right after the member's. A refused or failed save writes neither;
// only a failure of that very last commit (a disk error) could leave the member
// saved without the new photo, and it is reported like any other failure.
// Failures throw DbError.
class MemberStore {
public:
    MemberStore(Database& dm, const Clock& clock);

    enum class Outcome { Saved, DuplicateCard, NotFound };

    // Adds a member (`serisel` 9). A card number that already exists is refused
    // with nothing written. With a photo, it becomes the card's only photo. When
    // the member names a referrer that exists and `referralPoints` is above 0,
    // the referrer's points rise by that much and a `mingxi` row records it.
    Outcome add(const MemberValues& member, const std::optional<QByteArray>& photo, int referralPoints);

    // Overwrites the member with this card number (`serisel` 0) and, with a
    // photo, replaces its photo. NotFound, with nothing written, when the card
    // number does not exist.
    Outcome change(const MemberValues& member, const std::optional<QByteArray>& photo);

    // The member with this card number (compared exactly), the first when
    // there are several.
    std::optional<Row> find(const QString& cardnum);

    // The stored photo of a card; empty when it has none.
    QByteArray photo(const QString& cardnum);
    // The same, but empty also when the picture database cannot be read: the
    // member form opens without the photo rather than not at all.
    QByteArray photoIfReadable(const QString& cardnum) noexcept;

    // The history text of a referral credit.
    static QString referralNote(const QString& cardnum, const QString& name);

private:
    QVariantMap row(const MemberValues& member, int serisel) const;
    void storePhoto(const QString& cardnum, const QByteArray& jpeg);
    void creditReferrer(const MemberValues& member, int points);

    Database& dm_;
    const Clock& clock_;
};

} // namespace vd
