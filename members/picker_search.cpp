#include "members/picker_search.h"

#include "data/data_module.h"
#include "util/values.h"

namespace vd {

namespace {

PickerRow orderLine(const Row& row) {
    const QDateTime time = row.time(QStringLiteral("buytime"));
    return {row.text(QStringLiteral("cardnum")), row.text(QStringLiteral("memname")),
            row.text(QStringLiteral("xflx")), time.isValid() ? formatDateTime(time) : QString()};
}

PickerRow memberLine(const Row& row) {
    return {row.text(QStringLiteral("cardnum")), row.text(QStringLiteral("name")),
            row.text(QStringLiteral("memdeji")), QString()};
}

} // namespace

QString likePrefixPattern(const QString& text) {
    QString pattern;
    pattern.reserve(text.size() + 1);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

std::vector<PickerRow> recentOrders(Database& dm, int count) {
    std::vector<PickerRow> lines;
    for (const Row& row : dm.select(QStringLiteral("SELECT cardnum, memname, xflx, buytime FROM dindang "
                                                   "ORDER BY id DESC LIMIT ?"),
                                    {count}))
        lines.push_back(orderLine(row));
    return lines;
}

std::vector<PickerRow> searchInitials(Database& dm, int mode, const QString& typed) {
    // lower() on both sides: the same folding on SQLite and PostgreSQL.
    const Params pattern{likePrefixPattern(trimmed(typed))};
    std::vector<PickerRow> lines;
    if (mode == PickFromOrders) {
        for (const Row& row : dm.select(QStringLiteral("SELECT cardnum, memname, xflx, buytime FROM dindang "
                                                       "WHERE lower(py) LIKE lower(?) ESCAPE '\\' "
                                                       "ORDER BY id DESC"),
                                        pattern))
            lines.push_back(orderLine(row));
    } else {
        for (const Row& row :
             dm.select(QStringLiteral("SELECT cardnum, name, memdeji FROM member "
                                      "WHERE lower(py) LIKE lower(?) ESCAPE '\\' ORDER BY id"),
                       pattern))
            lines.push_back(memberLine(row));
    }
    return lines;
}

} // namespace vd
