#pragma once

#include "sales/catalog_store.h"

#include <QString>
#include <optional>
#include <vector>

namespace vd {

class Database;

// A product or service of `myproduce` as the counter shows it; the price as
// plain decimal text (empty when not set).
struct ProductItem {
    QString code; // `bm`
    QString name; // `pname`
    QString price;
    QString remark; // `dem`
};

// A gift of `huliping` as the redemption page lists it; numbers as plain
// decimal text (empty when not set).
struct GiftItem {
    QString gift; // `sid`
    QString name;
    QString points; // `jifen`, per piece
    QString stock;  // `nowhave`
};

// What the sale and redemption screen reads from the catalogues (through the
// catalogue store) and the member table, in stored order, as the screen shows
// it. Database failures throw DbError.
class CounterCatalogue {
public:
    explicit CounterCatalogue(Database& dm) : dm_(dm), store_(dm) {}

    // The product whose code equals the trimmed `code`; nothing for a blank code.
    std::optional<ProductItem> productByCode(const QString& code);
    // The products whose names the typed letters match as pinyin initials
    // (a "?" matches any character); nothing for a blank text.
    std::vector<ProductItem> productsByInitials(const QString& typed);

    // Every gift, whatever its stock.
    std::vector<GiftItem> allGifts();
    // The gifts one piece of which costs at most `points`.
    std::vector<GiftItem> giftsWithin(qint64 points);

    // The member's points as a whole number; 0 when the card is not found.
    qint64 memberPoints(const QString& card) const;

private:
    Database& dm_;
    CatalogStore store_;
};

} // namespace vd
