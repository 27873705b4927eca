#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The password cipher: DES (FIPS 46-3) applied block by block (electronic
// codebook) to a text padded with zero bytes, and the uppercase hexadecimal form
// in which the system stores passwords.
namespace vd {

// The default of the installation's password-key setting. Every stored password
// depends on the key, so callers take it from the installation's settings (which
// fall back to this value) and hand it to the cipher; code never uses it directly
// to encipher.
inline constexpr const char* kDefaultPasswordKey = "907381";

// The message with which a plain text ending in a zero byte is refused: deciphering
// strips trailing zero bytes, so such a text could not come back unchanged.
inline constexpr const char* kLastCharNullMessage = "Error: the last char is NULL char.";

enum class TDesMode { dmEncry, dmDecry };

using TKeyByte = std::array<quint8, 6>;   // one 48-bit round key
using DesBlock = std::array<quint8, 8>;   // one 64-bit block, or a 64-bit key
using DesHalf = std::array<quint8, 4>;    // a 32-bit half block, or a 28-bit key half
using DesKeyBits = std::array<quint8, 7>; // the 56 key bits that PC-1 keeps

// Outcome of an encipherment: the result, or the refusal message in `error`
// (then `value` is empty). Refusal is an ordinary outcome, not an exception.
template <typename T> struct CipherResult {
    T value;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The cipher. Byte arrays use the standard's bit numbering: bit 1 is the most
// significant bit of the first byte. The round keys live in the instance between
// key preparation and the block loop, so an instance serves one call at a time;
// each window that handles passwords owns its own.
class DesCipher {
public:
    // Key preparation, shared by all four operations: a key shorter than 8 bytes
    // is padded with zero bytes, bytes after the eighth are ignored, the least
    // significant bit of each key byte is ignored and parity is not checked.

    // One cipher byte per 8-byte block byte, the text padded with zero bytes to a
    // multiple of 8. Refused with kLastCharNullMessage when the last byte is 0.
    CipherResult<QByteArray> EncryStr(const QByteArray& str, const QByteArray& key);
    // Whole 8-byte blocks only (a shorter tail is ignored); trailing zero bytes of
    // the plain text are removed.
    QByteArray DecryStr(const QByteArray& str, const QByteArray& key);
    // EncryStr written as uppercase hexadecimal, two digits per byte, no separator.
    CipherResult<QString> EncryStrHex(const QByteArray& str, const QByteArray& key);
    // Reads pairs of hexadecimal digits of either case, skipping a pair that is not
    // two digits and an odd last character; when no byte, or only bytes 0x00 to
    // 0x20, are gathered the result is empty, otherwise it is DecryStr of them.
    QByteArray DecryStrHex(const QString& strHex, const QByteArray& key);

    // The steps of the standard, each exactly as named there.
    static void initPermutation(DesBlock& block);     // IP, in place
    static void conversePermutation(DesBlock& block); // IP^-1, in place
    static TKeyByte expand(const DesHalf& half);      // E: 32 to 48 bits
    static void permutation(DesHalf& word);           // P, in place
    // S-box `s` (0 to 7) of a 6-bit input: the row from its first and last bits,
    // the column from its middle four.
    static quint8 si(int s, quint8 input);
    static DesKeyBits permutationChoose1(const DesBlock& key); // PC-1: drops the parity bits
    static TKeyByte permutationChoose2(const DesKeyBits& cd);  // PC-2: CnDn to Kn
    // Left rotation of a 28-bit key half held in 4 bytes, its first 4 bits in the
    // low nibble of the first byte.
    static void cycleMove(DesHalf& half, int count);
    // The key schedule: fills subKey with the round keys 1 to 16.
    void makeKey(const DesBlock& key);
    // The cipher function f(R, K): E, XOR with the round key, the S-boxes, P.
    static DesHalf encry(const DesHalf& r, const TKeyByte& k);
    // One block: IP, 16 rounds (keys 1 to 16 enciphering, 16 to 1 deciphering),
    // exchange of the halves, IP^-1. Uses the round keys of the last makeKey.
    DesBlock desData(TDesMode mode, const DesBlock& block) const;

    const std::array<TKeyByte, 16>& roundKeys() const { return subKey; }

private:
    void prepareKey(const QByteArray& key);

    std::array<TKeyByte, 16> subKey{};
};

// The stored password form: the typed text with leading and trailing blanks
// removed, in code page 936, enciphered with EncryStrHex under the installation's
// password key (itself converted with code page 936). Never refused: a trimmed
// text cannot end in a zero byte.
QString storedPasswordForm(const QString& typed, const QString& passwordKey);

// Two stored password forms name the same password when they are equal after
// removing leading and trailing blanks.
bool samePasswordForm(const QString& a, const QString& b);

} // namespace vd
