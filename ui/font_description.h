#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// Font descriptions as the system writes them: five comma-separated parts, the
// font name, the character-set number, the size in points, the styles in
// brackets joined by "|" and a colour name in brackets, for example
// "宋体,134,9,[Bold|Underline],[clRed]".
namespace vd {

inline constexpr const char* kLinkFont = "宋体,134,9,[],[clGreen]";
inline constexpr const char* kLinkHoverFont = "宋体,134,9,[Bold|Underline],[clRed]";

struct FontLook {
    QFont font;
    QColor color; // invalid when the description names no known colour
};

// Reads a description. A style applies when "|" followed by its name occurs in
// "|" followed by the bracket text. Missing or unreadable parts keep the
// values of `base`.
FontLook parseFontDescription(const QString& description, const QFont& base = QFont());

// The colour of a colour name such as "clRed"; invalid for an unknown name.
QColor namedColor(const QString& name);

} // namespace vd
