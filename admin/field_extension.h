#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vd {

class Database;

// A row of the field dictionary `ddfiled` as the extension window lists it.
struct DictionaryField {
    qint64 id = 0;
    QString name;
    QString cname;
    QString type; // "C", "N", "D" or "M"
    QString len, dec, mlen;
};

// A shop-defined column of the member table with its caption.
struct ExtensionColumn {
    QString name;
    QString cname;
};

// The member table's own columns and the shop's: the dictionary rows of user
// fields (names beginning with U), adding them as columns, dropping them, and
// putting the user columns in another order. Column types come from the
// database's dialect: text without a length limit, double, date and time.
class FieldExtension {
public:
    enum class Type { None = -1, Text = 0, Number = 1, Date = 2 };
    struct Outcome {
        bool ok = false;
        QString message;
    };

    explicit FieldExtension(Database& dm);

    // Every dictionary row, in table order.
    std::vector<DictionaryField> dictionary() const;
    // Dictionary rows whose name begins with u or U, in table order.
    std::vector<DictionaryField> userDictionary() const;
    // Columns of `member` from the second on whose name begins with u or U, in
    // table order, each with the caption of the dictionary row of that name.
    std::vector<ExtensionColumn> userColumns() const;

    // Whether a dictionary name and a column name name the same column. Both
    // databases read a column name regardless of letter case (PostgreSQL keeps
    // it in lower case), so an older dictionary name such as "Uabc" describes
    // the column however the table spells it.
    static bool sameColumn(const QString& fieldName, const QString& column);

    // A user name: U first, then letters, digits or underscores, at most as
    // long as the database allows a column name, and not a column the program
    // itself defines.
    static bool isUserFieldName(const QString& name);
    // Why a (trimmed) name cannot be a user column; empty when it can.
    static QString nameRefusal(const QString& name);
    // The longest column name both databases keep whole (PostgreSQL cuts longer
    // ones to 63 bytes); user names are plain ASCII, so characters are bytes.
    static constexpr int kMaxNameLength = 63;

    // "确定新增": appends a dictionary row; the table is not changed.
    Outcome addField(const QString& typedName, const QString& caption, Type type, const QString& lengthText,
                     const QString& decimalsText);
    // Adds the dictionary field as a column of `member`, named as the
    // dictionary has it.
    Outcome importField(const QString& name);
    // Drops a user column with its data; its dictionary row stays.
    Outcome dropColumn(const QString& name);
    // "属性修改确认": caption and length of the dictionary rows that describe
    // the column `name`, in one transaction.
    Outcome changeAttributes(const QString& name, const QString& caption, int length,
                             const QString& typeText);
    // "保存设定": rebuilds `member` with the standard columns first, in their
    // order, then the user columns in `order`. One transaction: the copy keeps
    // every row with its id, the indexes and the next id; a failure leaves the
    // table as it was. False when the order is unchanged and nothing was done.
    bool saveOrder(const QStringList& order);

    // Test seam: runs inside the rebuild after the rows were copied.
    void setAfterCopy(std::function<void()> hook) { afterCopy_ = std::move(hook); }

private:
    QString columnDefinition(const QString& type) const;
    QStringList tableColumns() const;

    Database& dm_;
    std::function<void()> afterCopy_;
};

} // namespace vd
