#pragma once

#include <QString>
#include <QStringList>

class QRandomGenerator;

// Small text helpers: a plain-number check, short random texts, the id of a link
// and the value of a name=value line.
namespace vd {

// True for a plain decimal number: only digits 0-9 and at most one ".", not
// empty, not beginning or ending with ".". A number with a point is also refused
// when its integer part holds two or more "0" characters (100.5 fails, 100 and
// 10.5 pass).
bool isPlainNumber(const QString& number);

// A random text of 2 to 9 characters drawn from a-z and 0-9.
QString randomToken();
QString randomToken(QRandomGenerator& generator);

// A random text of 2 to 6 characters drawn from a-z and 0-9.
QString shortRandomToken();
QString shortRandomToken(QRandomGenerator& generator);

// The leading digits of the trimmed text behind "id=" in the trimmed `source`
// ("<td id= 42>" -> "42"); empty when "id=" is absent or no digit follows.
QString idAttributeDigits(const QString& source);

// The value of the first "name=value" line of `lines` whose name equals the trimmed
// `name`; empty when there is none.
QString lineValue(const QStringList& lines, const QString& name);

} // namespace vd
