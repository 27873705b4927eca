/*
 * Reads a font description into a font and a colour, on top of a base font. The name and the size
 * come from the comma-separated parts. The two bracket groups are found by bracketed() in the
 * whole text, because a bracket may hold commas. Styles are matched as "|"-prefixed names in the
 * first group, and the second group is looked up with namedColor().
 */
#include "ui/font_description.h"

#include "util/values.h"

#include <QHash>

namespace vd {

namespace {

// The text between the n-th pair of brackets, or nothing.
QString bracketed(const QString& text, int n) {
    // Each pass finds the next "[" from `from` and the first "]" after it. For "x,[Bold],[clRed]",
    // n = 1 skips "Bold" and returns "clRed".
    qsizetype from = 0;
    for (int i = 0;; ++i) {
        const qsizetype open = text.indexOf(QLatin1Char('['), from);
        if (open < 0)
            return {};
        const qsizetype close = text.indexOf(QLatin1Char(']'), open);
        if (close < 0)
            return {};
        if (i == n)
            return text.mid(open + 1, close - open - 1);
        from = close + 1;
    }
}

} // namespace

QColor namedColor(const QString& name) {
    static const QHash<QString, QColor> colors = {
        {QStringLiteral("clblack"), QColor(0x00, 0x00, 0x00)},
        {QStringLiteral("clmaroon"), QColor(0x80, 0x00, 0x00)},
        {QStringLiteral("clgreen"), QColor(0x00, 0x80, 0x00)},
        {QStringLiteral("clolive"), QColor(0x80, 0x80, 0x00)},
        {QStringLiteral("clnavy"), QColor(0x00, 0x00, 0x80)},
        {QStringLiteral("clpurple"), QColor(0x80, 0x00, 0x80)},
        {QStringLiteral("clteal"), QColor(0x00, 0x80, 0x80)},
        {QStringLiteral("clgray"), QColor(0x80, 0x80, 0x80)},
        {QStringLiteral("clsilver"), QColor(0xC0, 0xC0, 0xC0)},
        {QStringLiteral("clred"), QColor(0xFF, 0x00, 0x00)},
        {QStringLiteral("cllime"), QColor(0x00, 0xFF, 0x00)},
        {QStringLiteral("clyellow"), QColor(0xFF, 0xFF, 0x00)},
        {QStringLiteral("clblue"), QColor(0x00, 0x00, 0xFF)},
        {QStringLiteral("clfuchsia"), QColor(0xFF, 0x00, 0xFF)},
        {QStringLiteral("claqua"), QColor(0x00, 0xFF, 0xFF)},
        {QStringLiteral("clwhite"), QColor(0xFF, 0xFF, 0xFF)},
    };
    // The name is trimmed and lowercased, so " clRed" matches. An unknown name gives a
    // default-constructed, invalid QColor.
    return colors.value(trimmed(name).toLower());
}

FontLook parseFontDescription(const QString& description, const QFont& base) {
    FontLook look{base, QColor()};
    const QStringList parts = description.split(QLatin1Char(','));
    if (const QString family = trimmed(parts.value(0)); !family.isEmpty())
        look.font.setFamily(family);
    bool ok = false;
    // Part 1, the character-set number, is never read. A size that is missing, unreadable or not
    // above zero keeps the base size.
    if (const int size = trimmed(parts.value(2)).toInt(&ok); ok && size > 0)
        look.font.setPointSize(size);
    // Brackets may hold commas of their own, so they are found in the whole text.
    const QString styles = QLatin1Char('|') + bracketed(description, 0);
    const auto has = [&styles](const char* style) {
        return styles.contains(QLatin1Char('|') + QLatin1String(style), Qt::CaseInsensitive);
    };
    // Each style is set either way, so a bold base font comes out plain when the brackets lack
    // "Bold".
    look.font.setBold(has("Bold"));
    look.font.setItalic(has("Italic"));
    look.font.setUnderline(has("Underline"));
    look.font.setStrikeOut(has("Strikeout"));
    look.color = namedColor(bracketed(description, 1));
    return look;
}

} // namespace vd
