/*
 * Reduces answers of the notice service to what the program keeps: a public-address text, decoded
 * notice text, and web addresses checked before use.
 */
#include "notice_filters.h"

#include "util/codepage.h"
#include "util/markers.h"
#include "util/values.h"

namespace vd::remote {

QString publicAddressFromPage(const QByteArray& answer) {
    const QString page = trimmed(noticeText(answer).toLower());
    const QString body = copyPairsAsParagraphs(page, QStringLiteral("<body>"), QStringLiteral("</body>"));
    const QString text = removeStretches(body, QStringLiteral("<"), QStringLiteral(">"));
    return text.isEmpty() ? QString::fromLatin1(kNoPublicAddress) : text;
}

QString noticeText(const QByteArray& answer) {
    return fromAnsi(answer);
}

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

QUrl slotAddress(const QString& answer) {
    const QString text = trimmed(answer);
    // An empty answer, or one longer than 2048 characters, gives an invalid QUrl before any
    // parsing.
    if (text.isEmpty() || text.size() > 2048)
        return {};
    for (QChar c : text)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || c == QLatin1Char('"') || c == QLatin1Char('<') ||
            c == QLatin1Char('>') || c == QLatin1Char('\\'))
            return {};
    const QUrl url(text, QUrl::StrictMode);
    return isWebAddress(url) ? url : QUrl();
}

} // namespace vd::remote
