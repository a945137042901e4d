// Independent validation of written PDFs with qpdf --check, when qpdf is installed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "support/needs.h"

namespace tint {

// Success when qpdf --check accepts the file without errors or warnings;
// otherwise a failure carrying qpdf's report.
testing::AssertionResult qpdfAccepts(const std::filesystem::path& file);

// Checks the file when qpdf is installed (and under CI always).
#define EXPECT_QPDF_ACCEPTS(file)              \
    do {                                       \
        if (::tint::commandForCheck("qpdf")) { \
            EXPECT_TRUE(qpdfAccepts(file));    \
        }                                      \
    } while (0)

}  // namespace tint
