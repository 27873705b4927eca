/*
 * Builds the member list's selections and the member counts shown beside its tree nodes. Each
 * selection fills a PageSelection over `member` through memberSelection and differs only in its
 * WHERE clause and bound values. search also turns the text into an escaped LIKE pattern. refusal
 * checks a search text first, and levelNodes and statusNodes each count members with one grouped
 * query.
 */
#include "members/member_search.h"

#include "data/data_module.h"
#include "members/search_text.h"
#include "util/codepage.h"
#include "util/values.h"

#include <QHash>

namespace vd::member_search {

namespace {

// Counted in code page 936 bytes, where a Chinese character takes two: "ab" or a single Chinese
// character is refused, and "abc" passes.
constexpr int kMinimumBytes = 3;

PageSelection memberSelection(const QStringList& columns, const QString& where, const QVariantList& params) {
    PageSelection selection;
    selection.from = QStringLiteral("member");
    selection.columns = columns;
    selection.where = where;
    selection.params = params;
    return selection;
}

// A LIKE pattern that finds `text` anywhere, with "!" escaping the pattern characters.
QString containsPattern(const QString& text) {
    // For example, "50%" becomes "%50!%%", so its percent sign matches only itself.
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_')
            escaped += u'!';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

QString searchedColumn(Field field) {
    switch (field) {
    case Field::Name:
        return QStringLiteral("name");
    case Field::CardNumber:
        return QStringLiteral("cardnum");
    case Field::Telephone:
        return QStringLiteral("tel");
    }
    // Reached only for a value outside the enum, which falls back to the name column.
    return QStringLiteral("name");
}

} // namespace

std::optional<QString> refusal(const QString& text) {
    const QString value = trimmed(text);
    if (value.isEmpty())
        return QStringLiteral("请输入要搜索的内容");
    // Checked before the length, so its own message wins.
    if (auto fault = unsearchableText(value))
        return fault;
    if (toAnsi(value).size() < kMinimumBytes)
        return QStringLiteral("最少要输入3个字符或2个汉字才能搜索的哦");
    return std::nullopt;
}

QStringList statusTexts() {
    return {QStringLiteral("正常"), QStringLiteral("锁定"), QStringLiteral("挂失")};
}

std::optional<int> statusOf(const QString& nodeText) {
    const qsizetype index = statusTexts().indexOf(trimmed(nodeText));
    if (index < 0)
        return std::nullopt;
    return int(index);
}

PageSelection byLevel(const QString& level, const QStringList& columns) {
    return memberSelection(columns, QStringLiteral("memdeji = ?"), {level});
}

PageSelection byStatus(int statu, const QStringList& columns) {
    return memberSelection(columns, QStringLiteral("statu = ?"), {statu});
}

PageSelection search(Field field, const QString& text, const QStringList& columns) {
    // Both sides go through lower(), and the pattern is built from the trimmed text.
    return memberSelection(columns,
                           QStringLiteral("lower(%1) LIKE lower(?) ESCAPE '!'").arg(searchedColumn(field)),
                           {containsPattern(trimmed(text))});
}

PageSelection everyone(const QStringList& columns) {
    // No condition and no parameters.
    return memberSelection(columns, {}, {});
}

// A level without members counts 0 through QHash::value; a level that members hold but that has no
// memdenji row gets no node.
std::vector<Node> levelNodes(Database& dm) {
    QHash<QString, int> counts;
    for (const Row& row :
         dm.select(QStringLiteral("SELECT memdeji, count(*) AS n FROM member GROUP BY memdeji")))
        counts.insert(row.text(QStringLiteral("memdeji")), int(row.integer(QStringLiteral("n"))));
    std::vector<Node> nodes;
    for (const Row& row : dm.select(QStringLiteral("SELECT jibie FROM memdenji ORDER BY id"))) {
        const QString level = trimmed(row.text(QStringLiteral("jibie")));
        nodes.push_back({level, counts.value(level)});
    }
    return nodes;
}

std::vector<Node> statusNodes(Database& dm) {
    QHash<qint64, int> counts;
    // Rows whose status is null are left out of every count.
    for (const Row& row : dm.select(QStringLiteral("SELECT statu, count(*) AS n FROM member GROUP BY statu")))
        if (!row.isNull(QStringLiteral("statu")))
            counts.insert(row.integer(QStringLiteral("statu")), int(row.integer(QStringLiteral("n"))));
    std::vector<Node> nodes;
    const QStringList texts = statusTexts();
    // The indexes 0 to 2 are the statu values; members with any other status appear under no node.
    for (int statu = 0; statu < texts.size(); ++statu)
        nodes.push_back({texts.at(statu), counts.value(statu)});
    return nodes;
}

} // namespace vd::member_search
