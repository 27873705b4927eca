#include "util/pinyin.h"

#include "util/codepage.h"

#include <QList>

#include <array>

namespace vd {
namespace {

struct ZoneRange {
    int lower;
    int upper;
};

// Zone-position codes ((lead - 160) * 100 + trail - 160) of the first-level GB2312
// characters by initial. Row k is the letter 'A' + k; I, U and V keep an empty
// range (lower above upper) because no syllable begins with them.
constexpr std::array<ZoneRange, 26> kZoneRanges{{
    {1601, 1636}, {1637, 1832}, {1833, 2077}, {2078, 2273}, {2274, 2301}, {2302, 2432}, // A-F
    {2433, 2593}, {2594, 2786}, {9999, 0},    {2787, 3105}, {3106, 3211}, {3212, 3471}, // G-L
    {3472, 3634}, {3635, 3722}, {3723, 3729}, {3730, 3857}, {3858, 4026}, {4027, 4085}, // M-R
    {4086, 4389}, {4390, 4557}, {9999, 0},    {9999, 0},    {4558, 4683}, {4684, 4924}, // S-X
    {4925, 5248}, {5249, 5589},                                                         // Y-Z
}};

struct CodeRange {
    char letter;
    int from;
    int to;
};

// Two-byte codes (lead * 256 + trail) by initial for pinyinInitialOf. Two boundaries differ
// from the zone table: 哦 (50614) counts as O, and X stops at 53640.
constexpr std::array<CodeRange, 23> kCodeRanges{{
    {'A', 45217, 45252}, {'B', 45253, 45760}, {'C', 45761, 46317}, {'D', 46318, 46825}, {'E', 46826, 47009},
    {'F', 47010, 47296}, {'G', 47297, 47613}, {'H', 47614, 48118}, {'J', 48119, 49061}, {'K', 49062, 49323},
    {'L', 49324, 49895}, {'M', 49896, 50370}, {'N', 50371, 50613}, {'O', 50614, 50621}, {'P', 50622, 50905},
    {'Q', 50906, 51386}, {'R', 51387, 51445}, {'S', 51446, 52217}, {'T', 52218, 52697}, {'W', 52698, 52979},
    {'X', 52980, 53640}, {'Y', 53689, 54480}, {'Z', 54481, 55289},
}};

// Lead and trail byte of one character in code page 936; trail is 0 for a
// single-byte code.
struct AnsiUnit {
    unsigned lead = 0;
    unsigned trail = 0;
};

bool isLeadByte(unsigned byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

char toLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char toUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

QByteArray lowerAscii(QByteArray bytes) {
    for (char& c : bytes)
        c = toLowerAscii(c);
    return bytes;
}

// Length in UTF-16 units of the character at `i`: 2 for a surrogate pair.
qsizetype charLength(const QString& text, qsizetype i) {
    return (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

// The unit of each character of `text`, read from `ansi` = toAnsi(text). toAnsi
// turns every character into exactly one unit: the byte itself for ASCII, two
// bytes with a lead byte 0x81..0xFE for a double-byte code, one byte for the rest
// (0x80 for the euro sign, "?" for a character the code page cannot hold). Returns
// false when `ansi` does not line up with `text`, so the caller can fall back.
bool splitUnits(const QString& text, const QByteArray& ansi, QList<AnsiUnit>& units) {
    qsizetype b = 0;
    for (qsizetype i = 0; i < text.size(); i += charLength(text, i)) {
        if (b >= ansi.size())
            return false;
        AnsiUnit unit{static_cast<unsigned char>(ansi.at(b)), 0};
        if (text.at(i).unicode() < 0x80) {
            if (unit.lead != text.at(i).unicode())
                return false;
            b += 1;
        } else if (isLeadByte(unit.lead)) {
            if (b + 1 >= ansi.size())
                return false;
            unit.trail = static_cast<unsigned char>(ansi.at(b + 1));
            b += 2;
        } else {
            b += 1;
        }
        units.append(unit);
    }
    return b == ansi.size();
}

// The slow but self-evident way: each character converted on its own.
QList<AnsiUnit> unitsOneByOne(const QString& text) {
    QList<AnsiUnit> units;
    for (qsizetype i = 0; i < text.size(); i += charLength(text, i)) {
        const QByteArray bytes = toAnsi(text.mid(i, charLength(text, i)));
        AnsiUnit unit;
        if (!bytes.isEmpty())
            unit.lead = static_cast<unsigned char>(bytes.at(0));
        if (bytes.size() > 1)
            unit.trail = static_cast<unsigned char>(bytes.at(1));
        units.append(unit);
    }
    return units;
}

// Lower-case initial for a zone-position code, or '\0' when it is in no range.
char zoneInitial(const AnsiUnit& unit) {
    const int d = (static_cast<int>(unit.lead) - 160) * 100 + (static_cast<int>(unit.trail) - 160);
    for (std::size_t k = 0; k < kZoneRanges.size(); ++k) {
        if (kZoneRanges[k].lower <= d && d <= kZoneRanges[k].upper)
            return static_cast<char>('a' + k);
    }
    return '\0';
}

} // namespace

QString pinyinInitials(const QString& text) {
    // One conversion of the whole text, then a walk over its bytes: the search
    // column is rebuilt on every member save and the quick search runs per key.
    QList<AnsiUnit> units;
    units.reserve(text.size());
    if (!splitUnits(text, toAnsi(text), units))
        units = unitsOneByOne(text);

    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    for (const AnsiUnit& unit : units) {
        const qsizetype n = charLength(text, i);
        if (unit.lead < 160 || unit.trail < 160) {
            const QChar c = text.at(i);
            if (n == 1 && c >= u'A' && c <= u'Z')
                result += QChar(c.unicode() - u'A' + u'a');
            else
                result += QStringView(text).mid(i, n);
        } else if (const char initial = zoneInitial(unit)) {
            result += QLatin1Char(initial);
        }
        i += n;
    }
    return result;
}

char pinyinInitialOf(const QByteArray& bytes) {
    if (bytes.size() < 2)
        return '\0';
    const int code = static_cast<unsigned char>(bytes.at(0)) * 256 + static_cast<unsigned char>(bytes.at(1));
    for (const CodeRange& range : kCodeRanges) {
        if (range.from <= code && code <= range.to)
            return range.letter;
    }
    return '\0';
}

bool matchesInitials(const QByteArray& nameBytes, const QByteArray& typedBytes) {
    const QByteArray name = lowerAscii(nameBytes);
    const QByteArray typed = lowerAscii(typedBytes);
    for (qsizetype k = 0; k < typed.size(); ++k) {
        const char t = typed.at(k);
        if (t == '?')
            continue;
        // A unit cut short by the end of the name has no initial.
        const char initial = 2 * k + 1 < name.size() ? pinyinInitialOf(name.sliced(2 * k, 2)) : '\0';
        if (initial != '\0' && toUpperAscii(t) == initial)
            continue;
        if (k < name.size() && name.at(k) == t)
            continue;
        return false;
    }
    return true;
}

QByteArray keepIfInitialsMatch(const QByteArray& nameBytes, const QByteArray& typedBytes) {
    return matchesInitials(nameBytes, typedBytes) ? nameBytes : QByteArray();
}

QString keepIfInitialsMatch(const QString& name, const QString& typed) {
    // A typed character that code page 936 cannot hold would become "?", which
    // matches anything: such a text matches no name.
    const QByteArray typedBytes = toAnsi(typed);
    if (fromAnsi(typedBytes) != typed)
        return {};
    return matchesInitials(toAnsi(name), typedBytes) ? name : QString();
}

} // namespace vd
