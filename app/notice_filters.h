#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// What the program takes from the answers of the vendor's notice service. The
// answers come from outside: every rule here assumes they may hold anything.
namespace vd::remote {

// Slot 0 when the public-address page gave nothing usable.
inline constexpr char kNoPublicAddress[] = "127.0.0.0";

// The public-address page reduced to its text: lower-cased and trimmed, the
// <body> element with its markers kept, every tag removed. kNoPublicAddress when
// nothing is left.
QString publicAddressFromPage(const QByteArray& answer);

// An answer of the notice endpoints, decoded from code page 936.
QString noticeText(const QByteArray& answer);

// The address a page or strip answer names: only when the whole trimmed answer is
// one absolute http or https address with a host (no blanks, no other text, no
// user name or password). Anything else gives an empty, invalid QUrl.
QUrl slotAddress(const QString& answer);

// Whether a link may be opened from the strip or the pop-up: http or https with a host.
bool isWebAddress(const QUrl& url);

} // namespace vd::remote
