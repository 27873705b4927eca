/*
 * Deletes a member and every row filed under its trimmed card number, in the main and picture
 * databases, children before parents.
 */
#include "members/member_delete.h"

#include "data/data_module.h"
#include "util/values.h"

namespace vd {

void deleteMember(Database& dm, const QString& cardnum) {
    const QString card = trimmed(cardnum);
    Transaction main(dm, Db::Main);
    Transaction pictures(dm, Db::Pic);
    const Params byCard{card};
    // Order lines go first, while their orders in `dindang` still exist to find them by lsh.
    dm.exec(QStringLiteral("DELETE FROM buydemo WHERE lsh IN (SELECT lsh FROM dindang WHERE cardnum = ?)"),
            byCard);
    dm.exec(QStringLiteral("DELETE FROM dindang WHERE cardnum = ?"), byCard);
    dm.exec(QStringLiteral("DELETE FROM inpay WHERE cardnum = ?"), byCard);
    dm.exec(QStringLiteral("DELETE FROM mingxi WHERE cardnum = ?"), byCard);
    dm.exec(QStringLiteral("DELETE FROM yuerminxi WHERE cardnum = ?"), byCard);
    // Redemption lines match by their own card number or through their redemption order, so they
    // are deleted before `getliping`.
    dm.exec(QStringLiteral("DELETE FROM getlpminxi WHERE cardnum = ? "
                           "OR lsh IN (SELECT lsh FROM getliping WHERE cardnum = ?)"),
            {card, card});
    dm.exec(QStringLiteral("DELETE FROM getliping WHERE cardnum = ?"), byCard);
    dm.exec(QStringLiteral("DELETE FROM member WHERE cardnum = ?"), byCard);
    dm.exec(QStringLiteral("DELETE FROM mempic WHERE cardnum = ?"), byCard, Db::Pic);
    // Both transactions stay open until here; if any statement above throws, neither commit is
    // reached.
    pictures.commit();
    main.commit();
}

} // namespace vd
