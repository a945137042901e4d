// What a test needs from the machine. Without it the test skips, except
// under CI (CI=true), whose machine must have every tool the suite uses: a
// missing tool there fails the test instead of passing it in silence.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace tint {

// True when the suite runs under CI.
bool underCi();

// The commands of the list that are not on the PATH, each after a blank.
std::string missingCommands(std::initializer_list<const char*> commands);

// The Python modules of the list that Debian's python3 cannot import, each
// after a blank.
std::string missingPythonModules(std::initializer_list<const char*> modules);

// Whether `command` is there for one check inside a test; without it the
// check is left out, but under CI its absence fails the test.
bool commandForCheck(const char* command);

}  // namespace tint

// Skips the test when `missing` (a text of what is missing) is not empty,
// or fails it under CI.
#define TINT_NEED(missing)                                                                    \
    do {                                                                                      \
        const std::string tintMissing = (missing);                                            \
        if (!tintMissing.empty()) {                                                           \
            if (::tint::underCi()) FAIL() << "CI lacks what this test needs:" << tintMissing; \
            GTEST_SKIP() << "needs" << tintMissing;                                           \
        }                                                                                     \
    } while (0)
