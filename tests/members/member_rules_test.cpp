/*
 * Checks the member form rules: checkSave's refusals and the order in which they are tried,
 * memberValues' trimming, number parsing and password enciphering, and how AmountEdit formats and
 * reads amounts. Each checkSave case builds one draft holding a text field and a number extension
 * field. It then compares the refusal's text, or an empty text when the draft may be saved. The
 * cases pin the order: both view modes refuse before blank fields are looked at, and a bad number
 * is reported before an unknown mode.
 */
#include "members/member_rules.h"
#include "support/case_names.h"
#include "ui/amount_edit.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

struct CheckCase {
    const char* name;
    // Passed straight to checkSave; UnknownModeLast passes 7 with every field valid and gets the
    // mode refusal.
    int mode;
    const char* card;
    const char* member;
    const char* password;
    // checkSave's third argument; EmptyPasswordRefused shows that a password of one blank counts
    // as empty when this is false.
    bool emptyPasswordAllowed;
    const char* number;  // the text of a number extension field captioned 面积
    const char* refusal; // empty: the draft may be saved
};

// Lets gtest print a failing case by its name instead of the struct's raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckSaveTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckSaveTest, ChecksRunInTheirOrder) {
    const CheckCase& c = GetParam();
    MemberDraft draft;
    draft.cardnum = QString::fromUtf8(c.card);
    draft.name = QString::fromUtf8(c.member);
    draft.password = QString::fromUtf8(c.password);
    ExtensionField area;
    area.name = QStringLiteral("uarea");
    area.cname = QStringLiteral("面积");
    // The blanks and lower case still make a number field: NumberWithLetters expects the 面积
    // refusal for "12a".
    area.ctype = QStringLiteral(" n ");
    ExtensionField note; // a text field: never checked as a number
    note.name = QStringLiteral("unote");
    note.ctype = QStringLiteral("C");
    // The text field comes first with "abc"; Valid expects no refusal, so only the number-typed
    // field's text is parsed. NumberBeforeUnknownMode shows that an empty text is refused as a
    // number.
    draft.extension = {{note, QStringLiteral("abc"), {}}, {area, QString::fromUtf8(c.number), {}}};
    const auto refusal = checkSave(c.mode, draft, c.emptyPasswordAllowed);
    // A refusal carries its message in text; no refusal compares as an empty string.
    EXPECT_EQ(refusal ? refusal->text : QString(), QString::fromUtf8(c.refusal));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckSaveTest,
    ::testing::Values(CheckCase{"Valid", kAddMember, "1001", "张三", "", true, "12.5", ""},
                      CheckCase{"ViewModeBeforeEverything", kViewMember, "", "", "", false, "x",
                                "当前状态下，只能查看会员资料，不能修改和保存哦"},
                      CheckCase{"ViewOnlyMode", kViewMemberOnly, "", "", "", false, "x",
                                "您只能查看会员资料，没有修改和保存的权限噢"},
                      CheckCase{"BlankCard", kAddMember, "  ", "张三", "", true, "1", "请您输入会员卡号"},
                      CheckCase{"BlankName", kChangeMember, "1001", " ", "", true, "1", "请您输入会员姓名"},
                      CheckCase{"EmptyPasswordRefused", kAddMember, "1001", "张三", " ", false, "1",
                                "会员密码不能为空，如果要允许为空请到系统设置中设置允许密码为空"},
                      CheckCase{"PasswordGiven", kAddMember, "1001", "张三", "abc", false, "1", ""},
                      CheckCase{"NumberWithLetters", kAddMember, "1001", "张三", "", true, "12a",
                                "面积: 输入错误,不能为字符型,只能为数值型的内容"},
                      CheckCase{"UnknownModeLast", 7, "1001", "张三", "", true, "1",
                                "参数入口错误，请联系开发商解决"},
                      CheckCase{"NumberBeforeUnknownMode", 0, "1001", "张三", "", true, "",
                                "面积: 输入错误,不能为字符型,只能为数值型的内容"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemberValues, TextsAreTrimmedAndThePasswordEnciphered) {
    MemberDraft draft;
    draft.cardnum = QStringLiteral(" 1001 ");
    draft.name = QStringLiteral(" 张三 ");
    draft.password = QStringLiteral(" abc ");
    draft.month = QStringLiteral("-");
    draft.day = QStringLiteral("3x");
    draft.isen = true;
    ExtensionField plain; // no dictionary row: left out
    ExtensionField amount;
    amount.name = QStringLiteral("uamount");
    amount.ctype = QStringLiteral("N");
    draft.extension = {{plain, QStringLiteral("x"), {}}, {amount, QStringLiteral(" 12.75 "), {}}};
    // cardPassword with the same second argument gives back the trimmed password, so the stored
    // text round-trips; an empty password stays empty instead of being enciphered.
    const MemberValues v = memberValues(draft, QStringLiteral("907381"));
    EXPECT_EQ(v.cardnum, "1001");
    EXPECT_EQ(v.name, "张三");
    // Month "-" and day "3x" are not whole numbers and come out as 0.
    EXPECT_EQ(v.month, 0);
    EXPECT_EQ(v.day, 0);
    EXPECT_TRUE(v.isen);
    EXPECT_NE(v.pass, "abc");
    EXPECT_EQ(cardPassword(v.pass, QStringLiteral("907381")), "abc");
    EXPECT_EQ(memberValues(MemberDraft{}, QStringLiteral("907381")).pass, "");
    // Only the named N field is kept, its padded text converted to the number 12.75.
    ASSERT_EQ(v.extension.size(), 1u);
    EXPECT_EQ(v.extension.front().first, "uamount");
    EXPECT_EQ(v.extension.front().second.toDouble(), 12.75);
}

struct AmountCase {
    int decimals;
    double value;
    const char* text;
};

void PrintTo(const AmountCase& c, std::ostream* os) {
    *os << c.value << " with " << c.decimals << " decimals";
}

class AmountEditTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountEditTest, ShowsSeparatorsAndBracketsNegatives) {
    const AmountCase& c = GetParam();
    AmountEdit edit(c.decimals);
    edit.setAmount(c.value);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.text));
    // Reading the shown text back must give the same value, so separators and brackets are
    // accepted on input.
    EXPECT_EQ(edit.valueFromText(QString::fromLatin1(c.text)), edit.value());
}

// Rounding is to the decimals the edit was built with, the same on both signs: 2.345 shows as
// 2.35, -2.345 as (2.35), and 12.5 with no decimals as 13.
INSTANTIATE_TEST_SUITE_P(Cases, AmountEditTest,
                         ::testing::Values(AmountCase{2, 1234.5, "1,234.50"}, AmountCase{2, -12, "(12.00)"},
                                           AmountCase{2, 0, "0.00"}, AmountCase{2, 2.345, "2.35"},
                                           AmountCase{2, -2.345, "(2.35)"}, AmountCase{0, 12.5, "13"},
                                           AmountCase{0, 1234567, "1,234,567"}),
                         [](const auto& info) {
                             // Builds names from the value followed by _with_N_decimals, with
                             // textCaseName making the number's text fit a test name.
                             return test::textCaseName(QString::number(info.param.value)) + "_with_" +
                                    std::to_string(info.param.decimals) + "_decimals";
                         });

} // namespace
} // namespace vd
