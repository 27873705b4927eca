#pragma once

#include "data/row.h"
#include "data/selection_query.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vd {

class Database;

// A member's history of one kind: its table, the column that dates a record,
// and what the list says when the member has none.
enum class HistoryKind { Sales, Recharges, Redemptions, Points, Balance };

struct HistoryTableInfo {
    QString table;
    QString timeColumn;
    QString emptyText;
};
HistoryTableInfo historyTable(HistoryKind kind);

// Days from `first` to `last`, both whole days included.
struct DayRange {
    QDate first;
    QDate last;
};

// The records of one card, newest record number first, showing `columns` (names
// of the history's table): the records of some days only when `days` is given.
PageSelection historySelection(HistoryKind kind, const QString& card, const QStringList& columns,
                               const std::optional<DayRange>& days = std::nullopt);

// Every record of a selection made by historySelection, newest by the time
// column first (ties newest record number first). A member's history is short
// enough to hold at once.
std::vector<Row> historyByTime(Database& dm, HistoryKind kind, const PageSelection& selection);

// The lines of a sale order (`buydemo`) or of a redemption (`getlpminxi`), in
// stored order.
std::vector<Row> saleLines(Database& dm, const QString& serial);
std::vector<Row> redemptionLines(Database& dm, const QString& serial);

// Whether a record with this serial number is in the history's table.
bool historyRecordExists(Database& dm, HistoryKind kind, const QString& serial);

} // namespace vd
