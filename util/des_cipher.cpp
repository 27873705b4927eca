#include "des_cipher.h"

#include "util/codepage.h"
#include "util/des_tables.h"
#include "util/values.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace vd {
namespace {

using des::kExpansion;
using des::kFinalPermutation;
using des::kInitialPermutation;
using des::kKeyRotations;
using des::kPermutation;
using des::kPermutedChoice1;
using des::kPermutedChoice2;
using des::kSBoxes;

// ---- Bit strings held in byte arrays, bit 1 the top bit of the first byte ----

template <std::size_t N> constexpr bool bitAt(const std::array<quint8, N>& bytes, int n) {
    return (bytes[(n - 1) / 8] >> (7 - (n - 1) % 8)) & 1;
}

// Output bit j + 1 is input bit table[j].
template <std::size_t OutBytes, std::size_t InBytes, std::size_t Bits>
constexpr std::array<quint8, OutBytes> permute(const std::array<quint8, InBytes>& in,
                                               const std::array<std::uint8_t, Bits>& table) {
    static_assert(Bits <= OutBytes * 8);
    std::array<quint8, OutBytes> out{};
    for (std::size_t j = 0; j < Bits; ++j) {
        if (bitAt(in, table[j]))
            out[j / 8] |= quint8(0x80 >> (j % 8));
    }
    return out;
}

// The bytes as one big-endian number, and back.
template <std::size_t N> constexpr quint64 asNumber(const std::array<quint8, N>& bytes) {
    quint64 value = 0;
    for (const quint8 b : bytes)
        value = (value << 8) | b;
    return value;
}

template <std::size_t N> constexpr std::array<quint8, N> asBytes(quint64 value) {
    std::array<quint8, N> bytes{};
    for (std::size_t i = N; i-- > 0; value >>= 8)
        bytes[i] = quint8(value);
    return bytes;
}

constexpr quint8 sBoxLookup(int s, unsigned input) {
    const unsigned row = ((input >> 4) & 2) | (input & 1);
    const unsigned column = (input >> 1) & 0xF;
    return kSBoxes[s][row * 16 + column];
}

// ---- Tables for the block function, derived from the standard's tables ----

// A 64-bit permutation as eight lookups: entry [i][v] is the permuted value of the
// block whose byte i is v and whose other bytes are zero.
using ByteSpread = std::array<std::array<quint64, 256>, 8>;

constexpr ByteSpread spreadOf(const std::array<std::uint8_t, 64>& table) {
    ByteSpread spread{};
    for (int j = 0; j < 64; ++j) {
        const int from = table[j] - 1;
        const unsigned mask = 0x80u >> (from % 8);
        for (unsigned v = 0; v < 256; ++v) {
            if (v & mask)
                spread[from / 8][v] |= quint64(1) << (63 - j);
        }
    }
    return spread;
}

// Entry [s][x]: S-box s of the 6-bit input x, put in its place in the 32-bit
// S-box output and passed through P.
using SpTable = std::array<std::array<quint32, 64>, 8>;

constexpr SpTable spTable() {
    SpTable sp{};
    for (int s = 0; s < 8; ++s) {
        for (unsigned x = 0; x < 64; ++x) {
            const quint32 placed = quint32(sBoxLookup(s, x)) << (28 - 4 * s);
            quint32 permuted = 0;
            for (int j = 0; j < 32; ++j) {
                if ((placed >> (32 - kPermutation[j])) & 1)
                    permuted |= quint32(1) << (31 - j);
            }
            sp[s][x] = permuted;
        }
    }
    return sp;
}

constexpr ByteSpread kIpSpread = spreadOf(kInitialPermutation);
constexpr ByteSpread kFpSpread = spreadOf(kFinalPermutation);
constexpr SpTable kSp = spTable();

quint64 spreadBlock(const ByteSpread& spread, quint64 block) {
    quint64 out = 0;
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        out |= spread[i][(block >> (56 - 8 * i)) & 0xFF];
    return out;
}

// f(R, K) on numbers: group s of E(R) is bits 4s to 4s+5 of R, counted
// circularly, so a rotation brings it to the low six bits; S-box s and P are one
// lookup in kSp.
quint32 feistel(quint32 r, quint64 k) {
    quint32 f = 0;
#pragma GCC unroll 8
    for (int s = 0; s < 8; ++s)
        f |= kSp[s][(std::rotr(r, (27 - 4 * s) & 31) ^ quint32(k >> (42 - 6 * s))) & 0x3F];
    return f;
}

// asNumber of a round key, written out for the round loop.
quint64 keyBits(const TKeyByte& k) {
    return quint64(k[0]) << 40 | quint64(k[1]) << 32 | quint64(k[2]) << 24 | quint64(k[3]) << 16 |
           quint64(k[4]) << 8 | k[5];
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

// ---- The steps ----

void DesCipher::initPermutation(DesBlock& block) {
    block = permute<8>(block, kInitialPermutation);
}

void DesCipher::conversePermutation(DesBlock& block) {
    block = permute<8>(block, kFinalPermutation);
}

TKeyByte DesCipher::expand(const DesHalf& half) {
    return permute<6>(half, kExpansion);
}

void DesCipher::permutation(DesHalf& word) {
    word = permute<4>(word, kPermutation);
}

quint8 DesCipher::si(int s, quint8 input) {
    Q_ASSERT(s >= 0 && s < 8);
    return sBoxLookup(s, input & 0x3F);
}

DesKeyBits DesCipher::permutationChoose1(const DesBlock& key) {
    return permute<7>(key, kPermutedChoice1);
}

TKeyByte DesCipher::permutationChoose2(const DesKeyBits& cd) {
    return permute<6>(cd, kPermutedChoice2);
}

void DesCipher::cycleMove(DesHalf& half, int count) {
    constexpr quint32 kMask = 0x0FFFFFFF;
    const quint32 value = quint32(asNumber(half)) & kMask;
    const int n = ((count % 28) + 28) % 28;
    half = asBytes<4>(((value << n) | (value >> (28 - n))) & kMask);
}

void DesCipher::makeKey(const DesBlock& key) {
    const quint64 cd = asNumber(permutationChoose1(key));
    DesHalf c = asBytes<4>(cd >> 28);
    DesHalf d = asBytes<4>(cd & 0x0FFFFFFF);
    for (int round = 0; round < 16; ++round) {
        cycleMove(c, kKeyRotations[round]);
        cycleMove(d, kKeyRotations[round]);
        subKey[round] = permutationChoose2(asBytes<7>((asNumber(c) << 28) | asNumber(d)));
    }
}

DesHalf DesCipher::encry(const DesHalf& r, const TKeyByte& k) {
    const quint64 x = asNumber(expand(r)) ^ asNumber(k);
    quint32 sOut = 0;
    for (int s = 0; s < 8; ++s)
        sOut = (sOut << 4) | si(s, quint8((x >> (42 - 6 * s)) & 0x3F));
    DesHalf out = asBytes<4>(sOut);
    permutation(out);
    return out;
}

// The same steps as initPermutation, encry and conversePermutation, on 32- and
// 64-bit numbers with the tables above.
DesBlock DesCipher::desData(TDesMode mode, const DesBlock& block) const {
    const quint64 permuted = spreadBlock(kIpSpread, asNumber(block));
    quint32 left = quint32(permuted >> 32);
    quint32 right = quint32(permuted);
    for (int round = 0; round < 16; ++round) {
        const quint32 next =
            left ^ feistel(right, keyBits(subKey[mode == TDesMode::dmEncry ? round : 15 - round]));
        left = right;
        right = next;
    }
    const quint64 preOutput = (quint64(right) << 32) | left;
    return asBytes<8>(spreadBlock(kFpSpread, preOutput));
}

// ---- The string operations ----

void DesCipher::prepareKey(const QByteArray& key) {
    DesBlock k{};
    std::copy_n(key.constData(), std::min<qsizetype>(key.size(), 8), k.begin());
    makeKey(k);
}

CipherResult<QByteArray> DesCipher::EncryStr(const QByteArray& str, const QByteArray& key) {
    if (!str.isEmpty() && str.back() == '\0')
        return {{}, QString::fromLatin1(kLastCharNullMessage)};
    prepareKey(key);
    QByteArray out((str.size() + 7) / 8 * 8, Qt::Uninitialized);
    for (qsizetype at = 0; at < str.size(); at += 8) {
        DesBlock plain{};
        std::copy_n(str.constData() + at, std::min<qsizetype>(str.size() - at, 8), plain.begin());
        const DesBlock cipher = desData(TDesMode::dmEncry, plain);
        std::copy(cipher.begin(), cipher.end(), out.data() + at);
    }
    return {out, {}};
}

QByteArray DesCipher::DecryStr(const QByteArray& str, const QByteArray& key) {
    prepareKey(key);
    const qsizetype length = str.size() / 8 * 8;
    QByteArray out(length, Qt::Uninitialized);
    for (qsizetype at = 0; at < length; at += 8) {
        DesBlock cipher;
        std::copy_n(str.constData() + at, 8, cipher.begin());
        const DesBlock plain = desData(TDesMode::dmDecry, cipher);
        std::copy(plain.begin(), plain.end(), out.data() + at);
    }
    while (!out.isEmpty() && out.back() == '\0')
        out.chop(1);
    return out;
}

CipherResult<QString> DesCipher::EncryStrHex(const QByteArray& str, const QByteArray& key) {
    const CipherResult<QByteArray> cipher = EncryStr(str, key);
    if (!cipher.ok())
        return {{}, cipher.error};
    return {QString::fromLatin1(cipher.value.toHex().toUpper()), {}};
}

QByteArray DesCipher::DecryStrHex(const QString& strHex, const QByteArray& key) {
    QByteArray bytes;
    bytes.reserve(strHex.size() / 2);
    for (qsizetype at = 0; at + 1 < strHex.size(); at += 2) {
        const int high = hexDigit(strHex[at]);
        const int low = hexDigit(strHex[at + 1]);
        if (high >= 0 && low >= 0)
            bytes.append(char(high * 16 + low));
    }
    const bool blank = std::all_of(bytes.cbegin(), bytes.cend(), [](char b) { return quint8(b) <= 0x20; });
    if (blank)
        return {};
    return DecryStr(bytes, key);
}

QString storedPasswordForm(const QString& typed, const QString& passwordKey) {
    DesCipher cipher;
    const CipherResult<QString> form = cipher.EncryStrHex(toAnsi(trimmed(typed)), toAnsi(passwordKey));
    // Trimming removes a trailing zero character, and no code page 936 character
    // ends in a zero byte.
    Q_ASSERT(form.ok());
    return form.value;
}

bool samePasswordForm(const QString& a, const QString& b) {
    return trimmed(a) == trimmed(b);
}

} // namespace vd
