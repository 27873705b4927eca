#include "sales/catalog_store.h"

#include "data/data_module.h"
#include "util/pinyin.h"
#include "util/values.h"

#include <cmath>

namespace vd {

namespace {

// Serialises the adding of catalogue rows between counters on PostgreSQL, so
// that two counters cannot both find a code free and both add it. On SQLite
// the write transaction already does.
constexpr qint64 kCatalogLockKey = 0x5644'0011;

std::optional<double> number(const Row& row, const QString& column) {
    if (row.isNull(column))
        return std::nullopt;
    bool ok = false;
    const double value = row.value(column).toDouble(&ok);
    if (ok && std::isfinite(value))
        return value;
    // A text column holding a number still reads; anything else stays empty.
    const double parsed = toNumber(row.text(column), std::nan(""));
    return std::isnan(parsed) ? std::nullopt : std::optional<double>(parsed);
}

Product productOf(const Row& row) {
    return {row.integer(QStringLiteral("id")), row.text(QStringLiteral("bm")),
            row.text(QStringLiteral("pname")), number(row, QStringLiteral("price")),
            row.text(QStringLiteral("dem"))};
}

Gift giftOf(const Row& row) {
    return {row.integer(QStringLiteral("id")),      row.text(QStringLiteral("sid")),
            row.text(QStringLiteral("name")),       number(row, QStringLiteral("jifen")),
            number(row, QStringLiteral("outhave")), number(row, QStringLiteral("nowhave")),
            number(row, QStringLiteral("tnum")),    row.text(QStringLiteral("dem"))};
}

const QString kProductColumns = QStringLiteral("SELECT id, bm, pname, price, dem FROM myproduce");
const QString kGiftColumns =
    QStringLiteral("SELECT id, sid, name, jifen, outhave, nowhave, tnum, dem FROM huliping");

void lockCatalogWriters(Database& dm) {
    if (const QString lock = dm.dialect().writerLock(); !lock.isEmpty())
        dm.scalar(lock, {kCatalogLockKey});
}

ProductInput trimmedInput(ProductInput input) {
    input.bm = trimmed(input.bm);
    input.pname = trimmed(input.pname);
    input.dem = trimmed(input.dem);
    return input;
}

GiftInput trimmedInput(GiftInput input) {
    input.sid = trimmed(input.sid);
    input.name = trimmed(input.name);
    input.dem = trimmed(input.dem);
    return input;
}

CatalogStore::Outcome refused(const QString& message) {
    return {false, message};
}

// The write of a gift's picture beside the gift's own, so that the two stand
// or fall together. On PostgreSQL the picture table is in the same database
// and the gift's transaction holds both. On SQLite the pictures are a file of
// their own, and two files in write-ahead-log mode do not commit as one. So
// the picture's transaction begins first (the order every writer of both files
// keeps) and commits first: the picture is the large write, the one a full
// disk refuses, and when it fails the gift's transaction is simply rolled
// back. Only when the gift's small commit fails after that is the picture
// undone, by a write of its own that puts back the row it replaced or removes
// the one it added.
class PictureWrite {
public:
    PictureWrite(Database& dm, bool wanted) : dm_(dm) {
        if (wanted && dm.dialect().separatePictureDatabase())
            tx_.emplace(dm, Db::Pic);
    }

    // Makes `picture` the gift's picture in use: its first row, or a new one.
    void store(const QString& sid, const GiftPicture& picture) {
        const auto first =
            dm_.selectOne(QStringLiteral("SELECT id, pic, ext FROM spic WHERE sid = ? ORDER BY id LIMIT 1"),
                          {sid}, Db::Pic);
        if (first) {
            replaced_ = *first;
            dm_.exec(QStringLiteral("UPDATE spic SET pic = ?, ext = ?, sid = ? WHERE id = ?"),
                     {picture.bytes, picture.ext, sid, first->integer(QStringLiteral("id"))}, Db::Pic);
        } else {
            added_ = dm_.insert(QStringLiteral("spic"),
                                {{QStringLiteral("sid"), sid},
                                 {QStringLiteral("pic"), picture.bytes},
                                 {QStringLiteral("ext"), picture.ext}},
                                Db::Pic);
        }
    }

    // Commits the picture, then the gift's transaction `gift`; when the
    // gift's commit fails, the picture is undone before the failure goes on.
    void commitWith(Transaction& gift) {
        if (!tx_) {
            gift.commit();
            return;
        }
        tx_->commit();
        try {
            gift.commit();
        } catch (...) {
            undo();
            throw;
        }
    }

private:
    void undo() noexcept {
        try {
            Transaction tx(dm_, Db::Pic);
            if (replaced_)
                dm_.exec(QStringLiteral("UPDATE spic SET pic = ?, ext = ? WHERE id = ?"),
                         {replaced_->value(QStringLiteral("pic")), replaced_->value(QStringLiteral("ext")),
                          replaced_->integer(QStringLiteral("id"))},
                         Db::Pic);
            else if (added_)
                dm_.exec(QStringLiteral("DELETE FROM spic WHERE id = ?"), {*added_}, Db::Pic);
            tx.commit();
        } catch (const std::exception& error) {
            qWarning("Picture of a gift that was not saved not undone: %s", error.what());
        }
    }

    Database& dm_;
    std::optional<Transaction> tx_;
    std::optional<Row> replaced_;
    std::optional<qint64> added_;
};

} // namespace

QString catalogNumberText(const std::optional<double>& value) {
    return value ? plainNumber(*value) : QString();
}

CatalogStore::CatalogStore(Database& dm) : dm_(dm) {}

// --- products --------------------------------------------------------------

QString CatalogStore::productRefusal(const ProductInput& input) {
    if (trimmed(input.bm).isEmpty())
        return QStringLiteral("产品编码不能为空");
    if (trimmed(input.pname).isEmpty())
        return QStringLiteral("产品名称不能为空");
    return {};
}

std::vector<Product> CatalogStore::products() {
    std::vector<Product> list;
    for (const Row& row : dm_.select(kProductColumns + QStringLiteral(" ORDER BY id")))
        list.push_back(productOf(row));
    return list;
}

std::optional<Product> CatalogStore::product(const QString& code) {
    const auto row =
        dm_.selectOne(kProductColumns + QStringLiteral(" WHERE bm = ? ORDER BY id LIMIT 1"), {trimmed(code)});
    return row ? std::optional<Product>(productOf(*row)) : std::nullopt;
}

std::vector<Product> CatalogStore::productsMatching(const QString& initials) {
    std::vector<Product> found;
    if (trimmed(initials).isEmpty())
        return found;
    // The catalogue is small and initials come from the names' code page 936
    // bytes, which the database cannot compute: the names are matched here.
    for (Product& p : products())
        if (!p.pname.isEmpty() && !keepIfInitialsMatch(p.pname, initials).isEmpty())
            found.push_back(std::move(p));
    return found;
}

CatalogStore::Outcome CatalogStore::addProduct(const ProductInput& typed) {
    if (const QString refusal = productRefusal(typed); !refusal.isEmpty())
        return refused(refusal);
    const ProductInput input = trimmedInput(typed);
    return retryWrites(dm_, [&]() -> Outcome {
        Transaction tx(dm_);
        lockCatalogWriters(dm_);
        if (product(input.bm))
            return refused(QStringLiteral("该编码的产品或服务已存在，请换个编码吧"));
        dm_.exec(QStringLiteral("INSERT INTO myproduce (bm, pname, price, dem) VALUES (?, ?, ?, ?)"),
                 {input.bm, input.pname, input.price, input.dem});
        tx.commit();
        return {true, QStringLiteral("添加完毕")};
    });
}

CatalogStore::Outcome CatalogStore::changeProduct(const ProductInput& typed) {
    if (const QString refusal = productRefusal(typed); !refusal.isEmpty())
        return refused(refusal);
    const ProductInput input = trimmedInput(typed);
    return retryWrites(dm_, [&]() -> Outcome {
        Transaction tx(dm_);
        const auto existing = product(input.bm);
        if (!existing)
            return refused(QStringLiteral("该编码的产品或服务不存在"));
        dm_.exec(QStringLiteral("UPDATE myproduce SET bm = ?, pname = ?, price = ?, dem = ? WHERE id = ?"),
                 {input.bm, input.pname, input.price, input.dem, existing->id});
        tx.commit();
        return {true, QStringLiteral("修改完毕")};
    });
}

bool CatalogStore::removeProduct(qint64 id) {
    return retryWrites(dm_, [&] {
        Transaction tx(dm_);
        const int removed = dm_.exec(QStringLiteral("DELETE FROM myproduce WHERE id = ?"), {id});
        tx.commit();
        return removed > 0;
    });
}

// --- gifts -----------------------------------------------------------------

QString CatalogStore::giftRefusal(const GiftInput& input) {
    if (trimmed(input.sid).isEmpty())
        return QStringLiteral("礼品编号不能为空");
    if (trimmed(input.name).isEmpty())
        return QStringLiteral("礼品名称不能为空");
    // A basket adds up the points of its gifts: one of negative points would
    // make the others cheaper.
    if (input.jifen < 0)
        return QStringLiteral("所需积分不能小于0");
    // Redemptions move pieces from stock to redeemed, so redeemed may well
    // exceed what is left; neither may be negative.
    if (input.outhave < 0 || input.nowhave < 0)
        return QStringLiteral("已兑换数量和剩余数量不能小于0");
    if (input.tnum != input.outhave + input.nowhave)
        return QStringLiteral("已兑换数量+剩余数量<>总数量，两者相加和必需等于总数量哦");
    return {};
}

std::vector<Gift> CatalogStore::gifts() {
    std::vector<Gift> list;
    for (const Row& row : dm_.select(kGiftColumns + QStringLiteral(" ORDER BY id")))
        list.push_back(giftOf(row));
    return list;
}

std::vector<Gift> CatalogStore::giftsWithin(double points) {
    std::vector<Gift> list;
    for (const Row& row :
         dm_.select(kGiftColumns + QStringLiteral(" WHERE jifen <= ? ORDER BY id"), {points}))
        list.push_back(giftOf(row));
    return list;
}

std::optional<Gift> CatalogStore::gift(const QString& sid) {
    const auto row =
        dm_.selectOne(kGiftColumns + QStringLiteral(" WHERE sid = ? ORDER BY id LIMIT 1"), {trimmed(sid)});
    return row ? std::optional<Gift>(giftOf(*row)) : std::nullopt;
}

std::optional<GiftPicture> CatalogStore::giftPicture(const QString& sid) {
    const auto row =
        dm_.selectOne(QStringLiteral("SELECT pic, ext FROM spic WHERE sid = ? ORDER BY id LIMIT 1"),
                      {trimmed(sid)}, Db::Pic);
    if (!row || row->bytes(QStringLiteral("pic")).isEmpty())
        return std::nullopt;
    return GiftPicture{row->bytes(QStringLiteral("pic")), row->text(QStringLiteral("ext"))};
}

CatalogStore::Outcome CatalogStore::addGift(const GiftInput& typed,
                                            const std::optional<GiftPicture>& picture) {
    if (const QString refusal = giftRefusal(typed); !refusal.isEmpty())
        return refused(refusal);
    const GiftInput input = trimmedInput(typed);
    const bool withPicture = picture && !picture->bytes.isEmpty();
    return retryWrites(dm_, [&]() -> Outcome {
        PictureWrite pictureWrite(dm_, withPicture);
        Transaction tx(dm_);
        lockCatalogWriters(dm_);
        if (gift(input.sid))
            return refused(QStringLiteral("该礼品编号已存在，请换个编号吧"));
        dm_.exec(QStringLiteral("INSERT INTO huliping (sid, name, jifen, outhave, nowhave, tnum, dem) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {input.sid, input.name, input.jifen, input.outhave, input.nowhave, input.tnum, input.dem});
        if (withPicture)
            pictureWrite.store(input.sid, *picture);
        pictureWrite.commitWith(tx);
        return {true, QStringLiteral("添加完毕")};
    });
}

CatalogStore::Outcome CatalogStore::changeGift(const GiftInput& typed,
                                               const std::optional<GiftPicture>& picture) {
    if (const QString refusal = giftRefusal(typed); !refusal.isEmpty())
        return refused(refusal);
    const GiftInput input = trimmedInput(typed);
    const bool withPicture = picture && !picture->bytes.isEmpty();
    return retryWrites(dm_, [&]() -> Outcome {
        PictureWrite pictureWrite(dm_, withPicture);
        Transaction tx(dm_);
        const auto existing =
            dm_.selectOne(QStringLiteral("SELECT id FROM huliping WHERE sid = ? ORDER BY id LIMIT 1") +
                              dm_.dialect().forUpdate(),
                          {input.sid});
        if (!existing)
            return refused(QStringLiteral("数据库中无法找到该记录"));
        dm_.exec(QStringLiteral("UPDATE huliping SET sid = ?, name = ?, jifen = ?, outhave = ?, nowhave = ?, "
                                "tnum = ?, dem = ? WHERE id = ?"),
                 {input.sid, input.name, input.jifen, input.outhave, input.nowhave, input.tnum, input.dem,
                  existing->integer(QStringLiteral("id"))});
        if (withPicture)
            pictureWrite.store(input.sid, *picture);
        pictureWrite.commitWith(tx);
        return {true, QStringLiteral("修改完毕")};
    });
}

bool CatalogStore::removeGift(qint64 id) {
    return retryWrites(dm_, [&] {
        Transaction pictureTx(dm_, Db::Pic);
        Transaction tx(dm_);
        const auto existing = dm_.selectOne(
            QStringLiteral("SELECT sid FROM huliping WHERE id = ?") + dm_.dialect().forUpdate(), {id});
        if (!existing)
            return false;
        const QString sid = existing->text(QStringLiteral("sid"));
        dm_.exec(QStringLiteral("DELETE FROM huliping WHERE id = ?"), {id});
        // Pictures are found by number: they stay while another row has it.
        const bool numberStillUsed =
            dm_.selectOne(QStringLiteral("SELECT id FROM huliping WHERE sid = ? LIMIT 1"), {sid}).has_value();
        if (!numberStillUsed)
            dm_.exec(QStringLiteral("DELETE FROM spic WHERE sid = ?"), {sid}, Db::Pic);
        tx.commit();
        pictureTx.commit();
        return true;
    });
}

} // namespace vd
