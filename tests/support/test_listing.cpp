/*
 * Walks a --gtest_list_tests listing line by line, tracking the current suite from each unindented
 * line. It reports lines that are not printable UTF-8, names with characters other than ASCII
 * letters, digits, '_' and '/', parameters printed as byte dumps, and parameterised cases named by
 * their position.
 */
#include "test_listing.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace vd::test {
namespace {

bool isPrintableText(const QByteArray& line) {
    // A stateless decoder with hasError() rejects a line holding any invalid UTF-8 byte. The loop
    // below also rejects a U+FFFD that was validly encoded, along with control and unassigned
    // characters.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(line);
    if (utf8.hasError())
        return false;
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_NotAssigned ||
            c == QChar::ReplacementCharacter)
            return false;
    return true;
}

bool isPlainName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_/]+$"));
    return plain.match(name).hasMatch();
}

} // namespace

QStringList listingProblems(const QByteArray& listing) {
    static const QRegularExpression byteDump(QStringLiteral("\\d+-byte object <"));
    static const QRegularExpression position(QStringLiteral("/\\d+$"));
    QStringList problems;
    QString suite;
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (!isPrintableText(line)) {
            problems << QStringLiteral("not printable text: %1")
                            .arg(QString::fromLatin1(line.toPercentEncoding(" #=()<>/.,:'\"")));
            continue;
        }
        const QString text = QString::fromUtf8(line);
        const qsizetype hash = text.indexOf(QLatin1Char('#'));
        const QString name = (hash < 0 ? text : text.left(hash)).trimmed();
        const QString comment = hash < 0 ? QString() : text.mid(hash + 1).trimmed();
        // gtest prints suites at the start of a line with a trailing '.' and cases indented below
        // them, e.g. "Cases/ActionGuard." then "  DatabaseFailure  # GetParam() =
        // DatabaseFailure".
        const bool isSuite = !text.startsWith(QLatin1Char(' '));
        if (isSuite)
            suite = name.endsWith(QLatin1Char('.')) ? name.chopped(1) : name;
        const QString full = isSuite ? suite : suite + QLatin1Char('.') + name;
        if (!isPlainName(isSuite ? suite : name))
            problems
                << QStringLiteral("%1: a name of other characters than letters, digits and '_'").arg(full);
        if (byteDump.match(comment).hasMatch())
            problems << QStringLiteral("%1: the parameter shows as raw bytes (%2); give its type a PrintTo")
                            .arg(full, comment);
        // For example "  ShowsOne/0  # GetParam() = …" is reported, because its name ends in "/0"
        // and it carries a GetParam() comment.
        if (!isSuite && comment.startsWith(QLatin1String("GetParam()")) && position.match(name).hasMatch())
            problems << QStringLiteral("%1: named by its position, so ctest names it by its printed value; "
                                       "give INSTANTIATE_TEST_SUITE_P a name generator")
                            .arg(full);
    }
    return problems;
}

} // namespace vd::test
