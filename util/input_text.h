#pragma once

#include <QString>

namespace vd {

// Whether a typed or pasted text can be stored and looked up as it is: it holds
// no NUL character and its UTF-16 is well formed (a broken paste can deliver a
// lone surrogate). PostgreSQL refuses a NUL outright, and neither database
// keeps a lone surrogate unchanged: it would come back as another character.
bool isWellFormedText(const QString& text);

// What the operator is told when a text is not well formed.
QString malformedTextMessage();

} // namespace vd
