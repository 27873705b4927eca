#include "util/password_hash.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test binary runs with a QApplication on the offscreen platform, so that
// screens can be built and driven without a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Operator passwords are hashed at the least cost: at the program's cost every
    // sign-in and every first administrator of a fixture takes a fraction of a
    // second. The tests of the hashing itself switch the program's cost back on.
    vd::setPasswordHashCostForTests(vd::PasswordHashCost::minimum());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
