/*
 * Keeps the `daytotal` table, which holds the count and amount of sales, recharges and redemption
 * lines per day, kind and payment method, in step with the detail tables through database
 * triggers. Each entry of kSources describes one detail table, and the SQL builders turn it into
 * SQLite triggers, a PostgreSQL trigger function, or a summing query. createTriggers() and
 * dropTriggers() install and remove them, and rebuild() recomputes the whole table from the detail
 * rows. check() compares the stored totals against freshly summed detail rows in one statement and
 * returns each group where they disagree.
 */
#include "data/day_totals.h"

#include "util/values.h"

#include <map>
#include <tuple>

namespace vd::dayTotals {

namespace {

// A table whose rows are summed per day: its time column, the payment method
// and the amount of a row as expressions over `row` ("new" or "old").
struct Source {
    Kind kind;
    const char* table;
    const char* time;
    const char* method; // empty: "" for every row
    const char* amount; // empty: 0 for every row
};

// The `kind` column of `daytotal` stores the table name of each entry, and kindName() and
// kindLabel() map through it. A source without a method column puts all its rows under paywhat '',
// and one without an amount column only counts rows.
constexpr Source kSources[] = {
    {Kind::Sales, "dindang", "buytime", "paywhat", "dopay"},
    {Kind::Recharges, "inpay", "mytime", "", "pay"},
    {Kind::RedemptionLines, "getlpminxi", "gettime", "", ""},
};

// Qualifies a column with a row alias, e.g. ("new", "buytime") gives "new.buytime"; summedRows()
// passes the table name as the alias.
QString column(const char* row, const char* name) {
    return QStringLiteral("%1.%2").arg(QString::fromLatin1(row), QString::fromLatin1(name));
}

// A NULL method is summed as '', and a NULL amount as 0, so that the trigger updates and the
// summing query group those rows the same way.
QString methodOf(const Source& s, const char* row) {
    return *s.method ? QStringLiteral("coalesce(%1, '')").arg(column(row, s.method)) : QStringLiteral("''");
}

QString amountOf(const Source& s, const char* row) {
    return *s.amount ? QStringLiteral("coalesce(%1, 0)").arg(column(row, s.amount)) : QStringLiteral("0");
}

// The columns whose change moves a row to another day total.
QString watchedColumns(const Source& s) {
    // The time column is always watched, because changing it moves the row to another day.
    QStringList columns{QString::fromLatin1(s.time)};
    if (*s.method)
        columns << QString::fromLatin1(s.method);
    if (*s.amount)
        columns << QString::fromLatin1(s.amount);
    return columns.join(QStringLiteral(", "));
}

// Adds `row` to its day, creating the day's row when it is the first.
QString addStatement(const SqlDialect& d, const Source& s, const char* row, bool sqliteTrigger) {
    // When `sqliteTrigger` is false (PostgreSQL), the caller must test the time for NULL itself,
    // as postgresBody() does with IF.
    const QString day = dayOf(d, column(row, s.time));
    // In an SQLite trigger the statement itself tests the time (the trigger
    // body has no IF); its INSERT ... SELECT needs the WHERE anyway before ON CONFLICT.
    return QStringLiteral("INSERT INTO daytotal (sumday, kind, paywhat, num, amount) "
                          "SELECT %1, '%2', %3, 1, %4%5 "
                          "ON CONFLICT (sumday, kind, paywhat) DO UPDATE SET "
                          "num = daytotal.num + 1, amount = daytotal.amount + excluded.amount")
        .arg(day, QString::fromLatin1(s.table), methodOf(s, row), amountOf(s, row),
             sqliteTrigger ? QStringLiteral(" WHERE %1 IS NOT NULL").arg(column(row, s.time)) : QString());
}

// Takes `row` out of its day; the day's amount is exactly 0 again once its
// last row has gone, whatever rounding the sums left behind.
QString removeStatement(const SqlDialect& d, const Source& s, const char* row) {
    // The statement has no test of the time for NULL, so callers add it: the SQLite delete trigger
    // adds it in WHEN, the update trigger appends "AND old.<time> IS NOT NULL" to this WHERE, and
    // PostgreSQL adds it with IF. A day row whose last row is removed stays with num 0 and amount
    // 0, which check() treats as matching an absent day.
    return QStringLiteral("UPDATE daytotal SET num = num - 1, "
                          "amount = CASE WHEN num = 1 THEN 0 ELSE amount - %1 END "
                          "WHERE sumday = %2 AND kind = '%3' AND paywhat = %4")
        .arg(amountOf(s, row), dayOf(d, column(row, s.time)), QString::fromLatin1(s.table), methodOf(s, row));
}

QString triggerName(const Source& s, const char* what) {
    return QStringLiteral("tr_%1_daytotal%2").arg(QString::fromLatin1(s.table), QString::fromLatin1(what));
}

QString functionName(const Source& s) {
    return QStringLiteral("vd_daytotal_%1").arg(QString::fromLatin1(s.table));
}

QStringList sqliteTriggers(const SqlDialect& d, const Source& s) {
    const QString table = QString::fromLatin1(s.table);
    const QString time = QString::fromLatin1(s.time);
    // The update trigger removes the old row from its day before adding the new one, so a row that
    // keeps its day still nets one row and the new amount.
    return {
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3; END")
            .arg(triggerName(s, "_insert"), table, addStatement(d, s, "new", true)),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 WHEN old.%3 IS NOT NULL BEGIN %4; END")
            .arg(triggerName(s, "_delete"), table, time, removeStatement(d, s, "old")),
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 BEGIN %4 AND old.%5 IS NOT NULL; %6; END")
            .arg(triggerName(s, "_update"), watchedColumns(s), table, removeStatement(d, s, "old"), time,
                 addStatement(d, s, "new", true)),
    };
}

// The body of the function a PostgreSQL trigger runs, as the server keeps it.
QString postgresBody(const SqlDialect& d, const Source& s) {
    // RETURN NULL is allowed because the trigger runs AFTER the change, where a row trigger's
    // result is ignored.
    return QStringLiteral("\n"
                          "BEGIN\n"
                          "  IF TG_OP <> 'INSERT' AND OLD.%1 IS NOT NULL THEN\n"
                          "    %2;\n"
                          "  END IF;\n"
                          "  IF TG_OP <> 'DELETE' AND NEW.%1 IS NOT NULL THEN\n"
                          "    %3;\n"
                          "  END IF;\n"
                          "  RETURN NULL;\n"
                          "END\n")
        .arg(QString::fromLatin1(s.time), removeStatement(d, s, "OLD"), addStatement(d, s, "NEW", false));
}

// The function must come first in the list, because createTriggers() runs the statements in order
// and the trigger names the function.
QStringList postgresTriggers(const SqlDialect& d, const Source& s) {
    return {
        QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $body$%2$body$")
            .arg(functionName(s), postgresBody(d, s)),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR DELETE OR UPDATE OF %2 ON %3 "
                       "FOR EACH ROW EXECUTE FUNCTION %4()")
            .arg(triggerName(s, ""), watchedColumns(s), QString::fromLatin1(s.table), functionName(s)),
    };
}

// The rows of a source summed per day (and method), as `daytotal` holds them.
QString summedRows(const SqlDialect& d, const Source& s) {
    // Rows without a time are left out, as the triggers leave them out. Without a method column,
    // paywhat is the constant '' and the rows are grouped by day alone.
    const QString time = column(s.table, s.time);
    const QString day = dayOf(d, time);
    const QString method = methodOf(s, s.table);
    return QStringLiteral("SELECT %1 AS sumday, '%2' AS kind, %3 AS paywhat, count(*) AS num, "
                          "sum(%4) AS amount FROM %2 WHERE %5 IS NOT NULL GROUP BY %6")
        .arg(day, QString::fromLatin1(s.table), method, amountOf(s, s.table), time,
             *s.method ? day + QStringLiteral(", ") + method : day);
}

// Orders by day, then kind, then method, so the differences come out sorted that way.
struct Key {
    QString day;
    QString kind;
    QString paywhat;
    bool operator<(const Key& other) const {
        return std::tie(day, kind, paywhat) < std::tie(other.day, other.kind, other.paywhat);
    }
};

// Counts and amounts of one group, from `daytotal` (stored) and from the detail rows (rows).
struct Sums {
    qint64 stored = 0;
    qint64 rows = 0;
    double storedAmount = 0;
    double rowAmount = 0;
};

// A kind that is not one of the sources is shown as its raw name.
QString kindLabel(const QString& kind) {
    if (kind == QLatin1String("dindang"))
        return QStringLiteral("消费");
    if (kind == QLatin1String("inpay"))
        return QStringLiteral("充值");
    if (kind == QLatin1String("getlpminxi"))
        return QStringLiteral("礼品兑换");
    return kind;
}

} // namespace

// Returns an empty string for a kind that has no entry in kSources.
QString kindName(Kind kind) {
    for (const Source& s : kSources)
        if (s.kind == kind)
            return QString::fromLatin1(s.table);
    return {};
}

// On SQLite, a time in the form "yyyy-MM-dd HH:mm:ss" keeps its first ten characters and becomes
// the same date at 00:00:00, the text form that `sumday` holds.
QString dayOf(const SqlDialect& dialect, const QString& expression) {
    // SQLite keeps times as "yyyy-MM-dd HH:mm:ss" text.
    return dialect.isSqlite() ? QStringLiteral("substr(%1, 1, 10) || ' 00:00:00'").arg(expression)
                              : QStringLiteral("date_trunc('day', %1)").arg(expression);
}

// On SQLite each source gets three triggers, and on PostgreSQL a function and one trigger.
void createTriggers(Database& dm) {
    const SqlDialect& d = dm.dialect();
    for (const Source& s : kSources)
        for (const QString& sql : d.isSqlite() ? sqliteTriggers(d, s) : postgresTriggers(d, s))
            dm.exec(sql);
}

// Builds with a PostgreSQL dialect of its own, so the expected triggers do not depend on which
// backend the module uses.
std::vector<ServerTrigger> serverTriggers() {
    const SqlDialect d(Backend::Postgres);
    std::vector<ServerTrigger> triggers;
    for (const Source& s : kSources)
        triggers.push_back(
            {triggerName(s, ""), QString::fromLatin1(s.table), functionName(s), postgresBody(d, s)});
    return triggers;
}

// On PostgreSQL the trigger is dropped before its function, because the trigger depends on the
// function.
void dropTriggers(Database& dm) {
    const SqlDialect& d = dm.dialect();
    for (const Source& s : kSources) {
        if (d.isSqlite()) {
            for (const char* what : {"_insert", "_delete", "_update"})
                dm.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(triggerName(s, what)));
        } else {
            dm.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2")
                        .arg(triggerName(s, ""), QString::fromLatin1(s.table)));
            dm.exec(QStringLiteral("DROP FUNCTION IF EXISTS %1()").arg(functionName(s)));
        }
    }
}

// If any statement throws, the destructor of `tx` rolls back, so the old totals stay in place
// rather than a half-built table.
void rebuild(Database& dm) {
    Transaction tx(dm);
    dm.exec(QStringLiteral("DELETE FROM daytotal"));
    for (const Source& s : kSources)
        dm.exec(QStringLiteral("INSERT INTO daytotal (sumday, kind, paywhat, num, amount) ") +
                summedRows(dm.dialect(), s));
    tx.commit();
}

// The method is shown after a space only when there is one, and both amounts are rounded half away
// from zero to two places.
QString Difference::text() const {
    return QStringLiteral("每日汇总与明细不符：%1 %2%3，汇总 %4 笔 金额 %5，明细 %6 笔 金额 %7")
        .arg(day, kindLabel(kind), paywhat.isEmpty() ? QString() : QStringLiteral(" ") + paywhat)
        .arg(storedCount)
        .arg(plainNumber(roundHalfAway(storedAmount, 2)))
        .arg(rowCount)
        .arg(plainNumber(roundHalfAway(rowAmount, 2)));
}

std::vector<Difference> check(Database& dm) {
    const SqlDialect& d = dm.dialect();
    // Both sides come from one statement, so that postings committed while the
    // check runs cannot show as differences.
    QString sql = QStringLiteral("SELECT 0 AS side, sumday, kind, paywhat, num, amount FROM daytotal");
    for (const Source& s : kSources)
        sql += QStringLiteral(" UNION ALL SELECT 1 AS side, sumday, kind, paywhat, num, amount FROM (%1) %2")
                   .arg(summedRows(d, s), QStringLiteral("rows_") + QString::fromLatin1(s.table));
    std::map<Key, Sums> days;
    // A group that appears only on one side keeps zeros on the other, so a missing day row or a
    // day row without detail rows shows up as a difference. The key uses only the date part of
    // `sumday`, so both sides meet under one "yyyy-MM-dd" text.
    for (const Row& row : dm.select(sql)) {
        Sums& sums =
            days[Key{row.time(QStringLiteral("sumday")).date().toString(QStringLiteral("yyyy-MM-dd")),
                     row.text(QStringLiteral("kind")), row.text(QStringLiteral("paywhat"))}];
        const qint64 count = row.integer(QStringLiteral("num"));
        const double amount = row.num(QStringLiteral("amount"));
        if (row.integer(QStringLiteral("side")) == 0) {
            sums.stored += count;
            sums.storedAmount += amount;
        } else {
            sums.rows += count;
            sums.rowAmount += amount;
        }
    }
    std::vector<Difference> differences;
    // Amounts are compared after rounding to two places, so leftovers of floating-point sums do
    // not count. For example, a stored 3 rows at 15.5 against 3 detail rows at 15.5 passes, while
    // 2 stored rows against 3 detail rows is reported.
    for (const auto& [key, sums] : days)
        if (sums.stored != sums.rows ||
            roundHalfAway(sums.storedAmount, 2) != roundHalfAway(sums.rowAmount, 2))
            differences.push_back(
                {key.day, key.kind, key.paywhat, sums.stored, sums.rows, sums.storedAmount, sums.rowAmount});
    return differences;
}

} // namespace vd::dayTotals
