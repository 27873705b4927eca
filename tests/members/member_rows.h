/*
 * Helpers that write member and level rows straight into the tables through a Database and read a
 * member's level back, so tests can set up state without the member code. addMember puts the card
 * under cardnum on top of any given column values.
 */
#pragma once

#include "data/data_module.h"

#include <QString>
#include <QVariantMap>
#include <utility>
#include <vector>

namespace vd::test {

// Test rows written straight into the tables.
inline qint64 addMember(Database& dm, const QString& card, QVariantMap values = {}) {
    values.insert(QStringLiteral("cardnum"), card);
    return dm.insert(QStringLiteral("member"), values);
}

inline void setLevels(Database& dm, const std::vector<std::pair<QString, double>>& nameAndPoints) {
    // Emptying memdenji first leaves exactly the listed levels and no others.
    dm.exec(QStringLiteral("DELETE FROM memdenji"));
    for (const auto& [name, points] : nameAndPoints)
        dm.exec(QStringLiteral("INSERT INTO memdenji (jibie, n1, n2, n3) VALUES (?, ?, 10, 1)"),
                {name, points});
}

inline QString memberLevel(Database& dm, const QString& card) {
    return dm.scalar(QStringLiteral("SELECT memdeji FROM member WHERE cardnum = ?"), {card}).toString();
}

} // namespace vd::test
