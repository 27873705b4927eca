#pragma once

#include <cstdio>
#include <cstdlib>

// A harness's own checks: a broken promise is named on standard error and ends
// the run like a sanitizer report, so libFuzzer keeps the input that broke it.
#define fuzzCheck(condition)                                                                                 \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
