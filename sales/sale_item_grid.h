#pragma once

#include "sales/sale_posting.h"

#include <QElapsedTimer>
#include <QTableWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vd {

struct ProductItem;

// The item grid `ag1` of the sale page: "序号", "编码", "产品", "单价", "数量",
// "备注", editable, always at least one line. The keys move the cursor as a
// counter clerk expects:
// - Enter in "编码" fills the line from the product with that code (when there
//   is one) and moves on as Right does;
// - Right moves to the next cell; from the last cell of the last line it adds
//   a line; from any other line it goes to the next line's "编码";
// - Down in the last line adds a line;
// - Up in a blank last line, and Left in the "编码" of a blank last line,
//   remove that line (never the only one).
// A barcode scanner types the code and Enter faster than any hand, some with
// Enter twice: an Enter within half a second of the one that filled a line
// from its code is swallowed, so the cursor stays where the first one put it.
// In a cell being edited, Left and Right move the text cursor until it reaches
// the edge of the text. The last line is numbered when the cursor reaches it,
// and a line when it is clicked.
class SaleItemGrid : public QTableWidget {
    Q_OBJECT
public:
    enum Column { Number, Code, Product, Price, Quantity, Remark, ColumnCount };
    using ProductLookup = std::function<std::optional<ProductItem>(const QString& code)>;

    SaleItemGrid(ProductLookup lookup, QWidget* parent = nullptr);

    // Back to one blank line.
    void clearLines();
    // Removes a line; the only line is emptied instead. The lines are numbered again.
    void removeLine(int row);
    // Puts a product code into the blank last line or a new one, makes that line
    // current and fills it as Enter in its "编码" does.
    void addCode(const QString& code);

    // Every line, cells as shown.
    std::vector<SaleLine> lines() const;
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);

    // The key rules above, for the key at the current cell; false when the key
    // is not one of them and should do what it does in any grid.
    bool handleKey(int key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void appendLine();
    bool lineBlank(int row) const;
    void numberLine(int row);
    void fillFromCode(int row);
    void moveOn();

    ProductLookup lookup_;
    QElapsedTimer codeEntered_;
    std::pair<int, int> afterCode_; // where that Enter left the cursor
};

} // namespace vd
