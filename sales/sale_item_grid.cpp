/*
 * Implements the sale page's item grid as a six-column QTableWidget whose key rules all live in
 * handleKey. handleKey is reached from keyPressEvent when the grid itself has focus, and from
 * ItemDelegate's event filter when a cell editor has it. The filter first commits and closes the
 * editor, so handleKey always reads stored cell text. moveOn is the shared step to the next cell
 * for Enter, Right and addCode. fillFromCode asks the lookup function for the product.
 * codeEntered_ and afterCode_ remember the last code-filling Enter so a scanner's second Enter can
 * be swallowed.
 */
#include "sales/sale_item_grid.h"

#include "sales/counter_catalogue.h"
#include "util/values.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace vd {

namespace {

// The window, in milliseconds, in which an Enter at the spot the code-filling Enter left is
// swallowed.
constexpr qint64 kRepeatedEnterMs = 500;

// The editor of a cell hands the grid's keys to it: Enter, Up and Down always,
// Left and Right once the text cursor stands at the edge of the text.
class ItemDelegate final : public QStyledItemDelegate {
public:
    explicit ItemDelegate(SaleItemGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Example: in text "12" with the cursor at 2 and nothing selected, Right is at the
            // edge; with a selection it only moves the text cursor.
            const bool atEdge =
                (key == Qt::Key_Left && editor->cursorPosition() == 0 && !editor->hasSelectedText()) ||
                (key == Qt::Key_Right && editor->cursorPosition() == editor->text().size() &&
                 !editor->hasSelectedText());
            const bool gridKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up ||
                                 key == Qt::Key_Down || atEdge;
            if (gridKey) {
                // Committing before closing stores the typed text, so fillFromCode reads the code
                // just typed.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // A key handleKey declines is sent to the grid again as an unmodified key press.
                // The grid's own handling then moves the cursor, for example Down on a line that
                // is not the last. Enter is never re-sent.
                if (!grid_->handleKey(key) && key != Qt::Key_Return && key != Qt::Key_Enter) {
                    QKeyEvent again(QEvent::KeyPress, key, Qt::NoModifier);
                    QCoreApplication::sendEvent(grid_, &again);
                }
                // Consumed, so the editor does not also act on the key.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    SaleItemGrid* grid_;
};

} // namespace

SaleItemGrid::SaleItemGrid(ProductLookup lookup, QWidget* parent)
    : QTableWidget(0, ColumnCount, parent), lookup_(std::move(lookup)) {
    setObjectName(QStringLiteral("ag1"));
    setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("编码"), QStringLiteral("产品"),
                               QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("备注")});
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key press starts editing the current cell, so typing a code needs no double click.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setItemDelegate(new ItemDelegate(this));
    // The product name takes the room the other columns leave.
    setColumnWidth(Number, 40);
    setColumnWidth(Code, 80);
    setColumnWidth(Price, 64);
    setColumnWidth(Quantity, 50);
    setColumnWidth(Remark, 110);
    horizontalHeader()->setSectionResizeMode(Product, QHeaderView::Stretch);
    // Clicking a line numbers it if it has no number yet.
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) { numberLine(row); });
    clearLines();
}

QString SaleItemGrid::cell(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

// Items are created lazily. A "序号" item is made read-only only when it is created here, so every
// number cell made through setCell is read-only.
void SaleItemGrid::setCell(int row, int column, const QString& text) {
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        if (column == Number)
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        setItem(row, column, it);
    }
    it->setText(text);
}

void SaleItemGrid::appendLine() {
    const int row = rowCount();
    insertRow(row);
    for (int column = 0; column < ColumnCount; ++column)
        setCell(row, column, {});
}

void SaleItemGrid::clearLines() {
    setRowCount(0);
    appendLine();
    setCurrentCell(0, Code);
}

// Rows out of range are ignored. After a removal every line is numbered again, except an
// unnumbered last line. Example: removing row 0 of three lines whose last is unnumbered leaves "1"
// and a blank number.
void SaleItemGrid::removeLine(int row) {
    if (row < 0 || row >= rowCount())
        return;
    if (rowCount() > 1) {
        removeRow(row);
        for (int r = 0; r < rowCount(); ++r)
            if (!cell(r, Number).isEmpty() || r < rowCount() - 1)
                setCell(r, Number, QString::number(r + 1));
    } else {
        for (int column = 0; column < ColumnCount; ++column)
            setCell(row, column, {});
    }
}

// The "序号" column is skipped, so a numbered but otherwise empty line counts as blank.
bool SaleItemGrid::lineBlank(int row) const {
    for (int column = Code; column < ColumnCount; ++column)
        if (!cell(row, column).isEmpty())
            return false;
    return true;
}

void SaleItemGrid::numberLine(int row) {
    if (row >= 0 && row < rowCount() && cell(row, Number).isEmpty())
        setCell(row, Number, QString::number(row + 1));
}

// Without a lookup function or a matching product the line is left as typed. A match overwrites
// name, price and remark and resets the quantity to 1.
void SaleItemGrid::fillFromCode(int row) {
    const auto product = lookup_ ? lookup_(trimmed(cell(row, Code))) : std::nullopt;
    if (!product)
        return;
    setCell(row, Product, product->name);
    setCell(row, Price, product->price);
    setCell(row, Remark, product->remark);
    setCell(row, Quantity, QStringLiteral("1"));
}

// From the last cell of the last line it adds a line. Elsewhere in the last line it moves right,
// jumping from "序号" to "编码". On any other line it goes to the next line's "编码". It then numbers
// the last line wherever the cursor went.
void SaleItemGrid::moveOn() {
    const int row = currentRow();
    const int column = currentColumn();
    const int last = rowCount() - 1;
    if (row == last && column == ColumnCount - 1) {
        appendLine();
        setCurrentCell(last + 1, Code);
    } else if (row == last) {
        setCurrentCell(row, std::max(column + 1, int(Code)));
    } else {
        setCurrentCell(row + 1, Code);
    }
    numberLine(rowCount() - 1);
}

bool SaleItemGrid::handleKey(int key) {
    const int row = currentRow();
    const int column = currentColumn();
    // No current cell: every key falls back to the grid's default handling.
    if (row < 0)
        return false;
    const int last = rowCount() - 1;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Example: a scanner types "123", Enter, Enter. The first Enter fills the line and moves
        // to "产品". The second arrives within 500 ms at that cell and is swallowed; without this it
        // would move on to "单价".
        if (codeEntered_.isValid() && !codeEntered_.hasExpired(kRepeatedEnterMs) && row == afterCode_.first &&
            column == afterCode_.second) {
            codeEntered_.invalidate(); // the scanner's second Enter
            return true;
        }
        // Any other Enter clears the timer, so only the Enter right after a code fill can be
        // swallowed.
        codeEntered_.invalidate();
        if (column == Code)
            fillFromCode(row);
        moveOn();
        // The timer starts after moveOn, so afterCode_ records where the cursor landed, not the
        // "编码" cell.
        if (column == Code) {
            codeEntered_.start();
            afterCode_ = {currentRow(), currentColumn()};
        }
        return true;
    case Qt::Key_Right:
        moveOn();
        return true;
    case Qt::Key_Down:
        // Down on any line but the last is left to the grid's default handling.
        if (row != last)
            return false;
        appendLine();
        numberLine(last + 1);
        setCurrentCell(last + 1, std::max(column, int(Code)));
        return true;
    case Qt::Key_Up:
        // The blank last line is removed only when another line remains. Otherwise Up falls back
        // to the default.
        if (row != last || last < 1 || !lineBlank(row))
            return false;
        removeRow(row);
        setCurrentCell(last - 1, std::max(column, int(Code)));
        return true;
    case Qt::Key_Left:
        // Left in a blank last line's "编码" removes that line and goes to the end of the line
        // above.
        if (row != last || column != Code || last < 1 || !lineBlank(row))
            return false;
        removeRow(row);
        setCurrentCell(last - 1, ColumnCount - 1);
        return true;
    default:
        return false;
    }
}

void SaleItemGrid::keyPressEvent(QKeyEvent* event) {
    // Keys with Shift, Ctrl or similar modifiers skip the rules and keep the grid's default
    // behaviour.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier)
        if (handleKey(event->key())) {
            event->accept();
            return;
        }
    QTableWidget::keyPressEvent(event);
}

void SaleItemGrid::addCode(const QString& code) {
    int row = rowCount() - 1;
    // The last line is reused whenever its code is blank, even if other cells are filled.
    if (!trimmed(cell(row, Code)).isEmpty()) {
        appendLine();
        ++row;
    }
    setCell(row, Code, code);
    numberLine(row);
    setCurrentCell(row, Code);
    fillFromCode(row);
    // Moves on from "编码" as Enter does, landing in "产品" of that line.
    moveOn();
}

// Includes blank lines with untrimmed text; the caller decides which lines to keep.
std::vector<SaleLine> SaleItemGrid::lines() const {
    std::vector<SaleLine> lines;
    for (int row = 0; row < rowCount(); ++row)
        lines.push_back(
            {cell(row, Code), cell(row, Product), cell(row, Price), cell(row, Quantity), cell(row, Remark)});
    return lines;
}

} // namespace vd
