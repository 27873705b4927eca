#pragma once

#include <QDateTime>
#include <QString>

namespace vd {

class Database;

// `yuerminxi`: the balance history, one row for every change of a member's
// balance (`member.yuer`), written in the transaction that changes it. Per
// card, in the order of `id`, each row starts (`oldnum`) where the one before
// it ended (`endnum`), and the last one ends at the member's balance; the
// data check holds the history to that.
struct BalanceChange {
    QString card;
    QString serial; // the posting's serial number; empty for a change without one
    QDateTime time;
    double before = 0;
    double change = 0;
    QString kind; // one of the kinds below
    QString per;  // the operator
    QString remark;
};

namespace balanceKind {
inline const QString recharge = QStringLiteral("充值");
inline const QString cardPayment = QStringLiteral("余额消费");
inline const QString undoRefund = QStringLiteral("撤消退款");
inline const QString memberForm = QStringLiteral("修改会员资料");
// The balance a member had when the history began (or was brought in from
// elsewhere): a row from 0 to it.
inline const QString imported = QStringLiteral("导入");
inline const QString carriedForward = QStringLiteral("清理前余额结转");
} // namespace balanceKind

// The balance after a change: before + change, rounded to the fen as the
// postings round.
double balanceAfter(double before, double change);

// Appends one row; its `endnum` is balanceAfter(before, change). Throws
// DbError when it cannot be written.
void appendBalanceRow(Database& dm, const BalanceChange& change);

} // namespace vd
