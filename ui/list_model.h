#pragma once

#include "data/selection_query.h"
#include "ui/list_output.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <optional>
#include <vector>

namespace vd {

class Database;
class Prompter;

// The rows of a list screen's grid: column 0 the running number ("序号"),
// then the displayed columns as text. It holds either rows handed to it (a
// page, numbered on from the rows before it) or a whole selection, which it
// reads from the database a batch at a time as the view scrolls to it
// (canFetchMore/fetchMore): the first rows show at once however long the list
// is, and only the rows scrolled past are kept.
//
// Rows may carry a tick box in column 0 (setCheckable) for screens that let
// the operator pick several rows.
class ListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows read per batch: a few screens' worth.
    static constexpr int kBatch = 200;

    // A failed read while scrolling is shown through `prompter`; the list then
    // ends where it got to.
    ListModel(Database& dm, Prompter& prompter, QObject* parent = nullptr);

    // The headings, "序号" first: the grid has this many columns.
    void setHeadings(const QStringList& headings);
    const QStringList& headings() const { return headings_; }

    // Shows `rows`, numbered from `firstNumber`; `columns` are the displayed
    // columns the rows carry (PageSelection::columns).
    void showRows(const std::vector<Row>& rows, const QStringList& columns, int firstNumber = 1);
    // Shows a whole selection, numbered from 1, read as the view needs it. The
    // first batch is read at once (DbError when it fails; the grid then keeps
    // what it showed).
    void showWhole(const PageSelection& selection);
    // Empties the grid; the headings stay.
    void clearRows();
    // A last row after the rows (a totals row), shown as given, column 0
    // first; it goes with new rows. Empty for none.
    void setTrailer(const QStringList& cells);
    const QStringList& trailer() const { return trailer_; }

    // True while a whole selection is shown (read as it is scrolled to).
    bool showsWhole() const { return whole_.has_value(); }
    // The text of a cell as shown; empty outside the rows read so far.
    QString text(int row, int column) const;

    // Every row of the list, numbered as shown, for an export or a printout:
    // the rows held, or for a whole selection all of it read afresh, a batch at
    // a time, without keeping what was handed over.
    NextRow everyRow() const;

    // Tick boxes in column 0.
    void setCheckable(bool checkable);
    void setAllChecked(bool checked);
    void invertChecks();
    std::vector<int> checkedRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    // A whole selection being read.
    struct Whole {
        SelectionReader reader;
        bool stopped; // a read failed: no more fetching
    };

    // Appends rows as texts, one per displayed column.
    void append(const std::vector<Row>& rows, const QStringList& columns);
    void reset(int firstNumber);

    Database& dm_;
    Prompter& prompter_;
    QStringList headings_;
    int width_ = 0;              // displayed columns held per row
    std::vector<QString> cells_; // the rows' texts, row after row, `width_` to a row
    std::vector<char> checked_;  // a tick per row when checkable
    int rows_ = 0;
    QStringList trailer_;
    int firstNumber_ = 1;
    bool checkable_ = false;
    std::optional<Whole> whole_;
};

} // namespace vd
