/*
 * Keeps a list grid's texts in one flat vector, width_ texts to a row. Column 0's running number
 * is worked out from firstNumber_, and an optional trailer row follows the last held row.
 * showRows() fills the vector at once. showWhole() keeps a SelectionReader in whole_, and
 * fetchMore() appends kBatch rows each time the view asks. everyRow() hands out the rows one at a
 * time, either from the held texts or from a second reader over the same selection. Ticks live in
 * checked_, one per held row, only while checkable_ is set.
 */
#include "ui/list_model.h"

#include "data/data_module.h"
#include "ui/action_guard.h"

#include <algorithm>
#include <memory>

namespace vd {

namespace {

// Rows an export reads at a time: more than the grid's batches, as nothing
// waits to be painted in between.
constexpr int kExportBatch = 2000;

// Where each displayed column sits in the rows of one result; -1 when the
// result lacks it (its cells stay empty).
std::vector<int> columnIndexes(const Row& row, const QStringList& columns) {
    const QStringList names = row.columns();
    std::vector<int> indexes;
    indexes.reserve(std::size_t(columns.size()));
    for (const QString& column : columns) {
        const QString key = PageSelection::columnKey(column);
        // Names match the column key case-insensitively. With columns {"A", "B"} and a row
        // carrying only "b", the indexes are {-1, 0}.
        const auto found = std::find_if(names.cbegin(), names.cend(), [&](const QString& name) {
            return name.compare(key, Qt::CaseInsensitive) == 0;
        });
        indexes.push_back(found == names.cend() ? -1 : int(found - names.cbegin()));
    }
    return indexes;
}

} // namespace

ListModel::ListModel(Database& dm, Prompter& prompter, QObject* parent)
    : QAbstractTableModel(parent), dm_(dm), prompter_(prompter) {}

void ListModel::setHeadings(const QStringList& headings) {
    beginResetModel();
    headings_ = headings;
    endResetModel();
}

void ListModel::reset(int firstNumber) {
    whole_.reset();
    cells_.clear();
    // shrink_to_fit asks for the capacity of a long list to be released as well.
    cells_.shrink_to_fit();
    checked_.clear();
    checked_.shrink_to_fit();
    rows_ = 0;
    trailer_.clear();
    width_ = 0;
    firstNumber_ = firstNumber;
}

void ListModel::showRows(const std::vector<Row>& rows, const QStringList& columns, int firstNumber) {
    beginResetModel();
    reset(firstNumber);
    width_ = int(columns.size());
    append(rows, columns);
    endResetModel();
}

void ListModel::showWhole(const PageSelection& selection) {
    SelectionReader reader(dm_, selection);
    // Read before beginResetModel(), so a DbError thrown here leaves the model and its rows as
    // they were.
    const std::vector<Row> first = reader.next(kBatch);
    beginResetModel();
    reset(1);
    width_ = int(selection.columns.size());
    whole_.emplace(Whole{std::move(reader), false});
    append(first, selection.columns);
    endResetModel();
}

void ListModel::clearRows() {
    beginResetModel();
    reset(1);
    endResetModel();
}

void ListModel::append(const std::vector<Row>& rows, const QStringList& columns) {
    if (rows.empty())
        return;
    // Column positions come from the first row and are used for every row in the batch.
    const std::vector<int> indexes = columnIndexes(rows.front(), columns);
    for (const Row& row : rows)
        for (const int index : indexes)
            cells_.push_back(index >= 0 ? row.display(index) : QString());
    rows_ += int(rows.size());
    // New rows get unticked boxes, and the ticks of earlier rows stay.
    if (checkable_)
        checked_.resize(std::size_t(rows_), 0);
}

void ListModel::setTrailer(const QStringList& cells) {
    beginResetModel();
    trailer_ = cells;
    endResetModel();
}

QString ListModel::text(int row, int column) const {
    // The trailer sits at row rows_, one past the held rows. Columns beyond its cells give empty
    // text.
    if (row == rows_ && !trailer_.isEmpty())
        return trailer_.value(column);
    if (row < 0 || row >= rows_ || column < 0)
        return {};
    if (column == 0)
        return QString::number(firstNumber_ + row);
    if (column > width_)
        return {};
    // Column 1 is the first held text: with width_ 3, row 2 column 1 reads cells_[6].
    return cells_[std::size_t(row) * std::size_t(width_) + std::size_t(column - 1)];
}

NextRow ListModel::everyRow() const {
    const int columns = columnCount();
    if (!whole_) {
        // Reads the model live through `this` with its own row counter, trailer included, so it
        // must not be called once the model is gone.
        return [this, columns, row = 0](QStringList& cells) mutable {
            if (row >= rows_ + (trailer_.isEmpty() ? 0 : 1))
                return false;
            cells.clear();
            for (int c = 0; c < columns; ++c)
                cells << text(row, c);
            ++row;
            return true;
        };
    }
    // A reader of its own: the rows handed over are not kept.
    struct Reading {
        SelectionReader reader;
        std::vector<Row> batch;
        std::vector<int> indexes;
        std::size_t next = 0;
        int number = 0;
    };
    // A fresh reader starts from the first row and leaves the grid's reader where the view
    // scrolled it.
    auto reading = std::make_shared<Reading>(Reading{SelectionReader(dm_, whole_->reader.selection())});
    // The trailer is a copy that is cleared once handed over, so the call after it returns false.
    return [reading, columns, trailer = trailer_](QStringList& cells) mutable {
        Reading& r = *reading;
        if (r.next >= r.batch.size()) {
            r.batch = r.reader.next(kExportBatch);
            r.next = 0;
            if (r.batch.empty()) {
                if (trailer.isEmpty())
                    return false;
                cells = trailer;
                // Short rows are padded to the grid's column count.
                while (cells.size() < columns)
                    cells << QString();
                trailer.clear();
                return true;
            }
            r.indexes = columnIndexes(r.batch.front(), r.reader.selection().columns);
        }
        const Row& row = r.batch[r.next++];
        cells.clear();
        // Numbering runs from 1, as a whole selection is always shown.
        cells << QString::number(++r.number);
        for (const int index : r.indexes)
            cells << (index >= 0 ? row.display(index) : QString());
        while (cells.size() < columns)
            cells << QString();
        return true;
    };
}

void ListModel::setCheckable(bool checkable) {
    beginResetModel();
    checkable_ = checkable;
    // Switching ticks on or off starts every row unticked.
    checked_.assign(checkable ? std::size_t(rows_) : 0, 0);
    endResetModel();
}

void ListModel::setAllChecked(bool checked) {
    if (!checkable_ || rows_ == 0)
        return;
    std::fill(checked_.begin(), checked_.end(), checked ? 1 : 0);
    emit dataChanged(index(0, 0), index(rows_ - 1, 0), {Qt::CheckStateRole});
}

void ListModel::invertChecks() {
    if (!checkable_ || rows_ == 0)
        return;
    for (char& tick : checked_)
        tick = tick ? 0 : 1;
    emit dataChanged(index(0, 0), index(rows_ - 1, 0), {Qt::CheckStateRole});
}

std::vector<int> ListModel::checkedRows() const {
    std::vector<int> rows;
    for (std::size_t r = 0; r < checked_.size(); ++r)
        if (checked_[r])
            rows.push_back(int(r));
    return rows;
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_ + (trailer_.isEmpty() ? 0 : 1);
}

int ListModel::columnCount(const QModelIndex& parent) const {
    // The wider of the headings and the held columns plus the number column: 4 headings and 5 held
    // columns give 6.
    return parent.isValid() ? 0 : std::max(int(headings_.size()), width_ + 1);
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    // The trailer row has no tick box.
    if (role == Qt::CheckStateRole && checkable_ && index.column() == 0 && index.row() < rows_)
        return checked_[std::size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section < headings_.size() ? headings_.at(section) : QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (checkable_ && index.column() == 0 && index.row() < rows_)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || !checkable_ || index.column() != 0 ||
        index.row() >= rows_)
        return false;
    checked_[std::size_t(index.row())] = value.toInt() == Qt::Checked ? 1 : 0;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

bool ListModel::canFetchMore(const QModelIndex& parent) const {
    // Fetching stops after a failed read or once the reader reports its end.
    return !parent.isValid() && whole_ && !whole_->stopped && !whole_->reader.atEnd();
}

void ListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    std::vector<Row> rows;
    // runAction() shows the error through the prompter and returns false, so the error never
    // reaches the view.
    if (!runAction(prompter_, [&] { rows = whole_->reader.next(kBatch); })) {
        // The list ends where it got to rather than failing again on every scroll.
        whole_->stopped = true;
        return;
    }
    if (rows.empty())
        return;
    // New rows go in at rows_, ahead of any trailer row: with 200 rows held and 200 read, they
    // become rows 200 to 399.
    beginInsertRows({}, rows_, rows_ + int(rows.size()) - 1);
    append(rows, whole_->reader.selection().columns);
    endInsertRows();
}

} // namespace vd
