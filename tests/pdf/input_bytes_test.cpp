// Reading the input whole: every byte of files of every size, including
// those large enough to be read in two halves, and clean failures.
#include "pdf/input_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tool_runner.h"

using namespace tint;

namespace {

std::string patterned(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 99;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

}  // namespace

TEST(InputBytes, ReadsFilesOfEverySizeWhole) {
    TempDir dir;
    // Empty, tiny, and on both sides of the size read in two halves (odd, so
    // the halves differ).
    for (size_t size :
         {size_t{0}, size_t{1}, size_t{4097}, (size_t{8} << 20) - 1, (size_t{9} << 20) + 3}) {
        std::string bytes = patterned(size);
        fs::path path = dir / ("in-" + std::to_string(size));
        writeFile(path, bytes);
        InputBytes input;
        ThreadPolicy threads(2);
        ASSERT_TRUE(input.readFile(path.string(), &threads)) << size;
        ASSERT_EQ(input.size(), size);
        EXPECT_TRUE(std::string_view(input) == bytes) << size;
    }
}

TEST(InputBytes, MissingFilesAndDirectoriesAreNotRead) {
    TempDir dir;
    InputBytes input;
    EXPECT_FALSE(input.readFile((dir / "missing.pdf").string()));
    EXPECT_FALSE(input.readFile(dir.path().string()));
}

TEST(InputBytes, CopiesAreIndependent) {
    InputBytes first;
    first = std::string_view("abc");
    InputBytes second = first;
    first = std::string_view("xyz!");
    EXPECT_EQ(std::string_view(second), "abc");
    EXPECT_EQ(std::string_view(first), "xyz!");
    EXPECT_EQ(first.substr(1, 2), "yz");
}
