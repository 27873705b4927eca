#include "members/member_store.h"

#include "data/data_module.h"
#include "util/clock.h"
#include "util/pinyin.h"

namespace vd {

namespace {

constexpr int kAddedMark = 9;
constexpr int kChangedMark = 0;

} // namespace

MemberStore::MemberStore(Database& dm, const Clock& clock) : dm_(dm), clock_(clock) {}

QString MemberStore::referralNote(const QString& cardnum, const QString& name) {
    return QStringLiteral("推荐会员") + cardnum + QStringLiteral("姓名:") + name +
           QStringLiteral("获得赠送积分");
}

std::optional<Row> MemberStore::find(const QString& cardnum) {
    return dm_.selectOne(QStringLiteral("SELECT * FROM member WHERE cardnum = ? ORDER BY id"), {cardnum});
}

QByteArray MemberStore::photo(const QString& cardnum) {
    const auto row = dm_.selectOne(QStringLiteral("SELECT pic FROM mempic WHERE cardnum = ? ORDER BY id"),
                                   {cardnum}, Db::Pic);
    return row ? row->bytes(QStringLiteral("pic")) : QByteArray();
}

QByteArray MemberStore::photoIfReadable(const QString& cardnum) noexcept {
    try {
        return photo(cardnum);
    } catch (const std::exception& error) {
        qWarning("Photo of a member not read: %s", error.what());
        return {};
    }
}

QVariantMap MemberStore::row(const MemberValues& m, int serisel) const {
    QVariantMap values{
        {QStringLiteral("cardnum"), m.cardnum},   {QStringLiteral("name"), m.name},
        {QStringLiteral("tel"), m.tel},           {QStringLiteral("memdeji"), m.memdeji},
        {QStringLiteral("pass"), m.pass},         {QStringLiteral("sex"), m.sex},
        {QStringLiteral("month"), m.month},       {QStringLiteral("day"), m.day},
        {QStringLiteral("isen"), m.isen ? 1 : 0}, {QStringLiteral("outdate"), m.outdate},
        {QStringLiteral("regdate"), m.regdate},   {QStringLiteral("statu"), m.statu},
        {QStringLiteral("yuer"), m.yuer},         {QStringLiteral("paycount"), m.paycount},
        {QStringLiteral("jifen"), m.jifen},       {QStringLiteral("tuiper"), m.tuiper},
        {QStringLiteral("dem"), m.dem},           {QStringLiteral("sid"), m.sid},
        {QStringLiteral("py"), getcnpy(m.name)},  {QStringLiteral("serisel"), serisel},
    };
    for (const auto& [column, value] : m.extension)
        values.insert(column, value);
    return values;
}

MemberStore::Outcome MemberStore::add(const MemberValues& member, const std::optional<QByteArray>& photo,
                                      int referralPoints) {
    const bool withPhoto = photo && !photo->isEmpty();
    std::optional<Transaction> photoTx;
    if (withPhoto)
        photoTx.emplace(dm_, Db::Pic);
    Transaction tx(dm_, Db::Main);
    if (find(member.cardnum))
        return Outcome::DuplicateCard;
    dm_.insert(QStringLiteral("member"), row(member, kAddedMark));
    if (withPhoto)
        storePhoto(member.cardnum, *photo);
    if (!member.tuiper.isEmpty() && referralPoints > 0)
        creditReferrer(member, referralPoints);
    tx.commit();
    if (photoTx)
        photoTx->commit();
    return Outcome::Saved;
}

MemberStore::Outcome MemberStore::change(const MemberValues& member, const std::optional<QByteArray>& photo) {
    const bool withPhoto = photo && !photo->isEmpty();
    std::optional<Transaction> photoTx;
    if (withPhoto)
        photoTx.emplace(dm_, Db::Pic);
    Transaction tx(dm_, Db::Main);
    const auto existing = find(member.cardnum);
    if (!existing)
        return Outcome::NotFound;
    const QVariantMap values = row(member, kChangedMark);
    QStringList assignments;
    QVariantList bound;
    for (auto it = values.begin(); it != values.end(); ++it) {
        assignments << dm_.quote(it.key()) + QStringLiteral(" = ?");
        bound << it.value();
    }
    bound << existing->integer(QStringLiteral("id"));
    dm_.exec(QStringLiteral("UPDATE member SET %1 WHERE id = ?").arg(assignments.join(QStringLiteral(", "))),
             Params(bound));
    if (withPhoto)
        storePhoto(member.cardnum, *photo);
    tx.commit();
    if (photoTx)
        photoTx->commit();
    return Outcome::Saved;
}

void MemberStore::storePhoto(const QString& cardnum, const QByteArray& jpeg) {
    // One photo per card: the new one replaces whatever was there.
    dm_.exec(QStringLiteral("DELETE FROM mempic WHERE cardnum = ?"), {cardnum}, Db::Pic);
    dm_.insert(QStringLiteral("mempic"),
               {{QStringLiteral("cardnum"), cardnum},
                {QStringLiteral("pic"), jpeg},
                {QStringLiteral("ext"), QStringLiteral(".jpg")}},
               Db::Pic);
}

void MemberStore::creditReferrer(const MemberValues& member, int points) {
    const auto referrer = dm_.selectOne(
        QStringLiteral("SELECT id, jifen FROM member WHERE cardnum = ? ORDER BY id"), {member.tuiper});
    if (!referrer)
        return; // an unknown referrer earns nothing
    const qint64 old = referrer->integer(QStringLiteral("jifen"));
    const qint64 now = old + points;
    dm_.exec(QStringLiteral("UPDATE member SET jifen = ? WHERE id = ?"),
             {double(now), referrer->integer(QStringLiteral("id"))});
    dm_.insert(QStringLiteral("mingxi"),
               {{QStringLiteral("cardnum"), member.tuiper},
                {QStringLiteral("chgdate"), clock_.now()},
                {QStringLiteral("oldnum"), double(old)},
                {QStringLiteral("chgnum"), double(points)},
                {QStringLiteral("endnum"), double(now)},
                {QStringLiteral("dem"), referralNote(member.cardnum, member.name)}});
}

} // namespace vd
