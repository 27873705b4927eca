#pragma once

#include <QString>
#include <ostream>
#include <vector>

namespace vd::test {

// A text an operator can type or paste that is awkward for the layers below
// the screens: SQL quoting and comment marks, LIKE pattern characters, a NUL,
// UTF-16 that is not well formed, far too much text, bidirectional controls.
struct OddInput {
    const char* name; // the case name
    QString text;
};

// Every odd input, each screen test runs them all.
const std::vector<OddInput>& oddInputs();

// How long the long input is, in characters.
inline constexpr int kLongInputLength = 100000;

inline void PrintTo(const OddInput& input, std::ostream* os) {
    *os << input.name;
}

} // namespace vd::test
