/*
 * Writes one AuditEntry as one row of `auditlog`, each field going to the column of the same name
 * except `time`, which goes to `logtime`.
 */
#include "data/audit_log.h"

#include "data/data_module.h"

namespace vd {

// The id that Database::insert returns is dropped, so callers get nothing back but a DbError when
// the row cannot be written.
void recordAudit(Database& dm, const AuditEntry& entry) {
    dm.insert(QStringLiteral("auditlog"), {{QStringLiteral("kind"), entry.kind},
                                           {QStringLiteral("per"), entry.per},
                                           {QStringLiteral("logtime"), entry.time},
                                           {QStringLiteral("lsh"), entry.lsh},
                                           {QStringLiteral("dem"), entry.dem},
                                           {QStringLiteral("cardnum"), entry.cardnum},
                                           {QStringLiteral("field"), entry.field},
                                           {QStringLiteral("oldval"), entry.oldval},
                                           {QStringLiteral("newval"), entry.newval}});
}

} // namespace vd
