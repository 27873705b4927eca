#include "codepage.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace vd {
namespace {

// One iconv descriptor per conversion call: iconv_t carries shift state and is
// not thread-safe, and the conversions are short.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence starting with this lead byte (1 for a stray byte).
int utf8Length(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Runs the conversion; on an unconvertible or invalid input sequence appends
// `replacement` and skips one input character (skip() tells how many bytes).
template <typename Skip>
QByteArray convert(const char* to, const char* from, const QByteArray& input, const QByteArray& replacement,
                   Skip skip) {
    QByteArray out;
    if (input.isEmpty())
        return out;
    Iconv cd(to, from);
    if (!cd.valid())
        return out;
    out.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char* dst = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        if (iconv(cd.get(), &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) { // cannot happen with the size above, but stay safe
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = static_cast<size_t>(out.size() - used);
            continue;
        }
        // EILSEQ or EINVAL: replace one character and go on.
        const size_t n = std::min(inLeft, static_cast<size_t>(skip(static_cast<unsigned char>(*in))));
        in += n;
        inLeft -= n;
        if (outLeft < static_cast<size_t>(replacement.size()))
            break;
        for (char c : replacement) {
            *dst++ = c;
            --outLeft;
        }
    }
    iconv(cd.get(), nullptr, nullptr, &dst, &outLeft);
    out.resize(dst - out.data());
    return out;
}

// The text with each Unicode tag character (U+E0000-U+E007F) replaced by "?":
// glibc's converters drop them without a word, though code page 936 lacks them
// like any other character it cannot hold. `found` tells whether there was one.
QString withoutTagCharacters(const QString& text, bool* found) {
    QString plain = text;
    for (qsizetype i = 0; i + 1 < plain.size(); ++i) {
        if (plain.at(i).isHighSurrogate() && plain.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(plain.at(i), plain.at(i + 1));
            if (code >= 0xE0000 && code <= 0xE007F) {
                plain.replace(i, 2, QLatin1Char('?'));
                *found = true;
            }
        }
    }
    return plain;
}

// Code page 936 to UTF-8; `clean` is cleared when a byte sequence was invalid.
QByteArray ansiToUtf8(const QByteArray& bytes, bool* clean) {
    // A bad lead byte of a double-byte pair takes its pair with it; a bad single
    // byte is skipped alone.
    return convert("UTF-8", "CP936", bytes, QByteArray("\xEF\xBF\xBD"), [clean](unsigned char) {
        *clean = false;
        return 1;
    });
}

// The text after a byte order mark. Qt's decoders would take a U+FEFF that
// follows the mark for a second mark and drop it.
QString decodeAfterMark(const QByteArray& bytes, QStringConverter::Encoding encoding) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// UTF-16 text as read; a surrogate without its partner, which the text could
// only be written back with as U+FFFD, is read as U+FFFD in the first place, so
// that what the program reads is what it writes.
QString decodeUtf16(const QByteArray& bytes, QStringConverter::Encoding encoding) {
    QString text = decodeAfterMark(bytes, encoding);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

bool isAscii(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// How a file's bytes are read: the text, and whether it was code page 936.
struct Reading {
    QString text;
    bool ansi = false;
};

Reading read(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {decodeAfterMark(bytes.mid(3), QStringConverter::Utf8)};
    if (bytes.startsWith("\xFF\xFE"))
        return {decodeUtf16(bytes.mid(2), QStringConverter::Utf16LE)};
    if (bytes.startsWith("\xFE\xFF"))
        return {decodeUtf16(bytes.mid(2), QStringConverter::Utf16BE)};
    if (isAscii(bytes))
        return {QString::fromLatin1(bytes)};
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return {fromAnsi(bytes), true};
    if (fitsAnsi(text))
        return {std::move(text)};
    bool clean = true;
    QString ansi = QString::fromUtf8(ansiToUtf8(bytes, &clean));
    if (clean)
        return {std::move(ansi), true};
    return {std::move(text)};
}

} // namespace

QByteArray toAnsi(const QString& text) {
    bool tagged = false;
    const QString plain = withoutTagCharacters(text, &tagged);
    return convert("CP936", "UTF-8", plain.toUtf8(), QByteArray("?"), utf8Length);
}

QString fromAnsi(const QByteArray& bytes) {
    bool clean = true;
    return QString::fromUtf8(ansiToUtf8(bytes, &clean));
}

bool fitsAnsi(const QString& text) {
    bool tagged = false;
    const QString plain = withoutTagCharacters(text, &tagged);
    if (tagged)
        return false;
    bool fits = true;
    convert("CP936", "UTF-8", plain.toUtf8(), QByteArray("?"), [&fits](unsigned char lead) {
        fits = false;
        return utf8Length(lead);
    });
    return fits;
}

QString decodeText(const QByteArray& bytes) {
    return read(bytes).text;
}

bool isAnsiText(const QByteArray& bytes) {
    return read(bytes).ansi;
}

} // namespace vd
