/*
 * Turns the catalogue store's products and gifts into the text items the counter screen shows, and
 * reads a member's points for redemption. Numbers become plain decimal text through
 * catalogNumberText, so a price, point value or stock that could not be read shows as empty.
 */
#include "sales/counter_catalogue.h"

#include "members/member_record.h"
#include "util/values.h"

namespace vd {

namespace {

ProductItem itemOf(const Product& product) {
    return {product.bm, product.pname, catalogNumberText(product.price), product.dem};
}

std::vector<GiftItem> itemsOf(const std::vector<Gift>& gifts) {
    std::vector<GiftItem> items;
    items.reserve(gifts.size());
    for (const Gift& gift : gifts)
        items.push_back(
            {gift.sid, gift.name, catalogNumberText(gift.jifen), catalogNumberText(gift.nowhave)});
    return items;
}

} // namespace

// A blank code returns nothing without querying the store.
std::optional<ProductItem> CounterCatalogue::productByCode(const QString& code) {
    if (trimmed(code).isEmpty())
        return std::nullopt;
    const auto product = store_.product(code);
    return product ? std::optional<ProductItem>(itemOf(*product)) : std::nullopt;
}

std::vector<ProductItem> CounterCatalogue::productsByInitials(const QString& typed) {
    std::vector<ProductItem> found;
    for (const Product& product : store_.productsMatching(typed))
        found.push_back(itemOf(product));
    return found;
}

std::vector<GiftItem> CounterCatalogue::allGifts() {
    return itemsOf(store_.gifts());
}

// The whole-number points are widened to double for the store's comparison.
std::vector<GiftItem> CounterCatalogue::giftsWithin(qint64 points) {
    return itemsOf(store_.giftsWithin(double(points)));
}

// The qint64 cast truncates the member's points toward zero, so 12.9 gives 12.
qint64 CounterCatalogue::memberPoints(const QString& card) const {
    const auto member = findMember(dm_, card);
    return member ? qint64(member->jifen) : 0;
}

} // namespace vd
