#pragma once

#include <QRect>
#include <QSize>
#include <vector>

// Placement of the extension fields in the scroll box of the member form, as
// plain geometry so that it can be checked without widgets. The sizes come
// from the real widgets and fonts; the rules are the form's own:
//
// - fields go in list order, up to three to a row, each label 8 pixels left
//   of its control and the next label 8 pixels right of the previous control;
//   rows start 5 pixels from the left and are at least 25 pixels apart (more
//   when the font makes the controls taller);
// - a field that would run past the box's right edge is shrunk to end 10
//   pixels before it; a long text field, or a field that reaches four fifths
//   of the width, is widened to end there and closes its row;
// - a field that does not fit with its label and the control's minimum width
//   on the rest of a row starts the next row, so nothing overlaps or is cut;
// - memos come last, one to a row, below every other field, widened to end
//   20 pixels before the right edge.
namespace vd::layout {

inline constexpr int kLeft = 5;
inline constexpr int kTop = 10;
inline constexpr int kGap = 8;
inline constexpr int kRowStep = 25;
inline constexpr int kRightMargin = 10;
inline constexpr int kMemoRightMargin = 20;
inline constexpr int kMemoHeight = 100;

// What the layout needs to know of one field.
struct FieldMeasure {
    bool memo = false;
    bool wide = false; // a text field longer than 70 characters
    QSize label;       // the label's text size in its font
    QSize control;     // the control's preferred size
    int minControlWidth = 0;
};

struct FieldPlace {
    QRect label;
    QRect control;
};

struct ExtensionLayout {
    std::vector<FieldPlace> places; // indexed like the fields
    QSize content;                  // size the box's content needs
};

ExtensionLayout layoutFields(const std::vector<FieldMeasure>& fields, int clientWidth);

} // namespace vd::layout
