#pragma once

#include <QString>
#include <QStringList>

// Extraction and deletion of marked stretches in HTML pages and notice texts.
//
// Common rules: markers are found by their first occurrence in the part of the
// text not yet processed and compared case-sensitively. A pair is an opening
// marker and the first closing marker that begins behind the opening marker's end,
// so markers never overlap and a closing marker in front of any opening marker is
// ordinary text; opening and closing marker may be the same text (quotes). An
// empty marker never occurs. Trimmed means characters with a code of 32 or less
// removed at both ends. Texts of any length are handled and every operation ends.
namespace vd {

// Every pair with its markers, each stretch trimmed, joined with "\r\n\r\n", the
// whole trimmed. The scan stops at an opening marker without a closing marker.
QString copyPairsAsParagraphs(const QString& source, const QString& before, const QString& after);

// As copyPairsAsParagraphs with the text strictly between the markers.
QString copyInsidesAsParagraphs(const QString& source, const QString& before, const QString& after);

// Every pair with its markers, each trimmed, joined with "\r\n", the whole
// trimmed; stops at an opening marker without a closing marker; empty when there
// is no complete pair.
QString copyPairsAsLines(const QString& source, const QString& before, const QString& after);

// As copyPairsAsLines with the text strictly between the markers.
QString copyInsidesAsLines(const QString& source, const QString& before, const QString& after);

// The first text strictly between an opening marker and its closing marker,
// trimmed; empty when either marker is missing.
QString copyFirstInside(const QString& source, const QString& before, const QString& after);

// As copyPairsAsLines, also appending each trimmed stretch to `td`. Returns an empty
// text and leaves `td` alone when the trimmed markers are equal or `source` is blank.
QString collectPairsAsLines(QStringList& td, const QString& source, const QString& before,
                            const QString& after);

// Removes each stretch from `before` through the next `after`, joining the text in
// front and the text behind with one space and trimming, as long as `before` occurs.
// An opening marker without a closing marker stays, with the rest of the text;
// the result is always trimmed.
QString removeStretches(const QString& source, const QString& before, const QString& after);

// Empties every pair to opening marker, one space, closing marker; the text
// outside the pairs is kept; the result is trimmed. From an opening marker without
// a closing marker on, the rest of the text is kept as it is.
QString blankPairs(const QString& source, const QString& before, const QString& after);

// As blankPairs, but an opening marker without a closing marker becomes the opening
// marker, one space and all the rest of the text.
QString blankPairsToEnd(const QString& source, const QString& before, const QString& after);

// As blankPairs with nothing between the markers. A text without the opening marker is
// returned unchanged, untrimmed.
QString clearPairs(const QString& source, const QString& before, const QString& after);

} // namespace vd
