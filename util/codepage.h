#pragma once

#include <QByteArray>
#include <QString>

// Code page 936 (GBK) at the boundaries where the system's files and helpers work
// on ANSI byte strings: pinyin initials, the password cipher, the reminder file,
// receipts and the column item lists. Conversion goes through glibc's iconv.
namespace vd {

// Unicode to code page 936. A character that code page 936 cannot hold becomes "?".
QByteArray toAnsi(const QString& text);

// Code page 936 to Unicode. An invalid byte sequence becomes U+FFFD.
QString fromAnsi(const QByteArray& bytes);

} // namespace vd
