// The output's /ID: a digest of the bytes before it, put in place of
// qpdf's fixed test ID as the writer passes it through.
#include "general/output_pipeline.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "output/staged_file.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

std::string digestOf(const std::vector<std::string>& pieces) {
    OutputDigest digest;
    for (const std::string& piece : pieces) digest.add(piece);
    return digest.hex();
}

TEST(OutputDigest, DependsOnTheBytesNotOnHowTheyAreSplit) {
    // The fixed seed gives the same bytes and splits on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(1000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string whole = digestOf({bytes});
    EXPECT_EQ(whole.size(), 32u);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::string> pieces;
        for (size_t at = 0; at < bytes.size();) {
            // The size runs from 0 to 69, so empty pieces occur as well; they leave the position
            // where it is and must not change the digest.
            size_t take = std::min<size_t>(random() % 70, bytes.size() - at);
            pieces.push_back(bytes.substr(at, take));
            at += take;
        }
        ASSERT_EQ(digestOf(pieces), whole);
    }
    std::string changed = bytes;
    changed[500] ^= 1;
    EXPECT_NE(digestOf({changed}), whole);
    // A digest that only padded its input with zeros, without counting the length, could miss an
    // added zero byte. The next check asks the same of empty input.
    EXPECT_NE(digestOf({bytes + std::string(1, '\0')}), whole);
    EXPECT_NE(digestOf({""}), digestOf({std::string(1, '\0')}));
}

struct IdCase {
    const char* name;
    bool makeId;
    std::vector<std::string> writes;
    bool firstMade, secondMade;  // whether each half is the digest
};

TEST(OutputPipeline, ReplacesOnlyTheFixedIdAfterTheIdKey) {
    const std::string fixed(OutputPipeline::kFixedId);
    const IdCase cases[] = {
        {"NoInputId", true, {"%PDF-1.7\n", "trailer << /ID [", fixed, fixed, "] >>"}, true, true},
        {"InputIdStays", true, {"%PDF-1.7\n", " /ID [", "<00ff>", fixed, "]"}, false, true},
        {"StreamDataStays",
         true,
         {"stream\n", fixed, "\nendstream /ID [", "<01>", "<02>"},
         false,
         false},
        {"EncryptedKeepsAll", false, {" /ID [", fixed, fixed, "]"}, false, false},
    };
    for (const IdCase& c : cases) {
        TempDir dir;
        std::string path = (dir / "out.pdf").string();
        StagedFile file(path);
        ASSERT_TRUE(file.open());
        OutputPipeline pipeline(file, c.makeId);
        for (const std::string& w : c.writes)
            pipeline.write(reinterpret_cast<const unsigned char*>(w.data()), w.size());
        ASSERT_TRUE(file.commit());
        std::string out = readFile(path);
        // The last key is the one wanted, as the /ID comes after any stream data.
        size_t key = out.rfind("/ID [");
        ASSERT_NE(key, std::string::npos) << c.name;
        size_t fixedCount = 0;
        for (size_t at = out.find(fixed); at != std::string::npos; at = out.find(fixed, at + 1))
            ++fixedCount;
        // The fixed IDs written, less those replaced, must remain: 2 - 2 = 0 without an input ID,
        // 1 - 0 = 1 when the only one is stream data, and 2 - 0 = 2 when encrypted. A case may
        // mark a half as made only if it writes the fixed ID there, or this unsigned count wraps.
        size_t expectFixed = 0;
        for (const std::string& w : c.writes) expectFixed += w == fixed;
        expectFixed -= (c.firstMade ? 1 : 0) + (c.secondMade ? 1 : 0);
        EXPECT_EQ(fixedCount, expectFixed) << c.name;
        EXPECT_EQ(pipeline.madeId(), c.firstMade || c.secondMade) << c.name;
        if (c.firstMade && c.secondMade) {
            // The key "/ID [" is 5 characters long, and each half is 34: 32 hex digits between
            // angle brackets. Both halves must carry the same digest, so the second is not
            // affected by the first having been written.
            std::string halves = out.substr(key + 5, 68);
            EXPECT_EQ(halves.substr(0, 34), halves.substr(34)) << c.name;
        }
    }
}

}  // namespace
