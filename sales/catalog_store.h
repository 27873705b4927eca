#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace vd {

class Database;

// A product or service of `myproduce`. Numbers that cannot be read are empty.
struct Product {
    qint64 id = 0;
    QString bm;    // code: the sale screen finds the product by it
    QString pname; // name
    std::optional<double> price;
    QString dem; // remark
};

// A gift of `huliping`: the points one piece costs and its stock.
struct Gift {
    qint64 id = 0;
    QString sid;                   // gift number
    QString name;                  // gift name
    std::optional<double> jifen;   // points for one piece
    std::optional<double> outhave; // pieces redeemed so far
    std::optional<double> nowhave; // pieces in stock
    std::optional<double> tnum;    // pieces in all
    QString dem;                   // remark
};

// A gift's picture as `spic` keeps it: the file bytes (JPEG, or BMP for ".bmp")
// and the extension with its dot, in lower case.
struct GiftPicture {
    QByteArray bytes;
    QString ext;
};

// What an operator typed into the product dialog.
struct ProductInput {
    QString bm;
    QString pname;
    double price = 0;
    QString dem;
};

// What an operator typed into the gift dialog.
struct GiftInput {
    QString sid;
    QString name;
    double jifen = 0;
    double outhave = 0;
    double nowhave = 0;
    double tnum = 0;
    QString dem;
};

// The plain decimal text of a catalogue number; empty when it could not be read.
QString catalogNumberText(const std::optional<double>& value);

// The product and gift catalogues: every read and write of `myproduce`,
// `huliping` and the gift pictures in `spic`, for the catalogue screens and for
// the sale and redemption screens that look products and gifts up. Text values
// are stored trimmed. A save that is refused writes nothing; each save and each
// removal is one transaction. A gift's picture lives in the picture database:
// on PostgreSQL in the same transaction; on SQLite a second file, whose
// transaction is held around the gift's and committed just before it, and
// undone when the gift's commit fails, so that a gift and its new picture are
// saved both or neither. Writes wait for another counter's lock and are then
// run again whole. Failures throw DbError.
class CatalogStore {
public:
    explicit CatalogStore(Database& dm);

    // A save's result: done, or refused with the text the operator reads.
    struct Outcome {
        bool saved = false;
        QString message;
        bool operator==(const Outcome&) const = default;
    };

    // --- products ---------------------------------------------------------

    // Every product in stored order.
    std::vector<Product> products();
    // The first product with this code (trimmed, exact match).
    std::optional<Product> product(const QString& code);
    // Products in stored order whose names match typed pinyin initials ("xf"
    // finds 洗发护理); a blank text finds none.
    std::vector<Product> productsMatching(const QString& initials);

    // Adds a product; refused when the code or name is blank or the code exists.
    Outcome addProduct(const ProductInput& input);
    // Overwrites the product with this code; refused when the code or name is
    // blank or no product has the code any longer.
    Outcome changeProduct(const ProductInput& input);
    // Removes the product row `id`; false when it was already gone.
    bool removeProduct(qint64 id);

    // --- gifts ------------------------------------------------------------

    // Every gift in stored order.
    std::vector<Gift> gifts();
    // Gifts in stored order that `points` can pay for one piece of, whatever
    // their stock.
    std::vector<Gift> giftsWithin(double points);
    // The first gift with this number (trimmed, exact match).
    std::optional<Gift> gift(const QString& sid);

    // Adds a gift and, when given, its picture; refused when a check fails or
    // the number exists.
    Outcome addGift(const GiftInput& input, const std::optional<GiftPicture>& picture);
    // Overwrites the gift with this number and, when given, replaces the
    // picture in use (the first one) or adds one; without a new picture the
    // stored one stays. Refused when a check fails or the gift is gone.
    Outcome changeGift(const GiftInput& input, const std::optional<GiftPicture>& picture);
    // Removes the gift row `id` with its pictures (unless another gift row
    // still has the same number); false when it was already gone.
    bool removeGift(qint64 id);

    // The picture in use of a gift: its first `spic` row; nothing when it has
    // none or the row holds no bytes.
    std::optional<GiftPicture> giftPicture(const QString& sid);

    // The checks of a save, in the order the operator hears them; empty when
    // the input passes.
    static QString productRefusal(const ProductInput& input);
    static QString giftRefusal(const GiftInput& input);

private:
    Database& dm_;
};

} // namespace vd
