// The staged output file: every byte in order whether a helper thread writes
// or not, the replaced file's permissions kept, nothing left on failure.
#include "output/staged_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "pdf/input_bytes.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// Pieces of every kind: small copies, stable views above the direct-write
// size, and enough of both to pass the buffers ahead several times.
std::string writeMixed(StagedFile& file, const InputBytes& stable) {
    std::string expected;
    // The small pieces add up to 300 * (24 * 1000 + 37 * 276) = 10263600 bytes and the stable ones
    // to 24 * 300000 = 7200000, about 17 MB in all.
    for (int round = 0; round < 24; ++round) {
        // Sizes run from 1000 to 1851 bytes, and each round has its own letter, so pieces swapped
        // between rounds show up in the comparison.
        std::string small(1000 + round * 37, static_cast<char>('a' + round % 26));
        for (int i = 0; i < 300; ++i) {
            file.write(small);
            expected += small;
        }
        // The file may hold on to this view after the call returns, so the bytes must stay alive
        // and unchanged until the file is gone.
        file.writeStable(stable.stable());
        expected += std::string_view(stable);
    }
    return expected;
}

// A fixed seed makes the bytes the same on each run. The top byte is taken because the low bits of
// such a generator repeat after short periods.
std::string patterned(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 5;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

}  // namespace

TEST(StagedFile, WritesEveryByteInOrderWithAndWithoutAHelper) {
    InputBytes stable;
    stable = patterned(300000);
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        TempDir dir;
        ThreadPolicy policy(threads);
        std::string expected;
        {
            // The inner block destroys the file before the checks below, so they see the directory
            // as it is left after clean-up.
            StagedFile file((dir / "out.pdf").string(), &policy);
            ASSERT_TRUE(file.open());
            expected = writeMixed(file, stable);
            // The position counts the bytes handed over so far, before commit.
            EXPECT_EQ(file.position(), static_cast<int64_t>(expected.size()));
            ASSERT_TRUE(file.commit());
        }
        // A plain comparison keeps a failure from printing some 17 MB of bytes.
        EXPECT_TRUE(readFile(dir / "out.pdf") == expected);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

TEST(StagedFile, AnUncommittedFileLeavesTheOldOneAlone) {
    TempDir dir;
    writeFile(dir / "out.pdf", "previous");
    ThreadPolicy policy(2);
    InputBytes stable;
    stable = patterned(300000);  // outlives the file, as views must
    {
        // Leaving this block without commit is what is tested: the staged bytes must be dropped
        // and the old file kept.
        StagedFile file((dir / "out.pdf").string(), &policy);
        ASSERT_TRUE(file.open());
        writeMixed(file, stable);
    }
    EXPECT_EQ(readFile(dir / "out.pdf"), "previous");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(StagedFile, KeepsThePermissionsOfTheFileItReplaces) {
    TempDir dir;
    for (mode_t mode : {0600, 0640, 0755}) {
        // The trace shows the mode in decimal, so 0600 appears as 384, 0640 as 416 and 0755 as
        // 493.
        SCOPED_TRACE(mode);
        writeFile(dir / "out.pdf", "previous");
        // Unlike a mode given at creation, chmod is not narrowed by the umask, so the old file has
        // exactly these bits.
        ASSERT_EQ(chmod((dir / "out.pdf").c_str(), mode), 0);
        StagedFile file((dir / "out.pdf").string());
        ASSERT_TRUE(file.open());
        file.write("new");
        ASSERT_TRUE(file.commit());
        struct stat written;
        ASSERT_EQ(stat((dir / "out.pdf").c_str(), &written), 0);
        // The mask removes the file type bits that stat reports in the same field.
        EXPECT_EQ(written.st_mode & 0777, mode);
        EXPECT_EQ(readFile(dir / "out.pdf"), "new");
    }
}
