#pragma once

#include <QString>
#include <QVariantList>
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

// What the sale and redemption screen reads from the catalogues and the member
// table, in stored order. Database failures throw DbError.
class CounterCatalogue {
public:
    explicit CounterCatalogue(Database& dm) : dm_(dm) {}

    // The product whose code equals the trimmed `code`; nothing for a blank code.
    std::optional<ProductItem> productByCode(const QString& code) const;
    // The products whose names the typed letters match as pinyin initials
    // (a "?" matches any character); nothing for a blank text.
    std::vector<ProductItem> productsByInitials(const QString& typed) const;

    // Every gift, whatever its stock.
    std::vector<GiftItem> allGifts() const;
    // The gifts one piece of which costs at most `points`.
    std::vector<GiftItem> giftsWithin(qint64 points) const;

    // The member's points as a whole number; 0 when the card is not found.
    qint64 memberPoints(const QString& card) const;

private:
    std::vector<GiftItem> gifts(const QString& where, const QVariantList& params) const;

    Database& dm_;
};

} // namespace vd
