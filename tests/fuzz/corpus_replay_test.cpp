// Every fuzz corpus file runs through its target as an ordinary test, so a
// reader that regresses fails here without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz_targets.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

using Target = void (*)(const uint8_t*, size_t);

// `name` is the directory below fuzz/corpus, and the files in it go to `target` one by one in no
// fixed order.
void replay(const std::string& name, Target target) {
    fs::path dir = fs::path(TINT_SOURCE_DIR) / "fuzz" / "corpus" / name;
    size_t files = 0;
    // With an error code a missing directory gives an empty loop instead of an exception, and the
    // count below then reports it.
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(dir, missing)) {
        if (!entry.is_regular_file()) continue;
        // Adds the path of the file to a failure reported inside the target.
        SCOPED_TRACE(entry.path().string());
        std::string bytes = readFile(entry.path());
        target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++files;
    }
    // Without this an empty corpus would pass without testing anything.
    EXPECT_GT(files, 0u) << "no corpus for " << name;
}

}  // namespace

TEST(FuzzCorpus, XmlReader) {
    replay("xml", fuzzXmlReader);
}
TEST(FuzzCorpus, S52Table) {
    replay("s52", fuzzS52Table);
}
TEST(FuzzCorpus, Configuration) {
    replay("config", fuzzConfiguration);
}
TEST(FuzzCorpus, DocumentLoader) {
    replay("document", fuzzDocumentLoader);
}
TEST(FuzzCorpus, WholeRun) {
    replay("run", fuzzWholeRun);
}
TEST(FuzzCorpus, ContentLexer) {
    replay("content_lexer", fuzzContentLexer);
}
TEST(FuzzCorpus, GeneralRun) {
    replay("general", fuzzGeneralRun);
}
