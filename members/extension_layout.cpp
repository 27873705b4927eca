#include "members/extension_layout.h"

#include <algorithm>

namespace vd::layout {

namespace {

// The height of one row of fields: the tallest control or label.
int lineHeight(const std::vector<FieldMeasure>& fields) {
    int height = 0;
    for (const FieldMeasure& f : fields)
        if (!f.memo)
            height = std::max({height, f.control.height(), f.label.height()});
    return height;
}

} // namespace

ExtensionLayout layoutFields(const std::vector<FieldMeasure>& fields, int clientWidth) {
    ExtensionLayout out;
    out.places.resize(fields.size());
    const int line = lineHeight(fields);
    const int step = std::max(kRowStep, line + 4);
    const int rowEnd = clientWidth - kRightMargin;
    const int last = int(fields.size()) - 1;

    // First pass: every field but the memos, up to three to a row. `top` is the
    // top of the current row; label and control are centred on it.
    int top = kTop - 3;
    int q = 1; // position in the row, 1 to 3
    for (int i = 0; i <= last; ++i) {
        const FieldMeasure& f = fields[i];
        if (f.memo)
            continue;
        int left = kLeft;
        if (q % 3 != 1) {
            if (i > 0 && !fields[i - 1].memo) {
                left = out.places[i - 1].control.right() + 1 + kGap;
            } else {
                q = 1;
                top += step;
            }
        }
        const int minWidth = std::min(f.minControlWidth, f.control.width());
        if (left != kLeft && left + f.label.width() + kGap + minWidth > rowEnd) {
            left = kLeft; // no room left on this row
            q = 1;
            top += step;
        }
        const int controlLeft = left + f.label.width() + kGap;
        int width = f.control.width();
        if (controlLeft + width >= clientWidth)
            width = rowEnd - controlLeft;
        if (f.wide) {
            width = rowEnd - controlLeft;
            q = 0;
        }
        if (q % 3 != 0 && controlLeft + width >= clientWidth * 4 / 5) {
            width = rowEnd - controlLeft;
            q = 0;
        }
        width = std::max(width, minWidth);
        out.places[i].label =
            QRect(left, top + (line - f.label.height()) / 2, f.label.width(), f.label.height());
        out.places[i].control =
            QRect(controlLeft, top + (line - f.control.height()) / 2, width, f.control.height());
        if (q % 3 == 0 && i != last)
            top += step;
        ++q;
    }

    // Second pass: the memos, one to a row below everything else.
    top += step;
    for (int i = 0; i <= last; ++i) {
        const FieldMeasure& f = fields[i];
        if (!f.memo)
            continue;
        const int controlLeft = kLeft + f.label.width() + kGap;
        const int width = std::max(clientWidth - kMemoRightMargin - controlLeft, f.minControlWidth);
        out.places[i].label = QRect(kLeft, top + 3, f.label.width(), f.label.height());
        out.places[i].control = QRect(controlLeft, top, width, f.control.height());
        top += f.control.height() + f.label.height() + 5;
    }

    int right = clientWidth;
    int bottom = 0;
    for (const FieldPlace& place : out.places) {
        right = std::max(right, place.control.right() + 1 + kRightMargin);
        bottom = std::max({bottom, place.control.bottom() + 1, place.label.bottom() + 1});
    }
    out.content = QSize(right, fields.empty() ? 0 : bottom + kTop);
    return out;
}

} // namespace vd::layout
