#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace vd {

// The column names of one result, shared by all its rows; looked up ignoring
// letter case (PostgreSQL reports names in lower case).
class RowColumns {
public:
    explicit RowColumns(QStringList names);
    int indexOf(const QString& column) const { return index_.value(column.toLower(), -1); }
    const QStringList& names() const { return names_; }

private:
    QStringList names_;
    QHash<QString, int> index_;
};

// One row of a result, read by column name. A column that is missing, empty
// (NULL) or cannot be converted gives the caller's default, so an empty number
// reads 0 and an empty text reads "".
class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const RowColumns> columns, QVariantList values);

    bool has(const QString& column) const { return indexOf(column) >= 0; }
    bool isNull(const QString& column) const { return value(column).isNull(); }
    QVariant value(const QString& column) const;
    QVariant value(int index) const {
        return index >= 0 && index < values_.size() ? values_.at(index) : QVariant();
    }
    int size() const { return int(values_.size()); }
    QStringList columns() const { return columns_ ? columns_->names() : QStringList(); }

    // The stored text; numbers as plain decimals, date/time values as
    // "yyyy-MM-dd HH:mm:ss" on both backends.
    QString text(const QString& column, const QString& fallback = {}) const;
    double num(const QString& column, double fallback = 0.0) const;
    // Whole numbers; a fractional value is rounded half away from zero.
    qint64 integer(const QString& column, qint64 fallback = 0) const;
    QDate date(const QString& column, const QDate& fallback = {}) const;
    QDateTime time(const QString& column, const QDateTime& fallback = {}) const;
    QByteArray bytes(const QString& column) const;

    // The value as a grid shows it: numbers as plain decimals, a date/time
    // without its time when that is midnight, empty for NULL.
    QString display(const QString& column) const { return displayText(value(column)); }
    QString display(int index) const { return displayText(value(index)); }

    static QString displayText(const QVariant& value);

private:
    int indexOf(const QString& column) const { return columns_ ? columns_->indexOf(column) : -1; }

    std::shared_ptr<const RowColumns> columns_;
    QVariantList values_;
};

} // namespace vd
