#pragma once

#include "util/atomic_file.h"

#include <QString>

// The title printed on the member list report (tiinfo.ini, `retitle`).
namespace vd::report_title {

// The stored title, or "会员列表" when there is none.
QString printedTitle();

// The stored title as the title dialog shows it; empty when there is none.
QString storedTitle();

// Stores the trimmed title as the only content of tiinfo.ini. An empty title
// is refused with "请输入报表标题"; a failed write gives its reason.
WriteResult save(const QString& title);

} // namespace vd::report_title
