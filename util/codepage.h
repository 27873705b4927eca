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

// Whether code page 936 holds every character of the text.
bool fitsAnsi(const QString& text);

// The text of a file that an operator may have saved in UTF-8 (with or without
// a byte order mark), in UTF-16 with a byte order mark, or in code page 936.
// Bytes that are not valid UTF-8 are code page 936. So are bytes that happen to
// be valid UTF-8 as well (the code page 936 "一" is D2 BB, UTF-8 for "һ") when
// that reading gives characters code page 936 cannot hold while the code page
// 936 reading is clean.
QString decodeText(const QByteArray& bytes);

// Whether decodeText() reads these bytes as code page 936.
bool isAnsiText(const QByteArray& bytes);

} // namespace vd
