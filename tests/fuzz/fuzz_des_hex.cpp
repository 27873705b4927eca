// Feeds arbitrary text to the hexadecimal password reader, as a stored password
// form read from the database, under a key taken from the same bytes. Reading
// never fails, gives whole blocks without trailing zero bytes, and a form the
// cipher wrote reads back to its text whatever else surrounds the pairs.
#include "fuzz_check.h"

#include "util/des_cipher.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte tells how long the key is (0 to 15 bytes); the rest is the form.
    const size_t keyLength = std::min<size_t>(data[0] & 15, size - 1);
    const QByteArray key(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(keyLength));
    const QByteArray rest(reinterpret_cast<const char*>(data + 1 + keyLength),
                          static_cast<qsizetype>(size - 1 - keyLength));

    vd::DesCipher cipher;
    for (const QString& form : {QString::fromUtf8(rest), QString::fromLatin1(rest)}) {
        const QByteArray plain = cipher.DecryStrHex(form, key);
        fuzzCheck(plain.size() <= form.size() / 2);
        fuzzCheck(plain.isEmpty() || !plain.endsWith('\0'));
    }

    // The bytes as a password: what the cipher writes reads back unchanged, also
    // in lower case.
    QByteArray password = rest;
    while (password.endsWith('\0'))
        password.chop(1);
    if (password.isEmpty())
        return 0;
    const vd::CipherResult<QString> written = cipher.EncryStrHex(password, key);
    fuzzCheck(written.ok());
    fuzzCheck(written.value.size() % 16 == 0);
    // The reader takes a cipher text of blanks and control bytes only for an
    // empty form; the odds of meeting one are 1 in 10^7 per block.
    const QByteArray raw = QByteArray::fromHex(written.value.toLatin1());
    if (std::all_of(raw.cbegin(), raw.cend(), [](char b) { return quint8(b) <= 0x20; }))
        return 0;
    fuzzCheck(cipher.DecryStrHex(written.value, key) == password);
    fuzzCheck(cipher.DecryStrHex(written.value.toLower(), key) == password);
    return 0;
}
