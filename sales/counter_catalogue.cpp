#include "sales/counter_catalogue.h"

#include "data/data_module.h"
#include "members/member_record.h"
#include "util/pinyin.h"
#include "util/values.h"

namespace vd {

namespace {

QString numberText(const Row& row, const QString& column) {
    return row.isNull(column) ? QString() : plainNumber(row.num(column));
}

ProductItem productOf(const Row& row) {
    return {row.text(QStringLiteral("bm")), row.text(QStringLiteral("pname")),
            numberText(row, QStringLiteral("price")), row.text(QStringLiteral("dem"))};
}

const QString kProducts = QStringLiteral("SELECT bm, pname, price, dem FROM myproduce");

} // namespace

std::optional<ProductItem> CounterCatalogue::productByCode(const QString& code) const {
    const QString key = trimmed(code);
    if (key.isEmpty())
        return std::nullopt;
    const auto row = dm_.selectOne(kProducts + QStringLiteral(" WHERE bm = ? ORDER BY id LIMIT 1"), {key});
    if (!row)
        return std::nullopt;
    return productOf(*row);
}

std::vector<ProductItem> CounterCatalogue::productsByInitials(const QString& typed) const {
    std::vector<ProductItem> found;
    if (trimmed(typed).isEmpty())
        return found;
    for (const Row& row : dm_.select(kProducts + QStringLiteral(" ORDER BY id"))) {
        ProductItem item = productOf(row);
        if (!item.name.isEmpty() && !keepIfInitialsMatch(item.name, typed).isEmpty())
            found.push_back(std::move(item));
    }
    return found;
}

std::vector<GiftItem> CounterCatalogue::gifts(const QString& where, const QVariantList& params) const {
    std::vector<GiftItem> found;
    for (const Row& row :
         dm_.select(QStringLiteral("SELECT sid, name, jifen, nowhave FROM huliping%1 ORDER BY id").arg(where),
                    Params(params)))
        found.push_back({row.text(QStringLiteral("sid")), row.text(QStringLiteral("name")),
                         numberText(row, QStringLiteral("jifen")),
                         numberText(row, QStringLiteral("nowhave"))});
    return found;
}

std::vector<GiftItem> CounterCatalogue::allGifts() const {
    return gifts({}, {});
}

std::vector<GiftItem> CounterCatalogue::giftsWithin(qint64 points) const {
    return gifts(QStringLiteral(" WHERE jifen <= ?"), {double(points)});
}

qint64 CounterCatalogue::memberPoints(const QString& card) const {
    const auto member = findMember(dm_, card);
    return member ? qint64(member->jifen) : 0;
}

} // namespace vd
