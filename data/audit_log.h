#pragma once

#include <QDateTime>
#include <QString>

namespace vd {

class Database;

// `auditlog`: events the shop's owner wants to look back on, one row each,
// with who did it and when. Today: every opening of the cash drawer, after a
// sale or recharge (its serial number in `lsh`) or without one.
struct AuditEntry {
    QString kind; // what happened, e.g. kAuditDrawer
    QString per;  // the operator signed in
    QDateTime time;
    QString lsh; // the serial number it followed; empty when none
    QString dem; // a few words more
};

inline const QString kAuditDrawer = QStringLiteral("开钱箱");

// Appends one row. Throws DbError when it cannot be written.
void recordAudit(Database& dm, const AuditEntry& entry);

} // namespace vd
