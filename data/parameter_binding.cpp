/*
 * Prepares values for binding to SQL statements. toDbValue stores dates and date-times through
 * storedDateTime, turns invalid ones into null and bools into 1 or 0. Params::named gives every
 * name a leading colon. refuseMalformedTexts rejects any bound string that fails isWellFormedText.
 * bindParams binds positional values by index and then named values, each passed through
 * toDbValue.
 */
#include "data/database_internal.h"

#include "util/input_text.h"
#include "util/values.h"

namespace vd {

QVariant toDbValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        // A bare date is stored as that day at midnight.
        return date.isValid() ? QVariant(storedDateTime(QDateTime(date, QTime(0, 0)))) : QVariant();
    }
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime();
        return time.isValid() ? QVariant(storedDateTime(time)) : QVariant();
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

Params Params::named(std::initializer_list<std::pair<QString, QVariant>> values) {
    Params p;
    for (const auto& [name, value] : values)
        p.named_.emplace_back(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, value);
    return p;
}

namespace data_internal {

namespace {

void refuseMalformedText(const QVariant& value, const QString& sql) {
    // Only strings are checked; values of every other type pass through unchanged.
    if (value.typeId() == QMetaType::QString && !isWellFormedText(value.toString()))
        throw DbError(malformedTextMessage(),
                      QStringLiteral("a bound text holds a NUL or a lone surrogate\nStatement: %1").arg(sql),
                      DbError::Kind::MalformedText);
}

} // namespace

void refuseMalformedTexts(const Params& params, const QString& sql) {
    for (const QVariant& value : params.positional())
        refuseMalformedText(value, sql);
    for (const auto& [name, value] : params.byName())
        refuseMalformedText(value, sql);
}

void bindParams(QSqlQuery& query, const Params& params) {
    const QVariantList& values = params.positional();
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, toDbValue(values.at(i)));
    for (const auto& [name, value] : params.byName())
        query.bindValue(name, toDbValue(value));
}

} // namespace data_internal

} // namespace vd
