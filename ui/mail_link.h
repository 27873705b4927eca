#pragma once

#include <QString>

namespace vd {

// Opens the desktop's mail program on "mailto:" + address + "?subject=" +
// subject + "&Body=" + body, the parts inserted as given. Returns whether the
// desktop took it.
bool openMailMessage(const QString& address, const QString& subject, const QString& body);

} // namespace vd
