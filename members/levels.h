#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace vd {

class Database;

// A member level, one row of `memdenji`. Members refer to it by name in
// `member.memdeji`.
struct Level {
    qint64 id = 0;
    QString jibie;  // name
    double n1 = 0;  // points needed for the level
    double n2 = 10; // consumption (money) that earns one point
    double n3 = 1;  // discount factor: 0.9 is 10 % off, 1 no discount
};

// Every level in stored order. Empty numbers read 0, so that a damaged row shows
// as such and is refused when saved again.
std::vector<Level> readLevels(Database& dm);

// The level names in stored order, for the member form's drop-down.
QStringList levelNames(Database& dm);

// The level that needs the fewest points (the first stored of equal
// thresholds), which a new member starts on; empty when there is none.
QString lowestLevel(Database& dm);

// The level a points total qualifies for: the one with the highest threshold not
// above the points (the first stored of equal thresholds); empty when every level
// needs more points or there is none.
QString levelForPoints(Database& dm, double points);

// The discount factor of a level (name trimmed); 1 (no discount) when the
// level is unknown or its factor is empty, 0 or negative, so that a damaged
// level never sells for nothing.
double levelDiscount(Database& dm, const QString& level);

// The consumption that earns one point at a level (name trimmed); 1 when the
// level is unknown. A ratio that is empty, 0 or negative gives 0: the sale
// cannot divide by it and shows 0 points, so callers must test for 0 before
// dividing.
double moneyPerPoint(Database& dm, const QString& level);

} // namespace vd
