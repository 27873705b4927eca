#pragma once

#include <QString>
#include <optional>

namespace vd {

// The longest text the member searches accept, in characters after trimming.
// Names, card numbers and telephone numbers are far shorter.
inline constexpr int kLongestSearchText = 100;

// Why a typed search text cannot be searched for at all, checked before any
// query is made: it holds a NUL character or a lone surrogate (see
// isWellFormedText) or is longer than kLongestSearchText. Nothing when it may
// be searched for.
std::optional<QString> unsearchableText(const QString& text);

} // namespace vd
