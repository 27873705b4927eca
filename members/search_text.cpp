/*
 * Checks a typed search text before any query: it trims the text, then checks well-formedness
 * before length.
 */
#include "members/search_text.h"

#include "util/input_text.h"
#include "util/values.h"

namespace vd {

std::optional<QString> unsearchableText(const QString& text) {
    const QString value = trimmed(text);
    if (!isWellFormedText(value))
        return QStringLiteral("搜索内容中含有无效字符，请重新输入");
    // size() counts UTF-16 code units of the trimmed text, so a character outside the Basic
    // Multilingual Plane counts as two.
    if (value.size() > kLongestSearchText)
        return QStringLiteral("搜索内容太长，最多只能输入%1个字符").arg(kLongestSearchText);
    return std::nullopt;
}

} // namespace vd
