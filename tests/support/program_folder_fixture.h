#pragma once

#include "util/program_folder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vd::test {

// Gives each test a fresh, empty program folder (with syslib/) and points the
// program at it; removed after the test.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(QStringLiteral("syslib"));
        vd::setProgramFolder(dir_.path());
    }
    void TearDown() override { vd::setProgramFolder({}); }

    // Absolute path of a file below the program folder.
    QString path(const QString& relative) const { return vd::programFolder() + relative; }

private:
    QTemporaryDir dir_;
};

} // namespace vd::test
