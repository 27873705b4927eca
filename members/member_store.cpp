/*
 * Saves members from the member form and records what each save changes: balance history, points
 * history, audit rows and a referrer's credit. When a photo comes, add and change both open the
 * picture transaction before the main one, build their column map through row(), and commit the
 * main transaction before the picture one; an early return or a thrown error leaves both
 * uncommitted. change also reads the stored figures again under lock, so postings made while the
 * form was open survive. Photos are read and replaced in `mempic`.
 */
#include "members/member_store.h"

#include "data/audit_log.h"
#include "data/balance_history.h"
#include "data/data_module.h"
#include "members/member_record.h"
#include "members/member_search.h"
#include "util/clock.h"
#include "util/pinyin.h"
#include "util/values.h"

#include <utility>

namespace vd {

namespace {

// The `serisel` that add writes; change writes kChangedMark instead.
constexpr int kAddedMark = 9;
constexpr int kChangedMark = 0;
// Serialises the adding of members on a server database (SQLite writes one at a time anyway).
constexpr qint64 kMemberAddLockKey = 0x5644'0012;

} // namespace

MemberStore::MemberStore(Database& dm, const Clock& clock, QString operatorName)
    : dm_(dm), clock_(clock), operator_(std::move(operatorName)) {}

QString MemberStore::manualBalanceNote(double before, double after) {
    return QStringLiteral("修改会员资料：余额由%1改为%2").arg(plainNumber(before), plainNumber(after));
}

// Values out of range show as the number itself, for example 5 gives "5", so the audit row still
// records them.
QString MemberStore::statusText(int statu) {
    const QStringList texts = member_search::statusTexts();
    return statu >= 0 && statu < texts.size() ? texts.at(statu) : QString::number(statu);
}

// With the flag set but no valid date, the text is empty, which still differs from 无期限.
QString MemberStore::expiryText(bool isen, const QDate& outdate) {
    if (!isen)
        return QStringLiteral("无期限");
    return outdate.isValid() ? outdate.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// The values are compared as texts: a new date while isen stays off reads 无期限 both times, so
// nothing is recorded. Each difference gets its own row, and all rows share one timestamp.
void MemberStore::recordFormChanges(const Member& before, const MemberValues& after) {
    struct Change {
        const char* field;
        const char* caption;
        QString old;
        QString now;
    };
    const Change changes[] = {
        {"memdeji", "会员等级", trimmed(before.memdeji), trimmed(after.memdeji)},
        {"statu", "卡状态", statusText(before.statu), statusText(after.statu)},
        {"outdate", "过期时间", expiryText(before.hasExpiryDate(), before.outdate),
         expiryText(after.isen, after.outdate)},
    };
    const QDateTime now = clock_.now();
    for (const Change& c : changes)
        if (c.old != c.now)
            recordAudit(dm_, {kAuditMemberForm, operator_, now, QString(),
                              QStringLiteral("%1由%2改为%3").arg(QString::fromUtf8(c.caption), c.old, c.now),
                              after.cardnum, QString::fromLatin1(c.field), c.old, c.now});
}

void MemberStore::recordBalance(const QString& cardnum, double before, double after) {
    // For example, going from 50 to 80 writes before 50 and change 30; a balance that did not
    // change writes nothing.
    if (sameFigure(before, after))
        return;
    appendBalanceRow(dm_, {cardnum, QString(), clock_.now(), before, after - before, balanceKind::memberForm,
                           operator_, manualBalanceNote(before, after)});
}

QString MemberStore::referralNote(const QString& cardnum, const QString& name) {
    return QStringLiteral("推荐会员") + cardnum + QStringLiteral("姓名:") + name +
           QStringLiteral("获得赠送积分");
}

QString MemberStore::manualPointsNote(double before, double after) {
    return QStringLiteral("修改会员资料：积分由%1改为%2").arg(plainNumber(before), plainNumber(after));
}

QByteArray MemberStore::photo(const QString& cardnum) {
    const auto row = dm_.selectOne(QStringLiteral("SELECT pic FROM mempic WHERE cardnum = ? ORDER BY id"),
                                   {cardnum}, Db::Pic);
    // A card without a row gives an empty array.
    return row ? row->bytes(QStringLiteral("pic")) : QByteArray();
}

QByteArray MemberStore::photoIfReadable(const QString& cardnum) noexcept {
    // Only std::exception errors are caught, and their text goes to the warning log.
    try {
        return photo(cardnum);
    } catch (const std::exception& error) {
        qWarning("Photo of a member not read: %s", error.what());
        return {};
    }
}

// Extension columns are inserted last, so one named like a fixed column replaces that column's
// value; `py` is derived from the name.
QVariantMap MemberStore::row(const MemberValues& m, int serisel) const {
    QVariantMap values{
        {QStringLiteral("cardnum"), m.cardnum},
        {QStringLiteral("name"), m.name},
        {QStringLiteral("tel"), m.tel},
        {QStringLiteral("memdeji"), m.memdeji},
        {QStringLiteral("pass"), m.pass},
        {QStringLiteral("sex"), m.sex},
        {QStringLiteral("month"), m.month},
        {QStringLiteral("day"), m.day},
        {QStringLiteral("isen"), m.isen ? 1 : 0},
        {QStringLiteral("outdate"), m.outdate},
        {QStringLiteral("regdate"), m.regdate},
        {QStringLiteral("statu"), m.statu},
        {QStringLiteral("yuer"), m.yuer},
        {QStringLiteral("paycount"), m.paycount},
        {QStringLiteral("jifen"), m.jifen},
        {QStringLiteral("tuiper"), m.tuiper},
        {QStringLiteral("dem"), m.dem},
        {QStringLiteral("sid"), m.sid},
        {QStringLiteral("py"), pinyinInitials(m.name)},
        {QStringLiteral("serisel"), serisel},
    };
    for (const auto& [column, value] : m.extension)
        values.insert(column, value);
    return values;
}

MemberStore::Outcome MemberStore::add(const MemberValues& member, const std::optional<QByteArray>& photo,
                                      int referralPoints, const Rights& rights) {
    // Checked before any transaction opens: a new member starts at 0, so any other balance needs
    // the recharge right.
    if (balanceChangeRefusal(rights, 0, member.yuer))
        return Outcome::BalanceRefused;
    // An empty photo counts as no photo, and the picture database is then not touched.
    const bool withPhoto = photo && !photo->isEmpty();
    std::optional<Transaction> photoTx;
    if (withPhoto)
        photoTx.emplace(dm_, Db::Pic);
    // Opened after the picture transaction, so on SQLite the photo file is held before the member
    // is written. Dialects whose writerLock is empty skip the lock.
    Transaction tx(dm_, Db::Main);
    // Two counters adding the same card at once: the second waits here and
    // then finds the card taken.
    if (const QString lock = dm_.dialect().writerLock(); !lock.isEmpty())
        dm_.scalar(lock, {kMemberAddLockKey});
    // Checked after the lock, so the second of two adds of the same card finds the row the first
    // one wrote.
    if (findMember(dm_, member.cardnum))
        return Outcome::DuplicateCard;
    dm_.insert(QStringLiteral("member"), row(member, kAddedMark));
    // Records the opening balance as a change from 0.
    recordBalance(member.cardnum, 0, member.yuer);
    if (withPhoto)
        storePhoto(member.cardnum, *photo);
    // An unknown referrer is skipped inside creditReferrer.
    if (!member.tuiper.isEmpty() && referralPoints > 0)
        creditReferrer(member, referralPoints);
    // The main database commits first, and the pictures right after.
    tx.commit();
    if (photoTx)
        photoTx->commit();
    return Outcome::Saved;
}

MemberStore::Outcome MemberStore::change(const MemberValues& member, const std::optional<QByteArray>& photo,
                                         const Rights& rights, const std::optional<Figures>& shown) {
    const bool withPhoto = photo && !photo->isEmpty();
    std::optional<Transaction> photoTx;
    if (withPhoto)
        photoTx.emplace(dm_, Db::Pic);
    Transaction tx(dm_, Db::Main);
    // The found row's id drives both the locked read and the UPDATE, so when a card number is
    // duplicated, the row with the lowest id is the one changed.
    const auto existing = findMember(dm_, member.cardnum);
    if (!existing)
        return Outcome::NotFound;
    // The figures as stored now, locked until the save ends: a posting cannot
    // slip in between this read and the write.
    const auto stored = dm_.selectOne(
        QStringLiteral("SELECT yuer, paycount, jifen FROM member WHERE id = ?") + dm_.dialect().forUpdate(),
        {existing->id});
    // The shown figure comes first, then the locked value, then the lookup's value. For example,
    // shown 100 and typed 100 passes without rights, even if a sale has since left 90.
    const double balanceBefore = shown    ? shown->yuer
                                 : stored ? stored->num(QStringLiteral("yuer"))
                                          : existing->yuer;
    if (balanceChangeRefusal(rights, balanceBefore, member.yuer))
        return Outcome::BalanceRefused;
    QVariantMap values = row(member, kChangedMark);
    // Without a stored row, the typed points serve as the before value, so no points-history row
    // follows.
    double pointsBefore = member.jifen;
    if (stored) {
        pointsBefore = stored->num(QStringLiteral("jifen"));
        if (shown) {
            // A figure left as shown is replaced by the stored one. For example, with shown 100,
            // typed 100 and 90 now stored after a sale, 90 is written and the sale stays. A figure
            // the operator changed is written as typed.
            const auto keep = [&](const char* column, double saved, double seen) {
                if (sameFigure(saved, seen))
                    values.insert(QString::fromLatin1(column), stored->value(QString::fromLatin1(column)));
            };
            keep("yuer", member.yuer, shown->yuer);
            keep("paycount", member.paycount, shown->paycount);
            keep("jifen", member.jifen, shown->jifen);
        }
    }
    QStringList assignments;
    QVariantList bound;
    // Builds one assignment per key in the map's order and binds the values in the same order,
    // with the id last for the WHERE.
    for (auto it = values.begin(); it != values.end(); ++it) {
        assignments << dm_.quote(it.key()) + QStringLiteral(" = ?");
        bound << it.value();
    }
    bound << existing->id;
    dm_.exec(QStringLiteral("UPDATE member SET %1 WHERE id = ?").arg(assignments.join(QStringLiteral(", "))),
             Params(bound));
    // The histories compare the values actually written, after keep(), so a figure that was kept
    // records nothing.
    const double pointsAfter = values.value(QStringLiteral("jifen")).toDouble();
    recordBalance(member.cardnum, stored ? stored->num(QStringLiteral("yuer")) : existing->yuer,
                  values.value(QStringLiteral("yuer")).toDouble());
    // The audit compares the member as looked up with the typed values.
    recordFormChanges(*existing, member);
    if (!sameFigure(pointsAfter, pointsBefore))
        dm_.insert(QStringLiteral("mingxi"),
                   {{QStringLiteral("cardnum"), member.cardnum},
                    {QStringLiteral("lsh"), QString()},
                    {QStringLiteral("chgdate"), clock_.now()},
                    {QStringLiteral("oldnum"), pointsBefore},
                    {QStringLiteral("chgnum"), pointsAfter - pointsBefore},
                    {QStringLiteral("endnum"), pointsAfter},
                    {QStringLiteral("dem"), manualPointsNote(pointsBefore, pointsAfter)},
                    {QStringLiteral("type"), kManualPointsType}});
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

// The select locks the referrer's row, and ORDER BY id LIMIT 1 picks the same row that findMember
// would.
void MemberStore::creditReferrer(const MemberValues& member, int points) {
    // Locked like a posting locks it: a sale crediting the same referrer waits.
    const auto referrer =
        dm_.selectOne(QStringLiteral("SELECT id, jifen FROM member WHERE cardnum = ? ORDER BY id LIMIT 1") +
                          dm_.dialect().forUpdate(),
                      {member.tuiper});
    if (!referrer)
        return; // an unknown referrer earns nothing
    // The points as stored, fractions included: the history row must start
    // where the referrer's last one ended.
    const double old = referrer->num(QStringLiteral("jifen"));
    // For example, 12.5 stored plus 10 points gives 22.5, which is recorded as 12.5, +10 and 22.5.
    const double now = old + points;
    dm_.exec(QStringLiteral("UPDATE member SET jifen = ? WHERE id = ?"),
             {now, referrer->integer(QStringLiteral("id"))});
    // Unlike a points row set in the form, this row gets no `type` and no `lsh`.
    dm_.insert(QStringLiteral("mingxi"),
               {{QStringLiteral("cardnum"), member.tuiper},
                {QStringLiteral("chgdate"), clock_.now()},
                {QStringLiteral("oldnum"), old},
                {QStringLiteral("chgnum"), double(points)},
                {QStringLiteral("endnum"), now},
                {QStringLiteral("dem"), referralNote(member.cardnum, member.name)}});
}

} // namespace vd
