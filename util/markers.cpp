#include "util/markers.h"

#include "util/values.h"

namespace vd {
namespace {

const QString kLineBreak = QStringLiteral("\r\n");
const QString kBlankLine = QStringLiteral("\r\n\r\n");

// An opening marker and the closing marker behind it. A stray closing marker in
// front of the opening marker is never looked at, and the closing marker is
// searched only behind the opening marker's end, so the two cannot overlap.
struct Pair {
    qsizetype open = -1;  // index of the opening marker; -1 when there is none
    qsizetype inner = -1; // index just behind the opening marker
    qsizetype close = -1; // index of the closing marker; -1 when none follows
    qsizetype end = -1;   // index just behind the closing marker

    bool complete() const { return close >= 0; }
};

// An empty marker never occurs (QString would find it everywhere and the scans
// below would never advance).
qsizetype find(const QString& text, const QString& marker, qsizetype from) {
    return marker.isEmpty() ? -1 : text.indexOf(marker, from);
}

Pair findPair(const QString& text, const QString& before, const QString& after, qsizetype from) {
    Pair pair;
    pair.open = find(text, before, from);
    if (pair.open < 0)
        return pair;
    pair.inner = pair.open + before.size();
    pair.close = find(text, after, pair.inner);
    if (pair.close >= 0)
        pair.end = pair.close + after.size();
    return pair;
}

enum class Part { WithMarkers, Between };

// The trimmed stretch of every complete pair, in order; each scan resumes behind
// the previous closing marker and the first opening marker without a closing
// marker ends the list (no later pair can follow it).
QStringList stretches(const QString& text, const QString& before, const QString& after, Part part) {
    QStringList list;
    for (Pair pair = findPair(text, before, after, 0); pair.complete();
         pair = findPair(text, before, after, pair.end)) {
        const qsizetype from = part == Part::WithMarkers ? pair.open : pair.inner;
        const qsizetype to = part == Part::WithMarkers ? pair.end : pair.close;
        list.append(trimmed(text.mid(from, to - from)));
    }
    return list;
}

QString joined(const QStringList& list, const QString& separator) {
    return trimmed(list.join(separator));
}

// What becomes of an opening marker that has no closing marker behind it.
enum class Unpaired {
    KeepRest,        // the rest of the text stays as it is
    SpaceBeforeRest, // the opening marker, one space, then the rest of the text
};

// Replaces what lies between the markers of every pair by `filler`; the text
// outside the pairs is copied unchanged. The result is trimmed.
QString emptyPairs(const QString& text, const QString& before, const QString& after, const QString& filler,
                   Unpaired unpaired) {
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    for (Pair pair = findPair(text, before, after, pos); pair.open >= 0;
         pair = findPair(text, before, after, pos)) {
        result += QStringView(text).mid(pos, pair.inner - pos);
        pos = pair.inner;
        if (!pair.complete()) {
            if (unpaired == Unpaired::SpaceBeforeRest)
                result += u' ';
            break;
        }
        result += filler;
        result += after;
        pos = pair.end;
    }
    result += QStringView(text).mid(pos);
    return trimmed(result);
}

} // namespace

QString copyPairsAsParagraphs(const QString& source, const QString& before, const QString& after) {
    return joined(stretches(source, before, after, Part::WithMarkers), kBlankLine);
}

QString copyInsidesAsParagraphs(const QString& source, const QString& before, const QString& after) {
    return joined(stretches(source, before, after, Part::Between), kBlankLine);
}

QString copyPairsAsLines(const QString& source, const QString& before, const QString& after) {
    return joined(stretches(source, before, after, Part::WithMarkers), kLineBreak);
}

QString copyInsidesAsLines(const QString& source, const QString& before, const QString& after) {
    return joined(stretches(source, before, after, Part::Between), kLineBreak);
}

QString copyFirstInside(const QString& source, const QString& before, const QString& after) {
    const Pair pair = findPair(source, before, after, 0);
    return pair.complete() ? trimmed(source.mid(pair.inner, pair.close - pair.inner)) : QString();
}

QString collectPairsAsLines(QStringList& td, const QString& source, const QString& before,
                            const QString& after) {
    if (trimmed(before) == trimmed(after) || trimmed(source).isEmpty())
        return QString();
    const QStringList list = stretches(source, before, after, Part::WithMarkers);
    td.append(list);
    return joined(list, kLineBreak);
}

QString removeStretches(const QString& source, const QString& before, const QString& after) {
    // Each round removes at least two characters and adds one space, so the loop
    // ends. The search starts again at the front: the joining space may complete a
    // new opening marker.
    QString text = source;
    for (Pair pair = findPair(text, before, after, 0); pair.complete();
         pair = findPair(text, before, after, 0))
        text = trimmed(text.left(pair.open) + u' ' + text.mid(pair.end));
    return trimmed(text);
}

QString blankPairs(const QString& source, const QString& before, const QString& after) {
    // A text without the opening marker comes back trimmed.
    return emptyPairs(source, before, after, QStringLiteral(" "), Unpaired::KeepRest);
}

QString blankPairsToEnd(const QString& source, const QString& before, const QString& after) {
    return emptyPairs(source, before, after, QStringLiteral(" "), Unpaired::SpaceBeforeRest);
}

QString clearPairs(const QString& source, const QString& before, const QString& after) {
    if (find(source, before, 0) < 0)
        return source;
    return emptyPairs(source, before, after, QString(), Unpaired::KeepRest);
}

} // namespace vd
