#pragma once

#include <QWidget>

class QLabel;

namespace vd {

struct Member;

// The block of member facts beside a card entry: card number, name, level,
// birthday, points, consumption total, expiry and, in its own group
// "会员账户余额", the balance. The value labels are named after their columns
// (cardnum, name, memdeji, birthday, jifen, paycount, outdate, yuer).
class MemberSummaryBlock : public QWidget {
    Q_OBJECT
public:
    explicit MemberSummaryBlock(QWidget* parent = nullptr);

    // Puts the facts above the balance in a group of their own with this title.
    void setFactsTitle(const QString& title);
    // Shows a member (see summarize()).
    void showMember(const Member& member);
    // Empties the values; the balance shows " 0".
    void reset();

private:
    QWidget* facts_ = nullptr;
    QLabel* cardnum_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* level_ = nullptr;
    QLabel* birthday_ = nullptr;
    QLabel* points_ = nullptr;
    QLabel* spending_ = nullptr;
    QLabel* expiry_ = nullptr;
    QLabel* balance_ = nullptr;
};

} // namespace vd
