#pragma once

#include <QString>
#include <optional>

namespace vd {

struct Member;

// The facts the transaction and history screens show about a looked-up member,
// as display texts. Empty or unreadable values never fail: numbers show 0, an
// unset birthday "未设置".
struct MemberSummary {
    QString cardnum;
    QString name;
    QString level;    // memdeji
    QString birthday; // "3月15日", or "未设置"
    QString points;   // jifen, whole, halves to even
    QString spending; // paycount, whole, halves to even
    // The expiry date, or "长期有效" without one; nothing when the card has an
    // expiry date that cannot be read (the screen keeps what it showed).
    std::optional<QString> expiry;
    QString balance; // yuer as plain decimal text
};

MemberSummary summarize(const Member& member);

// A whole number, halves rounded to even (12.5 -> "12", 13.5 -> "14").
QString wholeHalfEven(double value);

} // namespace vd
