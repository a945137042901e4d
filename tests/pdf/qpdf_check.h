// Independent validation of written PDFs with qpdf --check, when qpdf is installed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace tint {

bool qpdfAvailable();

// Success when qpdf --check accepts the file without errors or warnings;
// otherwise a failure carrying qpdf's report.
testing::AssertionResult qpdfAccepts(const std::filesystem::path& file);

// Checks the file when qpdf is installed; does nothing otherwise.
#define EXPECT_QPDF_ACCEPTS(file)           \
    do {                                    \
        if (qpdfAvailable()) {              \
            EXPECT_TRUE(qpdfAccepts(file)); \
        }                                   \
    } while (0)

}  // namespace tint
