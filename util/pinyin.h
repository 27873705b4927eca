#pragma once

#include <QByteArray>
#include <QString>

// Pinyin initials of Chinese text, for the member search column and the product
// quick search. The tables follow the first-level characters of GB2312, which are
// ordered by pinyin, so they work on code page 936 bytes; conversion goes through
// util/codepage.h.
namespace vd {

// The pinyin initial (lower case) of every first-level GB2312 character; ASCII
// letters become lower case; any other character that is not a double-byte code
// with both bytes 160 or more is kept unchanged (also one that code page 936 cannot
// hold); second-level characters and full-width symbols are dropped.
// 王小明 -> "wxm", VIP会员 -> "viphy".
QString pinyinInitials(const QString& text);

// The upper-case pinyin initial of the double-byte character formed by the first
// two bytes of `bytes` (code page 936), or '\0' when it has none or `bytes` is
// shorter than two bytes. Its ranges differ from pinyinInitials() in two places: 哦
// (0xC5B6) gives 'O' here, and 0xD1A1..0xD1B8 (寻 among them) give none.
char pinyinInitialOf(const QByteArray& bytes);

// True when the typed text `typedBytes` matches the name `nameBytes` position by position:
// "?" matches anything; a letter matches the pinyin initial of the name's k-th
// double-byte unit or the name's k-th byte (case-insensitive for A-Z). An empty
// typed text matches every name; a typed text longer than the name does not match.
bool matchesInitials(const QByteArray& nameBytes, const QByteArray& typedBytes);

// `nameBytes` unchanged when `typedBytes` matches it (see matchesInitials), else empty.
QByteArray keepIfInitialsMatch(const QByteArray& nameBytes, const QByteArray& typedBytes);

// Same on Unicode texts, both converted to code page 936 for the comparison; the
// result is `name` as passed. A typed text with a character code page 936 cannot
// hold matches nothing.
QString keepIfInitialsMatch(const QString& name, const QString& typed);

} // namespace vd
