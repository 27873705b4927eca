#include "members/picker_search.h"

#include "data/data_module.h"
#include "util/values.h"

#include <string>

namespace vd {

namespace {

// The order's time as shown ("yyyy-MM-dd H:mm:ss"). What this program wrote
// reads "yyyy-MM-dd HH:mm:ss" and only loses the hour's leading zero; only a
// time stored in another shape is parsed, since parsing a local time looks the
// time zone up each time, which would cost more than the search itself.
QString orderTime(const Row& row) {
    const QString text = row.text(QStringLiteral("buytime"));
    if (text.size() == 19 && text.at(4) == u'-' && text.at(7) == u'-' && text.at(10) == u' ' &&
        text.at(13) == u':' && text.at(16) == u':')
        return storedToShown(text);
    const QDateTime time = row.time(QStringLiteral("buytime"));
    return time.isValid() ? formatDateTime(time) : QString();
}

PickerRow orderLine(const Row& row) {
    return {row.text(QStringLiteral("cardnum")), row.text(QStringLiteral("memname")),
            row.text(QStringLiteral("xflx")), orderTime(row)};
}

PickerRow memberLine(const Row& row) {
    return {row.text(QStringLiteral("cardnum")), row.text(QStringLiteral("name")),
            row.text(QStringLiteral("memdeji")), QString()};
}

// The folding of SQL's lower() on both backends (SQLite without ICU, and
// PostgreSQL under the "C" collation of our text columns): ASCII letters only.
QString asciiLower(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}

// The smallest text above every text that starts with `prefix`, in code point
// order (the order of both backends' text comparison here); empty when there
// is none.
QString prefixEnd(const QString& prefix) {
    std::u32string points = prefix.toStdU32String();
    while (!points.empty()) {
        char32_t last = points.back();
        points.pop_back();
        if (last < 0x10FFFF) {
            ++last;
            if (last >= 0xD800 && last <= 0xDFFF) // no text holds a lone surrogate
                last = 0xE000;
            points.push_back(last);
            return QString::fromStdU32String(points);
        }
    }
    return {};
}

} // namespace

std::vector<PickerRow> recentOrders(Database& dm, int count) {
    std::vector<PickerRow> lines;
    for (const Row& row : dm.select(QStringLiteral("SELECT cardnum, memname, xflx, buytime FROM dindang "
                                                   "ORDER BY id DESC LIMIT ?"),
                                    {count}))
        lines.push_back(orderLine(row));
    return lines;
}

InitialsQuery initialsQuery(int mode, const QString& typed) {
    const bool orders = mode == PickFromOrders;
    const QString select = orders ? QStringLiteral("SELECT cardnum, memname, xflx, buytime FROM dindang")
                                  : QStringLiteral("SELECT cardnum, name, memdeji FROM member");
    const QString table = orders ? QStringLiteral("dindang") : QStringLiteral("member");
    const QString order = orders ? QStringLiteral("ORDER BY id DESC") : QStringLiteral("ORDER BY id");
    const QString prefix = asciiLower(trimmed(typed));
    const std::size_t length = prefix.toStdU32String().size();

    // One or two initials match a large share of the rows; their own indexes
    // keep each prefix's rows in id order, so the first lines are read directly.
    // The length is part of the statement: it must read as the indexed expression.
    if (length == 1 || length == 2) {
        return {QStringLiteral("%1 WHERE lower(substr(py, 1, %2)) = ? %3 LIMIT ?")
                    .arg(select)
                    .arg(length)
                    .arg(order),
                {prefix, kMostPickerLines}};
    }
    // Longer prefixes match few rows: a range of the index of all initials,
    // of which the newest (or first) ids are taken before the rows are read.
    const QString end = prefixEnd(prefix);
    QVariantList params{prefix};
    QString range = QStringLiteral("lower(py) >= ?");
    if (!end.isEmpty()) {
        range += QStringLiteral(" AND lower(py) < ?");
        params << end;
    }
    params << kMostPickerLines;
    return {QStringLiteral("%1 WHERE id IN (SELECT id FROM %2 WHERE %3 %4 LIMIT ?) %4")
                .arg(select, table, range, order),
            params};
}

std::vector<PickerRow> searchInitials(Database& dm, int mode, const QString& typed) {
    const InitialsQuery query = initialsQuery(mode, typed);
    std::vector<PickerRow> lines;
    for (const Row& row : dm.select(query.sql, Params(query.params)))
        lines.push_back(mode == PickFromOrders ? orderLine(row) : memberLine(row));
    return lines;
}

} // namespace vd
