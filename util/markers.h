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
QString copyab(const QString& Src, const QString& Before, const QString& After);

// As copyab with the text strictly between the markers.
QString copyabnoab(const QString& Src, const QString& Before, const QString& After);

// The first text strictly between an opening marker and its closing marker,
// trimmed; empty when either marker is missing (copyonenos1s2 under another name).
QString copyabnoab2(const QString& Src, const QString& Before, const QString& After);

// Every pair with its markers, each trimmed, joined with "\r\n", the whole
// trimmed; stops at an opening marker without a closing marker; empty when there
// is no complete pair.
QString copyalls1tos2(const QString& Src, const QString& Before, const QString& After);

// As copyalls1tos2 with the text strictly between the markers.
QString copyallnos1s2(const QString& Src, const QString& Before, const QString& After);

// The first text strictly between an opening marker and its closing marker,
// trimmed; empty when either marker is missing.
QString copyonenos1s2(const QString& Src, const QString& Before, const QString& After);

// As copyalls1tos2, also appending each trimmed stretch to `td`. Returns an empty
// text and leaves `td` alone when the trimmed markers are equal or `Src` is blank.
QString copyalltotd(QStringList& td, const QString& Src, const QString& Before, const QString& After);

// Removes each stretch from `bef` through the next `ed`, joining the text in
// front and the text behind with one space and trimming, as long as `bef` occurs.
// An opening marker without a closing marker stays, with the rest of the text;
// the result is always trimmed.
QString dels1tos2(const QString& Src, const QString& bef, const QString& ed);

// Same as dels1tos2.
QString mydels1tos2(const QString& Src, const QString& bef, const QString& ed);

// Empties every pair to opening marker, one space, closing marker; the text
// outside the pairs is kept; the result is trimmed. From an opening marker without
// a closing marker on, the rest of the text is kept as it is.
QString delab(const QString& Src, const QString& Before, const QString& After);

// As delab, but an opening marker without a closing marker becomes the opening
// marker, one space and all the rest of the text.
QString mydelab(const QString& Src, const QString& Before, const QString& After);

// As delab with nothing between the markers. A text without the opening marker is
// returned unchanged, untrimmed.
QString delabnospace(const QString& Src, const QString& Before, const QString& After);

} // namespace vd
