/*
 * Keeps the widget-free state of a column dialog: the available "name,caption" items of the source
 * table and the chosen items in display order. The kind selects the table, the item file, the
 * settings list and the number of fixed leading positions. loadItems fills both lists, the edit
 * methods check positions against the fixed count, and store validates the choice before writing
 * the item file and then the settings key.
 */
#include "members/column_choice.h"

#include "members/column_item_file.h"
#include "members/list_columns.h"
#include "util/program_folder.h"

namespace vd {

namespace {

// Rejects -1 (nothing selected) and any position past the end of the list.
bool isValidPosition(int position, const QStringList& items) {
    return position >= 0 && position < items.size();
}

} // namespace

ColumnChoice::ColumnChoice(ColumnDialogKind kind) : kind_(kind) {}

QString ColumnChoice::table() const {
    return kind_ == ColumnDialogKind::History ? QStringLiteral("dindang") : QStringLiteral("member");
}

QString ColumnChoice::itemFile() const {
    switch (kind_) {
    case ColumnDialogKind::Members:
        return programPath(QStringLiteral("syslib/myitem.txt"));
    case ColumnDialogKind::MemberStatistics:
        return programPath(QStringLiteral("syslib/myitem2.txt"));
    case ColumnDialogKind::History:
        return programPath(QStringLiteral("syslib/myitemhis.txt"));
    }
    return {};
}

settings::DisplayedColumns::List ColumnChoice::list() const {
    using List = settings::DisplayedColumns::List;
    switch (kind_) {
    case ColumnDialogKind::Members:
        return List::Members;
    case ColumnDialogKind::MemberStatistics:
        return List::MemberStatistics;
    case ColumnDialogKind::History:
        return List::History;
    }
    return List::Members;
}

int ColumnChoice::fixedCount() const {
    return kind_ == ColumnDialogKind::History ? 1 : 2;
}

void ColumnChoice::loadItems(Database& dm) {
    // Each item is "name,caption". When the item file gives nothing, the proposed names are
    // matched case-insensitively against the columns, so they are added in table order, not in the
    // order of `proposed`.
    const std::vector<DescribedColumn> columns = describedColumns(dm, table());
    QStringList chosen = column_items::read(itemFile());
    const bool propose = chosen.isEmpty();
    // The history proposes the order's kind too, but only its serial number is fixed.
    const QStringList proposed = kind_ == ColumnDialogKind::History
                                     ? QStringList{QStringLiteral("lsh"), QStringLiteral("xflx")}
                                     : QStringList{QStringLiteral("cardnum"), QStringLiteral("name")};
    QStringList available;
    for (const DescribedColumn& column : columns) {
        const QString item = column.name + u',' + column.caption;
        available << item;
        if (propose && proposed.contains(column.name, Qt::CaseInsensitive))
            chosen << item;
    }
    // Both members are assigned only after all reading is done, so an exception from
    // describedColumns leaves the previous lists intact.
    available_ = available;
    chosen_ = chosen;
}

QString ColumnChoice::addRefusal(const QString& item) const {
    if (chosen_.contains(item))
        return QStringLiteral("选定字段已在显示列表当中了，无需再添加");
    return {};
}

QString ColumnChoice::addQuestion() {
    return QStringLiteral("确定要将选中字段添加到要显示的字段列表当中吗?");
}

// Empty and duplicate items are ignored even when addRefusal was not consulted.
void ColumnChoice::add(const QString& item) {
    if (!item.isEmpty() && !chosen_.contains(item))
        chosen_ << item;
}

QString ColumnChoice::fixedRowsText() const {
    return fixedCount() == 2 ? QStringLiteral("前两行为固定列，不能调整")
                             : QStringLiteral("第一行为固定列，不能调整");
}

QString ColumnChoice::moveUp(int position) {
    // With 2 fixed positions, positions 1 and 2 are refused: moving 2 up would push a free item
    // into fixed slot 1. Position 0 passes the check but is not swapped, and position 3 swaps with
    // 2.
    if (!isValidPosition(position, chosen_) || (position >= 1 && position <= fixedCount()))
        return fixedRowsText();
    if (position > 0)
        chosen_.swapItemsAt(position, position - 1);
    return {};
}

QString ColumnChoice::moveDown(int position) {
    // With 2 fixed positions, positions 0 and 1 are refused; the last position passes but has
    // nothing below it to swap with.
    if (!isValidPosition(position, chosen_) || position < fixedCount())
        return fixedRowsText();
    if (position < chosen_.size() - 1)
        chosen_.swapItemsAt(position, position + 1);
    return {};
}

QString ColumnChoice::removeRefusal(int position) const {
    // For history only position 0 is refused; for the member lists positions 0 and 1 are.
    if (!isValidPosition(position, chosen_) || position < fixedCount())
        return fixedCount() == 2 ? QStringLiteral("前两列为固定列，不能删除和调整顺序")
                                 : QStringLiteral("第一行为固定列，不能删除和调整顺序");
    return {};
}

QString ColumnChoice::removeQuestion() {
    return QStringLiteral("确定要将选中字段从显示的字段中移除吗?");
}

void ColumnChoice::remove(int position) {
    if (removeRefusal(position).isEmpty())
        chosen_.removeAt(position);
}

ColumnChoice::StoreResult ColumnChoice::store() const {
    // The checks run in order: an empty choice first, then each chosen item's whole "name,caption"
    // text must match an available item case-insensitively. The index of the first unknown item is
    // returned so the dialog can select it.
    if (chosen_.isEmpty())
        return {false, QStringLiteral("您没有选择任何要显示的字段名，无法保存"), -1};
    for (int i = 0; i < chosen_.size(); ++i)
        if (!available_.contains(chosen_.at(i), Qt::CaseInsensitive))
            return {false,
                    QStringLiteral("右侧显示的字段当中 ") + chosen_.at(i) +
                        QStringLiteral(" 在系统字段中不存在,请删除掉再保存吧!"),
                    i};
    // The item file is written before the settings key; if the second write fails, the item file
    // already holds the new list.
    if (const WriteResult written = column_items::write(itemFile(), chosen_); !written)
        return {false, written.error(), -1};
    QStringList names;
    for (const QString& item : chosen_)
        names << column_items::nameOf(item);
    if (const WriteResult written = settings::DisplayedColumns::write(list(), names); !written)
        return {false, written.error(), -1};
    return {true, QStringLiteral("保存完毕"), -1};
}

} // namespace vd
