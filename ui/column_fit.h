#pragma once

class QTableView;

namespace vd {

// Sizes every column of a grid to the wider of its header and its cells (as
// far as the view measures them: the rows in view and around them), no
// narrower than `narrowest` and no wider than `widest` pixels, so that one long
// remark does not push the other columns out of sight. The operator can still
// drag a column wider.
void fitColumnsToContents(QTableView& view, int narrowest, int widest);

} // namespace vd
