/*
 * Decides whether a member form may be saved and converts its typed contents into stored values.
 * checkSave returns the first refusal in a fixed order. memberValues then converts a draft that
 * passed, and it uses extensionNumber just as the check did. The birthday helpers turn list texts
 * into stored integers and back, and cardPassword reads a stored password form through DesCipher.
 */
#include "members/member_rules.h"

#include "util/codepage.h"
#include "util/des_cipher.h"
#include "util/values.h"

#include <cmath>

namespace vd {

// Equal figures (by sameFigure) pass whatever the rights are: going from 100 to 100 needs nothing,
// while going from 100 to 120 needs kRightRecharge.
std::optional<QString> balanceChangeRefusal(const Rights& rights, double before, double after) {
    if (sameFigure(before, after) || rights.granted(kRightRecharge))
        return std::nullopt;
    return kBalanceRefusal;
}

std::optional<SaveRefusal> checkSave(int mode, const MemberDraft& draft, bool emptyPasswordAllowed) {
    using Focus = SaveRefusal::Focus;
    // The view modes are refused before any field is checked, so their message wins over a missing
    // card number.
    if (mode == kViewMember)
        return SaveRefusal{QStringLiteral("当前状态下，只能查看会员资料，不能修改和保存哦")};
    if (mode == kViewMemberOnly)
        return SaveRefusal{QStringLiteral("您只能查看会员资料，没有修改和保存的权限噢")};
    if (trimmed(draft.cardnum).isEmpty())
        return SaveRefusal{QStringLiteral("请您输入会员卡号"), Focus::CardNumber};
    if (trimmed(draft.name).isEmpty())
        return SaveRefusal{QStringLiteral("请您输入会员姓名"), Focus::Name};
    if (!emptyPasswordAllowed && trimmed(draft.password).isEmpty())
        return SaveRefusal{QStringLiteral("会员密码不能为空，如果要允许为空请到系统设置中设置允许密码为空")};
    // Only Number fields are checked: "1.5" passes, and "12a" is refused with the field's caption.
    for (const ExtensionInput& input : draft.extension)
        if (input.field.kind() == ExtensionField::Kind::Number && !extensionNumber(input.text))
            return SaveRefusal{input.field.caption() +
                               QStringLiteral("输入错误,不能为字符型,只能为数值型的内容")};
    if (mode != kAddMember && mode != kChangeMember)
        return SaveRefusal{QStringLiteral("参数入口错误，请联系开发商解决")};
    return std::nullopt;
}

std::optional<double> extensionNumber(const QString& text) {
    bool ok = false;
    const double value = trimmed(text).toDouble(&ok);
    // Infinite or not-a-number results are refused, as well as text that cannot be read.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

MemberValues memberValues(const MemberDraft& draft, const QString& passwordKey) {
    MemberValues v;
    // Assigns the shared MemberFacts part in one step; the fields that only the draft has are
    // converted below.
    static_cast<MemberFacts&>(v) = draft;
    for (QString* text : {&v.cardnum, &v.name, &v.tel, &v.tuiper, &v.dem, &v.sid})
        *text = trimmed(*text);
    const QString password = trimmed(draft.password);
    v.pass = password.isEmpty() ? QString() : storedPasswordForm(password, passwordKey);
    v.month = birthdayPart(draft.month);
    v.day = birthdayPart(draft.day);
    for (const ExtensionInput& input : draft.extension) {
        // A Number field whose text is empty stays a null QVariant.
        if (!input.field.described())
            continue;
        QVariant value;
        switch (input.field.kind()) {
        case ExtensionField::Kind::Number:
            if (const auto number = extensionNumber(input.text))
                value = *number;
            break;
        case ExtensionField::Kind::Date:
            value = input.date;
            break;
        case ExtensionField::Kind::Text:
        case ExtensionField::Kind::Memo:
            value = trimmed(input.text);
            break;
        }
        v.extension.emplace_back(input.field.name, value);
    }
    return v;
}

int birthdayPart(const QString& text) {
    return toInt(text, 0);
}

QString birthdayText(int value) {
    return value != 0 ? QString::number(value) : QStringLiteral("-");
}

// "-" or text that cannot be read gives 0 and keeps 31 days; "2" gives 30 items, "-" and then 1 to
// 29.
QStringList dayItems(const QString& month) {
    int days = 31;
    switch (birthdayPart(month)) {
    case 2:
        days = 29;
        break;
    case 4:
    case 6:
    case 9:
    case 11:
        days = 30;
        break;
    default:
        break;
    }
    QStringList items{QStringLiteral("-")};
    for (int d = 1; d <= days; ++d)
        items << QString::number(d);
    return items;
}

QString cardPassword(const QString& stored, const QString& passwordKey) {
    // A blank stored form returns empty without running the cipher.
    if (trimmed(stored).isEmpty())
        return {};
    DesCipher cipher;
    return fromAnsi(cipher.DecryStrHex(trimmed(stored), toAnsi(passwordKey)));
}

} // namespace vd
