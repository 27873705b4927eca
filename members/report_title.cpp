/*
 * Reads and writes the member list report title through settings::ReportTitle, trimming it for
 * printing and before saving.
 */
#include "members/report_title.h"

#include "data/settings.h"
#include "util/values.h"

namespace vd::report_title {

QString printedTitle() {
    const QString title = trimmed(settings::ReportTitle::retitle());
    // A stored title made only of spaces counts as none and prints "会员列表", while storedTitle
    // returns it untrimmed.
    return title.isEmpty() ? QStringLiteral("会员列表") : title;
}

QString storedTitle() {
    return settings::ReportTitle::retitle();
}

WriteResult save(const QString& title) {
    const QString value = trimmed(title);
    if (value.isEmpty())
        return WriteResult::failure(QStringLiteral("请输入报表标题"));
    return settings::ReportTitle::write(value);
}

} // namespace vd::report_title
