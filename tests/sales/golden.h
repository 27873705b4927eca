#pragma once

#include "util/codepage.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace vd::test {

// Expected receipt files, byte for byte, in tests/sales/golden. With
// VIPDESK_UPDATE_GOLDEN set, a run writes what it built there instead (read the
// result before committing it).
inline QByteArray golden(const QString& name) {
    QFile file(QStringLiteral(VD_GOLDEN_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Readable text of receipt bytes for failure messages: line ends shown.
inline std::string readable(const QByteArray& bytes) {
    QString text = fromAnsi(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("⏎\n"));
    return text.toStdString();
}

inline ::testing::AssertionResult matchesGolden(const QByteArray& actual, const QString& name) {
    if (qEnvironmentVariableIsSet("VIPDESK_UPDATE_GOLDEN")) {
        QFile file(QStringLiteral(VD_GOLDEN_DIR "/") + name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(actual) != actual.size())
            return ::testing::AssertionFailure() << "cannot write " << name.toStdString();
    }
    const QByteArray expected = golden(name);
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name.toStdString() << " differs\n--- expected:\n"
                                         << readable(expected) << "--- built:\n"
                                         << readable(actual);
}

} // namespace vd::test
