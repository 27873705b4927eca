/*
 * Joins address, subject and body into one "mailto:" URI without encoding the parts. It returns
 * whether the desktop opened it.
 */
#include "ui/mail_link.h"

#include <QDesktopServices>
#include <QUrl>

namespace vd {

bool openMailMessage(const QString& address, const QString& subject, const QString& body) {
    const QString uri = QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + subject +
                        QStringLiteral("&Body=") + body;
    // TolerantMode lets QUrl accept the spaces and other characters left raw in the parts.
    return QDesktopServices::openUrl(QUrl(uri, QUrl::TolerantMode));
}

} // namespace vd
