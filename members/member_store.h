#pragma once

#include "members/member_rules.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

namespace vd {

class Clock;
class Database;
struct Member;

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
    // `operatorName`: who saves, recorded with each change of a balance.
    MemberStore(Database& dm, const Clock& clock, QString operatorName = {});

    enum class Outcome {
        Saved,
        DuplicateCard,
        NotFound,
        BalanceRefused, // a balance set without the recharge right (balanceChangeRefusal)
    };

    // `mingxi.type` of a points-history row that records points an operator set
    // in the member form (1 is a sale or its referral credit; other postings
    // leave it empty).
    static constexpr int kManualPointsType = 2;

    // The balance, spending total and points as the form showed them when it
    // opened the member.
    struct Figures {
        double yuer = 0;
        double paycount = 0;
        double jifen = 0;
    };

    // A balance other than the one stored (0 for a new member) is recorded in
    // the balance history (`yuerminxi`, kind 修改会员资料) in the same
    // transaction.
    //
    // Adds a member (`serisel` 9). A card number that already exists is refused
    // with nothing written, and so is a balance other than 0 when `rights` lack
    // the recharge right. With a photo, it becomes the card's only photo. When
    // the member names a referrer that exists and `referralPoints` is above 0,
    // the referrer's points rise by that much and a `mingxi` row records it.
    Outcome add(const MemberValues& member, const std::optional<QByteArray>& photo, int referralPoints,
                const Rights& rights);

    // Overwrites the member with this card number (`serisel` 0) and, with a
    // photo, replaces its photo. NotFound, with nothing written, when the card
    // number does not exist; BalanceRefused, with nothing written, when the
    // balance changes (from `shown`, else from the stored one) and `rights`
    // lack the recharge right.
    //
    // With `shown`, a balance, spending total or points value that the operator
    // left as shown keeps what is stored now: a counter may have posted for the
    // member while the form was open, and that posting stays. When the points
    // change, a points-history row of kManualPointsType records it, so the
    // history still ends at the member's points; when the level, the card
    // status or the expiry date change, an `auditlog` row each (kind
    // 修改会员资料) records the old and the new value with the operator.
    Outcome change(const MemberValues& member, const std::optional<QByteArray>& photo, const Rights& rights,
                   const std::optional<Figures>& shown = std::nullopt);

    // The history text of points set in the member form.
    static QString manualPointsNote(double before, double after);
    // The history text of a balance set in the member form.
    static QString manualBalanceNote(double before, double after);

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
    // A balance-history row for a balance the operator set in the form.
    void recordBalance(const QString& cardnum, double before, double after);
    // An `auditlog` row for each of the level, status and expiry date that the
    // save changes.
    void recordFormChanges(const Member& before, const MemberValues& after);
    static QString statusText(int statu);
    static QString expiryText(bool isen, const QDate& outdate);

    Database& dm_;
    const Clock& clock_;
    QString operator_;
};

} // namespace vd
