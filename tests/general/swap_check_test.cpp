// Over the real-file corpus: every colour the inventory lists, mapped to
// itself with red and blue exchanged, renders as the input with its pixels so
// exchanged, page by page. Pages where images or shadings keep their colours
// are left aside. This holds every path, text and form the run recolours to
// the colour the configuration gives it.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>

#include "e2e/external_tools.h"
#include "general/corpus_tools.h"
#include "support/needs.h"

using namespace tint;

namespace {

const std::string kColors = TINT_COLORS_BINARY;

// "#AARRGGBB ..." lines give the colours; "page N: ..." lines the pages that
// keep images or shadings.
struct Inventory {
    std::set<unsigned> rgb;
    std::set<int> keptPages;
};

Inventory readInventory(const std::string& listing) {
    Inventory inventory;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        unsigned key = 0;
        int page = 0;
        if (line.size() > 9 && line[0] == '#' && std::sscanf(line.c_str() + 1, "%8x", &key) == 1)
            inventory.rgb.insert(key & 0xFFFFFF);
        else if (std::sscanf(line.c_str(), "page %d:", &page) == 1)
            inventory.keptPages.insert(page);
    }
    return inventory;
}

std::string swappedConfiguration(const std::set<unsigned>& colours) {
    std::string config = "<PdfConfig><ColorMap>";
    char entry[160];
    for (unsigned rgb : colours) {
        unsigned swapped = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
        std::snprintf(entry, sizeof entry,
                      "<ColorMapEntry argbColor='#%06X'><Color type='rgb' value='#%06X'/>"
                      "</ColorMapEntry>",
                      rgb, swapped);
        config += entry;
    }
    return config + "</ColorMap></PdfConfig>";
}

class SwapCheck : public testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(SwapCheck, RendersAsTheInputWithRedAndBlueExchanged) {
    TINT_NEED(missingCorpusTools(GetParam()));
    fs::path input = corpusFile(GetParam());
    TempDir dir;
    std::string listing;
    ASSERT_EQ(runCommand("'" + kColors + "' --pages=all '" + input.string() + "' 2>&1", listing), 0)
        << listing;
    Inventory inventory = readInventory(listing);
    ASSERT_FALSE(inventory.rgb.empty()) << listing;
    writeFile(dir / "swap.xml", swappedConfiguration(inventory.rgb));
    ToolResult result =
        runToolBinary({"--pages=all", input.string(), "swap.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(result.status, 0) << result.log;
    int pages = corpusPages(GetParam());
    std::string compared;
    for (int page = 1; page <= pages; ++page) {
        if (inventory.keptPages.count(page)) continue;
        compared += (compared.empty() ? "" : ",") + std::to_string(page);
    }
    if (compared.empty()) return;  // every page keeps an image or a shading
    Verdict verdict = swappedRender(input, dir / "out.pdf", compared);
    EXPECT_EQ(verdict.status, 0) << verdict.output;
}

INSTANTIATE_TEST_SUITE_P(RealFiles, SwapCheck, testing::ValuesIn(kCorpusFiles),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return corpusTestName(info.param);
                         });
INSTANTIATE_TEST_SUITE_P(FormFiles, SwapCheck, testing::ValuesIn(kFormsCorpusFiles),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return corpusTestName(info.param);
                         });
