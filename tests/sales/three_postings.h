#pragma once

#include "posting_fixture.h"
#include "sales/recharge_posting.h"
#include "sales/redemption_posting.h"
#include "sales/sale_posting.h"

namespace vd::test {

enum class Kind { Sale, Recharge, Redemption };

// A member "B" of the silver level with balance 100, referred by "R", and a
// gift "A" of 30 points: one sale, recharge or redemption of each kind is
// posted for them. The member's points, the gift's stock and how the sale is
// paid are the test's choice.
class ThreePostingsTest : public PostingTest {
protected:
    struct Shop {
        double memberPoints;
        double giftStock;
        PaymentMethod salePayment;
    };

    void setUpShop(const Shop& shop) {
        salePayment_ = shop.salePayment;
        dm->exec(QStringLiteral("DELETE FROM memdenji"));
        dm->exec(QStringLiteral("INSERT INTO memdenji (jibie, n1, n2, n3) VALUES ('普通会员', 0, 10, 1), "
                                "('银卡会员', 100, 8, 0.95)"));
        addMember(QStringLiteral("R"), 0, 5);
        addMember(QStringLiteral("B"), 100, shop.memberPoints, {{"tuiper", "R"}, {"memdeji", "银卡会员"}});
        addGift(QStringLiteral("A"), QStringLiteral("购物袋"), 30, shop.giftStock);
        parameters.addnum = 10;
        parameters.rejifen = true;
    }

    PostingOutcome post(Kind kind, Database& db) {
        switch (kind) {
        case Kind::Sale: {
            SaleRequest request;
            request.card = QStringLiteral("B");
            request.total = request.paid = 50;
            request.points = 5;
            request.payment = salePayment_;
            request.lines = {{"P1", "洗发", "50", "1", ""}};
            return SalePosting(db, parameterSource()).post(request, clock);
        }
        case Kind::Recharge:
            return RechargePosting(db).post({QStringLiteral("B"), 100, 20, QString(), QString()}, clock);
        case Kind::Redemption:
            return RedemptionPosting(db, parameterSource())
                .post({QStringLiteral("B"),
                       {{QStringLiteral("A"), QStringLiteral("购物袋"), 30, 1}},
                       QString()},
                      clock);
        }
        return {};
    }

private:
    PaymentMethod salePayment_ = PaymentMethod::Cash;
};

} // namespace vd::test
