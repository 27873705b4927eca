/*
 * Answers the member screens' questions about levels, one query on `memdenji` each: the full list,
 * the names, the starting level, the level a points total reaches, and a level's discount and
 * earning ratio. The last two share levelByName, which trims the name and takes the first stored
 * row with it, so duplicate names resolve to the lowest id.
 */
#include "members/levels.h"

#include "data/data_module.h"
#include "util/values.h"

namespace vd {

namespace {

std::optional<Row> levelByName(Database& dm, const QString& level) {
    return dm.selectOne(QStringLiteral("SELECT n2, n3 FROM memdenji WHERE jibie = ? ORDER BY id LIMIT 1"),
                        {trimmed(level)});
}

} // namespace

std::vector<Level> readLevels(Database& dm) {
    std::vector<Level> levels;
    for (const Row& row : dm.select(QStringLiteral("SELECT id, jibie, n1, n2, n3 FROM memdenji ORDER BY id")))
        levels.push_back({row.integer("id"), row.text("jibie"), row.num("n1"), row.num("n2"), row.num("n3")});
    return levels;
}

QStringList levelNames(Database& dm) {
    QStringList names;
    for (const Row& row : dm.select(QStringLiteral("SELECT jibie FROM memdenji ORDER BY id")))
        names << row.text("jibie");
    return names;
}

QString lowestLevel(Database& dm) {
    const auto row =
        dm.selectOne(QStringLiteral("SELECT jibie FROM memdenji ORDER BY coalesce(n1, 0), id LIMIT 1"));
    return row ? row->text("jibie") : QString();
}

QString levelForPoints(Database& dm, double points) {
    const auto row = dm.selectOne(
        QStringLiteral("SELECT jibie FROM memdenji WHERE n1 <= ? ORDER BY n1 DESC, id LIMIT 1"), {points});
    return row ? row->text("jibie") : QString();
}

double levelDiscount(Database& dm, const QString& level) {
    const auto row = levelByName(dm, level);
    const double discount = row ? row->num("n3") : 0.0;
    return discount > 0 ? discount : 1.0;
}

double moneyPerPoint(Database& dm, const QString& level) {
    const auto row = levelByName(dm, level);
    if (!row)
        return 1.0;
    const double ratio = row->num("n2");
    // e.g. n2 = 20 returns 20, while n2 = -5 returns 0.
    return ratio > 0 ? ratio : 0.0;
}

} // namespace vd
