#include "codepage.h"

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

} // namespace

QByteArray toAnsi(const QString& text) {
    // glibc's converters drop the Unicode tag characters (U+E0000-U+E007F)
    // without a word; like any other character code page 936 lacks, each
    // becomes "?".
    QString plain = text;
    for (qsizetype i = 0; i + 1 < plain.size(); ++i) {
        if (plain.at(i).isHighSurrogate() && plain.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(plain.at(i), plain.at(i + 1));
            if (code >= 0xE0000 && code <= 0xE007F)
                plain.replace(i, 2, QLatin1Char('?'));
        }
    }
    return convert("CP936", "UTF-8", plain.toUtf8(), QByteArray("?"), utf8Length);
}

QString fromAnsi(const QByteArray& bytes) {
    // A bad lead byte of a double-byte pair takes its pair with it; a bad single
    // byte is skipped alone.
    const QByteArray utf8 =
        convert("UTF-8", "CP936", bytes, QByteArray("\xEF\xBF\xBD"), [](unsigned char) { return 1; });
    return QString::fromUtf8(utf8);
}

} // namespace vd
