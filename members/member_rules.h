#pragma once

#include "members/field_dictionary.h"
#include "ui/session.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

// The checks and conversions of the member form, without widgets: what may be
// saved, and what each control's content becomes in the `member` row.
namespace vd {

// Modes of the member form, set by the opener.
enum MemberFormMode : int {
    kAddMember = 1,      // add members (a tab that stays open)
    kChangeMember = 2,   // change a member
    kViewMember = 3,     // view only, opened from another screen
    kViewMemberOnly = 4, // view only, the user may not change members
};

// What one extension control holds.
struct ExtensionInput {
    ExtensionField field;
    QString text; // text, number, drop-down and memo controls
    QDate date;   // date controls
};

// The member columns that a save writes as the controls hold them (the texts
// trimmed on the way).
struct MemberFacts {
    QString cardnum;
    QString name;
    QString tel;
    QString memdeji;
    QString sex;
    bool isen = false;
    QDate outdate;
    QDate regdate;
    int statu = 0;
    double yuer = 0;
    double paycount = 0;
    double jifen = 0;
    QString tuiper;
    QString dem;
    QString sid;
};

// The content of the form's controls, as typed.
struct MemberDraft : MemberFacts {
    QString password; // as typed, not enciphered
    QString month;    // "-", "1" to "12" or typed text
    QString day;
    std::vector<ExtensionInput> extension;
};

// The values a save writes into the `member` row (without `py` and `serisel`,
// which the store adds).
struct MemberValues : MemberFacts {
    QString pass; // the stored password form; empty when the card has no password
    int month = 0;
    int day = 0;
    std::vector<std::pair<QString, QVariant>> extension; // column -> value
};

// Why a save was refused, and where the cursor goes.
struct SaveRefusal {
    enum class Focus { None, CardNumber, Name };
    QString text;
    Focus focus = Focus::None;
};

// The checks of a save, in order; nothing when the draft may be saved.
std::optional<SaveRefusal> checkSave(int mode, const MemberDraft& draft, bool emptyPasswordAllowed);

// A card balance saved from the member form that differs from the one the form
// started from (the member's, or 0 for a new member) is stored value that no
// recharge records: besides the right to add or change members it needs the
// recharge right. The refusal (kBalanceRefusal); nothing when the balance may
// be saved. The form asks before it saves and the store again before it writes.
std::optional<QString> balanceChangeRefusal(const Rights& rights, double before, double after);
inline const QString kBalanceRefusal = QStringLiteral("您没有会员冲值权限，不能修改卡内余额");

// The number an extension number field holds: its trimmed text read as a
// decimal number, fractions included; nothing for an empty text or one that is
// not a number ("12a").
std::optional<double> extensionNumber(const QString& text);

// Converts a draft that passed the checks. The password is enciphered under
// `passwordKey`; an empty one stays empty. Extension fields without a dictionary
// row are left out.
MemberValues memberValues(const MemberDraft& draft, const QString& passwordKey);

// A birthday month or day as stored: the whole number the text holds, else 0.
int birthdayPart(const QString& text);
// A stored birthday month or day as the lists show it: the number, or "-" for 0.
QString birthdayText(int value);
// The day list for a month: "-" and 1 to 29 for February, to 30 for April,
// June, September and November, to 31 otherwise (also for "-").
QStringList dayItems(const QString& month);

// The card password as typed, from its stored form; empty for an empty form.
QString cardPassword(const QString& stored, const QString& passwordKey);

} // namespace vd
