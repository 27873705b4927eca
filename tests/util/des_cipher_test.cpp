// OpenSSL's one-block DES call is the reference here; it is deprecated in OpenSSL 3
// but still the plainest way to get raw ECB blocks, and only this file uses it.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "util/des_cipher.h"

#include "support/case_names.h"
#include "util/codepage.h"

#include <gtest/gtest.h>
#include <openssl/des.h>

#include <random>
#include <string>

namespace {

using vd::DesBlock;
using vd::DesCipher;
using vd::DesHalf;
using vd::TDesMode;

// Deciphering the stored form of 密码 under this key gives the text back, so this key must act as
// the same DES key as vd::kDefaultPasswordKey.
const QByteArray kPasswordKey("907381");

// Takes at most the first 8 bytes and zero-fills the rest, so "I" becomes 49 followed by seven
// zero bytes. This matches the key preparation that the EquivalentKeys cases expect from the
// cipher.
DesBlock blockOf(const QByteArray& bytes) {
    DesBlock block{};
    std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), 8), block.begin());
    return block;
}

// Gives uppercase hex with no separators, the same form as the expected strings, so a failure
// prints comparable digits.
template <std::size_t N> std::string hexOf(const std::array<quint8, N>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), N).toHex().toUpper().toStdString();
}

std::string hexOf(const QByteArray& bytes) {
    return bytes.toHex().toUpper().toStdString();
}

// ---- The block function against published known answers ----

struct KnownAnswer {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Labels each case in gtest output by its key and plain block.
void PrintTo(const KnownAnswer& c, std::ostream* os) {
    *os << "key " << c.key << " plain " << c.plain;
}

class DesKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

// Both directions use one key schedule: encrypting plain must give cipher, and decrypting cipher
// must give plain.
TEST_P(DesKnownAnswer, HoldsInBothDirections) {
    const KnownAnswer c = GetParam();
    DesCipher des;
    des.makeKey(blockOf(QByteArray::fromHex(c.key)));
    const DesBlock plain = blockOf(QByteArray::fromHex(c.plain));
    const DesBlock cipher = blockOf(QByteArray::fromHex(c.cipher));
    EXPECT_EQ(hexOf(des.desData(TDesMode::dmEncry, plain)), c.cipher);
    EXPECT_EQ(hexOf(des.desData(TDesMode::dmDecry, cipher)), c.plain);
}

// The textbook example, NIST's variable-plaintext, variable-key, permutation and
// S-box tests (SP 800-17), and the all-zero and all-one blocks.
INSTANTIATE_TEST_SUITE_P(
    Published, DesKnownAnswer,
    ::testing::Values(KnownAnswer{"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
                      KnownAnswer{"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
                      KnownAnswer{"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
                      KnownAnswer{"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
                      KnownAnswer{"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
                      KnownAnswer{"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
                      KnownAnswer{"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
                      KnownAnswer{"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
                      KnownAnswer{"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
                      KnownAnswer{"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
                      KnownAnswer{"3000000000000000", "1000000000000001", "958E6E627A05557B"},
                      KnownAnswer{"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
                      KnownAnswer{"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"}),
    vd::test::PrintedName());

// Rivest's test: X(i+1) is X(i) enciphered (i even) or deciphered (i odd) under the
// key X(i); sixteen steps touch every S-box entry used by the chain.
TEST(DesChain, RivestSixteenSteps) {
    // One DesCipher is reused: makeKey replaces the round keys on each step.
    DesCipher des;
    DesBlock x = blockOf(QByteArray::fromHex("9474B8E8C73BCA7D"));
    for (int i = 0; i < 16; ++i) {
        // The key is rebuilt from the current block before every step, so the chain runs under
        // sixteen different keys.
        des.makeKey(x);
        x = des.desData(i % 2 == 0 ? TDesMode::dmEncry : TDesMode::dmDecry, x);
    }
    EXPECT_EQ(hexOf(x), "1B1A2DDB4C642438");
}

// ---- The named steps ----

// The block function runs on precomputed tables; the named steps follow the
// standard's tables bit by bit. Composed by hand they must give the same blocks.
TEST(DesSteps, ComposeToTheBlockFunction) {
    // A fixed seed makes the 300 random key and block pairs the same on every run, so a failure
    // can be repeated from the printed key.
    std::mt19937 rng(46);
    DesCipher des;
    for (int n = 0; n < 300; ++n) {
        DesBlock key;
        DesBlock block;
        for (int i = 0; i < 8; ++i) {
            key[i] = quint8(rng());
            block[i] = quint8(rng());
        }
        des.makeKey(key);
        // Encryption and decryption share this structure; only the order of round keys differs.
        for (const TDesMode mode : {TDesMode::dmEncry, TDesMode::dmDecry}) {
            DesBlock b = block;
            DesCipher::initPermutation(b);
            DesHalf left{b[0], b[1], b[2], b[3]};
            DesHalf right{b[4], b[5], b[6], b[7]};
            for (int round = 0; round < 16; ++round) {
                // f is taken from the right half under round key i for encryption or 15 − i for
                // decryption, XORed into the left half, and the halves then trade places.
                const DesHalf f =
                    DesCipher::encry(right, des.roundKeys()[mode == TDesMode::dmEncry ? round : 15 - round]);
                DesHalf next;
                for (int i = 0; i < 4; ++i)
                    next[i] = left[i] ^ f[i];
                left = right;
                right = next;
            }
            // After round 16 the halves go back swapped, right before left. Leaving out this swap
            // would give a different block from desData.
            DesBlock out{right[0], right[1], right[2], right[3], left[0], left[1], left[2], left[3]};
            DesCipher::conversePermutation(out);
            ASSERT_EQ(hexOf(out), hexOf(des.desData(mode, block))) << "key " << hexOf(key);
        }
    }
}

// Intermediate values of the textbook example (key 133457799BBCDFF1, message
// 0123456789ABCDEF) and the standard's own S1 example: they pin each step's byte
// layout, which the composition above cannot see.
TEST(DesSteps, TextbookIntermediateValues) {
    DesBlock m = blockOf(QByteArray::fromHex("0123456789ABCDEF"));
    DesCipher::initPermutation(m);
    EXPECT_EQ(hexOf(m), "CC00CCFFF0AAF0AA");
    // The right half is bytes 4 to 7 of the permuted block. expand turns its 32 bits into 48, so 4
    // bytes in give 6 bytes out.
    const DesHalf r0{m[4], m[5], m[6], m[7]};
    EXPECT_EQ(hexOf(DesCipher::expand(r0)), "7A15557A1555");

    DesCipher des;
    des.makeKey(blockOf(QByteArray::fromHex("133457799BBCDFF1")));
    // Each round key holds 48 bits in 6 bytes. Entries 0 and 15 pin both ends of the schedule that
    // decryption walks backwards.
    EXPECT_EQ(hexOf(des.roundKeys()[0]), "1B02EFFC7072");
    EXPECT_EQ(hexOf(des.roundKeys()[15]), "CB3D8B0E17F5");
    EXPECT_EQ(hexOf(DesCipher::encry(r0, des.roundKeys()[0])), "234AA9BB");

    // Index 0 selects S1. The input 011011 has outer bits 01 (row 1) and inner bits 1101 (column
    // 13), and that entry is 5.
    EXPECT_EQ(DesCipher::si(0, 0b011011), 5);

    // The 28 key bits sit right-aligned in 4 bytes, so the first bit is bit 3 of byte 0 and the
    // last is bit 0 of byte 3.
    DesHalf half{0x08, 0x00, 0x00, 0x01}; // first and last of the 28 bits
    DesCipher::cycleMove(half, 1);
    // Rotating left by one carries the top bit round to the bottom, so 08000001 becomes 00000003.
    EXPECT_EQ(hexOf(half), "00000003");
    DesCipher::cycleMove(half, 2);
    EXPECT_EQ(hexOf(half), "0000000C");
    // Rotating by 27 of 28 bits equals rotating right by one: C becomes 6.
    DesCipher::cycleMove(half, 27);
    EXPECT_EQ(hexOf(half), "00000006");
}

// ---- The string operations against OpenSSL's DES in ECB mode ----

QByteArray randomBytes(std::mt19937& rng, int count) {
    // Every byte is overwritten below, so the array can start uninitialized.
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(rng());
    return bytes;
}

// Whole blocks only; the key as the cipher prepares it (zero-padded, first 8 bytes).
QByteArray opensslEcb(const QByteArray& blocks, const QByteArray& key, int direction) {
    DES_cblock keyBlock;
    const DesBlock prepared = blockOf(key);
    std::copy(prepared.begin(), prepared.end(), keyBlock);
    DES_key_schedule schedule;
    // The unchecked call skips OpenSSL's parity and weak-key checks, so any 8 bytes work as a key,
    // as they do for the cipher under test.
    DES_set_key_unchecked(&keyBlock, &schedule);
    QByteArray out(blocks.size(), Qt::Uninitialized);
    // Only whole 8-byte blocks are processed, one ECB call each.
    for (qsizetype at = 0; at + 8 <= blocks.size(); at += 8) {
        DES_cblock in;
        DES_cblock result;
        std::copy_n(blocks.constData() + at, 8, in);
        DES_ecb_encrypt(&in, &result, &schedule, direction);
        std::copy_n(result, 8, out.data() + at);
    }
    return out;
}

TEST(PasswordCipherVsOpenSsl, RandomKeysAndTextsAgree) {
    // A fixed seed keeps the 4000 cases repeatable.
    std::mt19937 rng(20240501);
    DesCipher des;
    for (int n = 0; n < 4000; ++n) {
        // Key lengths run from 0 to 12 bytes.
        const QByteArray key = randomBytes(rng, int(rng() % 13)); // short, exact and long keys
        QByteArray text = randomBytes(rng, int(rng() % 41));
        // A final zero byte is replaced because EncryStr refuses such text, as
        // TextEndingInZeroByteIsRefused shows.
        if (!text.isEmpty() && text.back() == '\0')
            text.back() = 'x';
        QByteArray padded = text;
        // Zero-pads to a multiple of 8: 13 bytes get 3 zeros, and 16 bytes get none because of the
        // outer % 8.
        padded.append((8 - text.size() % 8) % 8, '\0');

        const vd::CipherResult<QByteArray> cipher = des.EncryStr(text, key);
        ASSERT_TRUE(cipher.ok());
        ASSERT_EQ(hexOf(cipher.value), hexOf(opensslEcb(padded, key, DES_ENCRYPT)))
            << "key " << hexOf(key) << " text " << hexOf(text);
        // The round trip holds because only trailing zeros are stripped and the text never ends in
        // one.
        ASSERT_EQ(hexOf(des.DecryStr(cipher.value, key)), hexOf(text));

        // Arbitrary cipher bytes: whole blocks deciphered, trailing zero bytes dropped.
        const QByteArray noise = randomBytes(rng, int(rng() % 41));
        // Integer division drops a partial tail, so 21 noise bytes keep 16.
        QByteArray expected = opensslEcb(noise.left(noise.size() / 8 * 8), key, DES_DECRYPT);
        // Every trailing zero byte is removed, not just padding, matching what DecryStr does with
        // deciphered blocks.
        while (expected.endsWith('\0'))
            expected.chop(1);
        ASSERT_EQ(hexOf(des.DecryStr(noise, key)), hexOf(expected)) << "key " << hexOf(key);
    }
}

// ---- Framing ----

class PasswordCipher : public ::testing::Test {
protected:
    // Records the error text as a failure, then returns the hex form regardless.
    QString hex(const QByteArray& text, const QByteArray& key = kPasswordKey) {
        const vd::CipherResult<QString> r = des.EncryStrHex(text, key);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return r.value;
    }

    DesCipher des;
};

// Empty input counts as success with an empty result, in both the byte and the hex form, and
// deciphers to nothing.
TEST_F(PasswordCipher, EmptyTextGivesEmptyResults) {
    const vd::CipherResult<QByteArray> cipher = des.EncryStr({}, kPasswordKey);
    EXPECT_TRUE(cipher.ok());
    EXPECT_TRUE(cipher.value.isEmpty());
    EXPECT_EQ(hex({}), QString());
    EXPECT_TRUE(des.DecryStr({}, kPasswordKey).isEmpty());
    EXPECT_TRUE(des.DecryStrHex({}, kPasswordKey).isEmpty());
}

TEST_F(PasswordCipher, TextIsCutIntoZeroPaddedBlocks) {
    // Each block gives 16 hex digits: 8 bytes are one block, and 9 bytes are two blocks, or 32
    // digits.
    EXPECT_EQ(hex("ABCDEFGH").size(), 16);
    EXPECT_EQ(hex("ABCDEFGHI").size(), 32);
    // Blocks are enciphered independently, so "ABCDEFGHI" gives the cipher of "ABCDEFGH" followed
    // by that of "I" with padding.
    EXPECT_EQ(hex("ABCDEFGHI"), hex("ABCDEFGH") + hex("I"));
    des.makeKey(blockOf(kPasswordKey));
    EXPECT_EQ(hex("I").toStdString(), hexOf(des.desData(TDesMode::dmEncry, blockOf("I")))); // 'I' + 7 zeros
    const QString twice = hex("abcdefghabcdefgh");
    // Under ECB, equal plain blocks give equal cipher blocks, so the two 16-digit halves match.
    EXPECT_EQ(twice.left(16), twice.mid(16));
}

// Stored passwords written by earlier installations must still match.
TEST_F(PasswordCipher, KnownPasswordForms) {
    // These fixed strings pin key preparation, padding and hex case together; changing any of them
    // breaks the comparison.
    EXPECT_EQ(hex("abc"), "19A7075DA3A249F5");
    EXPECT_EQ(vd::storedPasswordForm(QStringLiteral("123456"), vd::kDefaultPasswordKey), "F7572E271B69F5FD");
    // White space around the password is trimmed first, so this form deciphers to plain 密码, as the
    // check below shows. A blank password gives an empty form.
    EXPECT_EQ(vd::storedPasswordForm(QStringLiteral(" \t密码  "), vd::kDefaultPasswordKey),
              "F3E89B4D98D6BC57");
    EXPECT_EQ(vd::storedPasswordForm(QStringLiteral("   "), vd::kDefaultPasswordKey), QString());
    EXPECT_EQ(vd::fromAnsi(des.DecryStrHex("F3E89B4D98D6BC57", kPasswordKey)), QStringLiteral("密码"));

    // Surrounding white space is ignored when comparing forms, but a single differing digit is
    // not.
    EXPECT_TRUE(vd::samePasswordForm(" F7572E271B69F5FD\t", "F7572E271B69F5FD"));
    EXPECT_FALSE(vd::samePasswordForm("F7572E271B69F5FD", "F763F82A2F565B9A"));
}

// Two keys expected to act as the same DES key, with a label for the output.
struct KeyPair {
    QByteArray a;
    QByteArray b;
    const char* why;
};

void PrintTo(const KeyPair& c, std::ostream* os) {
    *os << c.why;
}

class EquivalentKeys : public ::testing::TestWithParam<KeyPair> {};

TEST_P(EquivalentKeys, GiveTheSameCipherText) {
    const KeyPair c = GetParam();
    DesCipher des;
    const QByteArray text("member password 1");
    // Both keys must give the same cipher for a two-block text.
    EXPECT_EQ(des.EncryStrHex(text, c.a).value, des.EncryStrHex(text, c.b).value);
}

// DES ignores the lowest bit of each key byte. '1' (0x31) and '0' (0x30) act alike, so 12345678
// and 03254769, which differ only in those bits, give the same cipher, and the same holds for the
// padding bytes 00 and 01.
INSTANTIATE_TEST_SUITE_P(
    KeyPreparation, EquivalentKeys,
    ::testing::Values(KeyPair{"907381", QByteArray("907381\0\0", 8), "short key is zero-padded"},
                      KeyPair{QByteArray(), QByteArray(8, '\0'), "empty key is all zeros"},
                      KeyPair{"12345678", "12345678 and more", "bytes after the eighth are ignored"},
                      KeyPair{"12345678", "03254769", "least significant bits are ignored"},
                      KeyPair{"907381", QByteArray("817290\x01\x01", 8), "parity bits, padding included"}),
    vd::test::PrintedName());

TEST_F(PasswordCipher, KeyBitsThatCountChangeTheResult) {
    // A change above the lowest bit must matter: '1' to '2' changes bit 1, and so does 0x02 in the
    // seventh byte, inside what would otherwise be padding.
    EXPECT_NE(hex("abc", "907381"), hex("abc", "907382"));
    EXPECT_NE(hex("abc", "907381"), hex("abc", QByteArray("907381\x02", 7)));
}

TEST_F(PasswordCipher, HexReadingIsLenient) {
    const QByteArray text("VIP 会员");
    const QString upper = hex(text);
    ASSERT_EQ(des.DecryStrHex(upper, kPasswordKey), text);
    EXPECT_EQ(des.DecryStrHex(upper.toLower(), kPasswordKey), text);
    // A lone final digit is dropped.
    EXPECT_EQ(des.DecryStrHex(upper + "7", kPasswordKey), text);                         // odd last char
    // A pair that is not hex is skipped as a whole.
    EXPECT_EQ(des.DecryStrHex(upper.left(6) + "zz" + upper.mid(6), kPasswordKey), text); // bad pair skipped
    EXPECT_EQ(des.DecryStrHex(upper.left(4) + "0G" + upper.mid(4) + "  ", kPasswordKey), text);
    // A bad pair is skipped whole: it does not shift the reading by one character.
    EXPECT_NE(des.DecryStrHex(upper.left(4) + "0" + upper.mid(4), kPasswordKey), text);
}

// Each parameter is a hex string expected to decipher to empty.
class BlankHex : public ::testing::TestWithParam<const char*> {};

// Nothing, or nothing but space and control bytes, is not deciphered at all.
TEST_P(BlankHex, GivesEmpty) {
    DesCipher des;
    EXPECT_TRUE(des.DecryStrHex(QString::fromLatin1(GetParam()), kPasswordKey).isEmpty());
}

// Covers no input, a lone digit, bad pairs, and pairs whose bytes are only space or control bytes,
// including a full 16-byte run.
INSTANTIATE_TEST_SUITE_P(Gathered, BlankHex,
                         ::testing::Values("", "7", "zz", "zzq", "2020", "0000000000000000",
                                           "0A0D201F090000010A0D201F09000001", "20 x 1F"),
                         [](const auto& info) {
                             // The test name is built from the text, so each case shows up
                             // distinctly.
                             return "Hex_" + vd::test::textCaseName(QString::fromLatin1(info.param));
                         });

TEST_F(PasswordCipher, TextEndingInZeroByteIsRefused) {
    for (const QByteArray& text :
         {QByteArray("abc\0", 4), QByteArray(1, '\0'), QByteArray("12345678\0", 9)}) {
        // Refused before enciphering: ok() is false, the error text is fixed, the value is empty,
        // and EncryStrHex passes on the same error.
        const vd::CipherResult<QByteArray> cipher = des.EncryStr(text, kPasswordKey);
        EXPECT_FALSE(cipher.ok());
        EXPECT_EQ(cipher.error, "Error: the last char is NULL char.");
        EXPECT_TRUE(cipher.value.isEmpty());
        const vd::CipherResult<QString> form = des.EncryStrHex(text, kPasswordKey);
        EXPECT_EQ(form.error, "Error: the last char is NULL char.");
        EXPECT_TRUE(form.value.isEmpty());
    }
    // A zero byte inside the text survives, since only trailing zeros are treated as padding.
    const QByteArray inner("a\0b", 3);
    EXPECT_EQ(des.DecryStrHex(hex(inner), kPasswordKey), inner);
}

TEST_F(PasswordCipher, ShortTextsComeBackWithoutPadding) {
    QByteArray text;
    for (int n = 1; n <= 17; ++n) {
        // Lengths 1 to 17 cross both the 8- and 16-byte block boundaries. 0x20 + n × 11 runs from
        // 0x2B to 0xDB and passes 0x7F from n = 9.
        text.append(char(0x20 + n * 11)); // printable and high bytes
        EXPECT_EQ(des.DecryStrHex(hex(text), kPasswordKey), text) << n << " bytes";
    }
}

} // namespace
