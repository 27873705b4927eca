// Feeds arbitrary bytes to the code page 936 conversion both ways. Decoding never
// fails and every byte sequence it decoded without a replacement encodes back to
// the same bytes; encoding any text (read as UTF-16 from the same bytes) gives
// code page 936 that decodes to as many characters, "?" for what it cannot hold.
#include "fuzz_check.h"

#include "util/codepage.h"

#include <QList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const QString decoded = vd::fromAnsi(bytes);
    fuzzCheck(decoded.size() <= bytes.size());
    fuzzCheck(bytes.isEmpty() == decoded.isEmpty());
    if (!decoded.contains(QChar::ReplacementCharacter))
        fuzzCheck(vd::toAnsi(decoded) == bytes);

    const QString text(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
    const QByteArray encoded = vd::toAnsi(text);
    fuzzCheck(encoded.size() <= text.toUtf8().size());
    const QString back = vd::fromAnsi(encoded);
    fuzzCheck(!back.contains(QChar::ReplacementCharacter));
    // One character for each one of the text, and stable after one round trip
    // (a few characters share a code, so the text itself may differ).
    fuzzCheck(back.toUcs4().size() == text.toUcs4().size());
    fuzzCheck(vd::toAnsi(back) == encoded);
    return 0;
}
