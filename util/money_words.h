#pragma once

#include <QString>

#include <optional>

// Amounts written in Chinese capital numerals, as on cheques and receipts.
namespace vd {

// The amount, rounded to fen (half away from zero), in capital numerals:
// 1234.56 -> 壹仟贰佰叁拾肆元伍角陆分, 10.5 -> 壹拾元零伍角, 100010000 -> 壹亿零壹万元,
// 0 -> empty text. The groups above 亿 run 万, 亿, 万, ... (10^12 -> 壹万亿元).
// A negative amount (one that rounds below zero), NaN or infinity cannot be written
// and gives std::nullopt; the caller decides what to show.
std::optional<QString> amountInCapitals(double value);

} // namespace vd
