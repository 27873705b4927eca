#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace vd::test {

// A case name from any text, for the name generators of INSTANTIATE_TEST_SUITE_P:
// runs of ASCII letters and digits stay, each character outside ASCII becomes
// its code point ("会" -> "u4F1A"), and the pieces are joined by '_' ("1,000"
// -> "1_000"). Empty text gives "Empty". The same text always gives the same
// name, so ctest names stay put from build to build.
std::string caseName(const QString& text);

// A case name for a typed or stored text, with its blanks and signs spelt out so
// that texts differing only in them get different names: " 1" -> "space_1",
// "-1.5" -> "minus_1_point_5", "?s" -> "question_s"; otherwise as caseName.
std::string textCaseName(const QString& text);

// The name generator that names each case by what its PrintTo prints.
struct PrintedName {
    template <class T> std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return caseName(QString::fromStdString(::testing::PrintToString(info.param)));
    }
};

} // namespace vd::test
