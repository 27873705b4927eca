#pragma once

#include <QDateTime>
#include <QString>

namespace vd {

class Database;

// `auditlog`: events the shop's owner wants to look back on, one row each,
// with who did it and when: every opening of the cash drawer, after a sale or
// recharge (its serial number in `lsh`) or without one; and every change of a
// member's level, card status or expiry date in the member form, with the card,
// the column changed and its old and new value as the form shows them.
struct AuditEntry {
    QString kind; // what happened, e.g. kAuditDrawer
    QString per;  // the operator signed in
    QDateTime time;
    QString lsh;     // the serial number it followed; empty when none
    QString dem;     // a few words more
    QString cardnum; // the member concerned; empty when none
    QString field;   // the `member` column changed
    QString oldval;
    QString newval;
};

inline const QString kAuditDrawer = QStringLiteral("开钱箱");
inline const QString kAuditMemberForm = QStringLiteral("修改会员资料");

// Appends one row. Throws DbError when it cannot be written.
void recordAudit(Database& dm, const AuditEntry& entry);

} // namespace vd
