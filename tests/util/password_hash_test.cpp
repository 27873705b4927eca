/*
 * Checks how operator passwords are stored and verified. hashPassword makes an Argon2id string
 * from the trimmed password with a fresh salt; verifyPassword accepts only such hashes;
 * isLegacyDesForm recognises the older uppercase-hex DES form. checkOperatorPassword combines
 * these into an accepted/needs-rehash verdict. Legacy forms, the empty stored value and hashes
 * made at a weaker cost are accepted but flagged for replacement, and a fixture puts the
 * interactive cost back for tests that read the cost from the hash.
 */
#include "util/password_hash.h"

#include "util/des_cipher.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace vd {

// Defined in vd so argument-dependent lookup finds it when EXPECT_EQ prints a PasswordCheck.
void PrintTo(const PasswordCheck& c, std::ostream* os) {
    *os << "{ok " << c.ok << ", needsRehash " << c.needsRehash << "}";
}

} // namespace vd

namespace {

using vd::checkOperatorPassword;
using vd::PasswordCheck;

// The legacy DES form depends on this key, so it must match the key the stored values were made
// with.
const QString kKey = QString::fromLatin1(vd::kDefaultPasswordKey);
// The verdicts are {ok, needsRehash}; a refusal never asks for a rehash.
constexpr PasswordCheck kAccepted{true, false};
constexpr PasswordCheck kAcceptedReplace{true, true};
constexpr PasswordCheck kRefused{false, false};

TEST(PasswordHash, VerifiesTheTrimmedPasswordWithAFreshSalt) {
    const QString typed = QStringLiteral("收银 Pass1");
    const std::optional<QString> first = vd::hashPassword(typed);
    const std::optional<QString> second = vd::hashPassword(QStringLiteral("  收银 Pass1\t"));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->startsWith("$argon2id$"));
    // Same trimmed password, different strings: each hash gets its own salt, yet both verify.
    EXPECT_NE(*first, *second);

    EXPECT_TRUE(vd::verifyPassword(typed, *first));
    EXPECT_TRUE(vd::verifyPassword(QStringLiteral(" 收银 Pass1 "), *second));
    EXPECT_FALSE(vd::verifyPassword(QStringLiteral("收银 pass1"), *first));
    EXPECT_FALSE(vd::verifyPassword(QString(), *first));
    // Only hashes verify: the DES form of the same password and empty values do not.
    EXPECT_FALSE(vd::verifyPassword(typed, vd::storedPasswordForm(typed, kKey)));
    EXPECT_FALSE(vd::verifyPassword(QString(), QString()));
}

TEST(PasswordHash, LegacyDesFormIsUppercaseHexInWholeBlocks) {
    // Each 8-byte DES block is 16 hex digits, so 15 or 18 digits fail, and so do lowercase letters
    // and non-hex characters.
    EXPECT_TRUE(vd::isLegacyDesForm("F7572E271B69F5FD"));
    EXPECT_TRUE(vd::isLegacyDesForm("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_FALSE(vd::isLegacyDesForm(""));
    EXPECT_FALSE(vd::isLegacyDesForm("f76ad40e218072e8"));
    EXPECT_FALSE(vd::isLegacyDesForm("F740B568AF04489"));
    EXPECT_FALSE(vd::isLegacyDesForm("F7572E271B69F5FDF7"));
    EXPECT_FALSE(vd::isLegacyDesForm("F740B568AF04489G"));
    EXPECT_FALSE(vd::isLegacyDesForm("$argon2id$v=19$m"));
}

TEST(OperatorPassword, HashAcceptsOnlyItsPassword) {
    const std::optional<QString> stored = vd::hashPassword("open sesame");
    ASSERT_TRUE(stored);
    // The typed password is trimmed before checking; one extra character is refused.
    EXPECT_EQ(checkOperatorPassword(" open sesame ", *stored, kKey), kAccepted);
    EXPECT_EQ(checkOperatorPassword("open sesame!", *stored, kKey), kRefused);
    EXPECT_EQ(checkOperatorPassword("", *stored, kKey), kRefused);
}

TEST(OperatorPassword, LegacyFormIsAcceptedAndFlaggedForReplacement) {
    const QString stored = "F7572E271B69F5FD"; // "123456" under the default password key
    EXPECT_EQ(checkOperatorPassword("123456", stored, kKey), kAcceptedReplace);
    // Surrounding whitespace is trimmed from the stored value as well as from the typed one.
    EXPECT_EQ(checkOperatorPassword("  123456 ", stored + " ", kKey), kAcceptedReplace);
    EXPECT_EQ(checkOperatorPassword("1234567", stored, kKey), kRefused);
    EXPECT_EQ(checkOperatorPassword("", stored, kKey), kRefused);
    // The installation's key is part of the form: under another key it does not match.
    EXPECT_EQ(checkOperatorPassword("123456", stored, "111111"), kRefused);
    EXPECT_EQ(checkOperatorPassword("123456", vd::storedPasswordForm("123456", "111111"), "111111"),
              kAcceptedReplace);
}

TEST(OperatorPassword, EmptyStoredValueIsTheEmptyPassword) {
    // An empty stored value, even after trimming, stands for the empty password; it is accepted
    // but flagged, and once a hash of "" replaces it the flag goes.
    EXPECT_EQ(checkOperatorPassword("", "", kKey), kAcceptedReplace);
    EXPECT_EQ(checkOperatorPassword(" \t", " ", kKey), kAcceptedReplace);
    EXPECT_EQ(checkOperatorPassword("x", "", kKey), kRefused);
    EXPECT_EQ(checkOperatorPassword("123456", "", kKey), kRefused);

    const std::optional<QString> replaced = vd::hashPassword("");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(checkOperatorPassword("", *replaced, kKey), kAccepted);
    EXPECT_EQ(checkOperatorPassword("x", *replaced, kKey), kRefused);
}

// The test programs hash at the least cost (see the test main); these tests
// put the program's own cost back.
class OperatorPasswordAtProgramCost : public ::testing::Test {
protected:
    void SetUp() override {
        // The setter returns the cost in force, kept so TearDown can put it back for the later
        // tests in the process.
        previous_ = vd::setPasswordHashCostForTests(vd::PasswordHashCost::interactive());
    }
    void TearDown() override { vd::setPasswordHashCostForTests(previous_); }

private:
    vd::PasswordHashCost previous_;
};

TEST_F(OperatorPasswordAtProgramCost, NewHashCarriesTheInteractiveCostAndIsKept) {
    const std::optional<QString> stored = vd::hashPassword("pw");
    ASSERT_TRUE(stored);
    // The Argon2 parameters are written into the string; matching the current cost means no rehash
    // is asked for.
    EXPECT_TRUE(stored->startsWith("$argon2id$v=19$m=65536,t=2,p=1$")) << stored->toStdString();
    EXPECT_EQ(checkOperatorPassword("pw", *stored, kKey), kAccepted);
}

TEST_F(OperatorPasswordAtProgramCost, WeakerHashIsFlaggedAndGarbageRefused) {
    // libsodium must be initialised before crypto_pwhash_str; 0 or 1 both mean ready.
    ASSERT_GE(sodium_init(), 0);
    char weak[crypto_pwhash_STRBYTES];
    // A hash at libsodium's minimum limits is below the interactive cost, so the right password is
    // accepted but flagged.
    ASSERT_EQ(crypto_pwhash_str(weak, "pw", 2, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN), 0);
    EXPECT_EQ(checkOperatorPassword("pw", QString::fromLatin1(weak), kKey), kAcceptedReplace);
    EXPECT_EQ(checkOperatorPassword("px", QString::fromLatin1(weak), kKey), kRefused);

    // Lowercase hex fails the legacy form, a broken Argon2 string fails to parse, and 200 digits
    // are not whole blocks: all refused.
    EXPECT_EQ(checkOperatorPassword("123456", "f76ad40e218072e8", kKey), kRefused);
    EXPECT_EQ(checkOperatorPassword("pw", "$argon2id$garbage", kKey), kRefused);
    EXPECT_EQ(checkOperatorPassword("pw", QString(200, 'A'), kKey), kRefused);
}

} // namespace
