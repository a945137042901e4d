// Colour runs of a loaded page: division into runs, inheritance of state and
// colour from earlier runs, and the alpha of each run's state.
#include <gtest/gtest.h>

#include "pdf/object_dictionary.h"
#include "recolor/color_run.h"
#include "recolor/recolor_fixture.h"
#include "recolor/run_collector.h"

using namespace tint;

namespace {

std::vector<ColorRun> runsOf(PdfDocument& document) {
    ObjectDictionary dictionary;
    std::vector<ColorRun> runs;
    forEachColorRun(document, dictionary, [&](const ColorRun& run) { runs.push_back(run); });
    return runs;
}

}  // namespace

TEST(CollectColorRuns, DividesTheStreamAndPassesStateAndColourOn) {
    PdfDocument document;
    ASSERT_TRUE(loadContentPage(document,
                                "0.2 0.4 0.6 rg\n/GS0 gs\n10 10 m\nf\n"
                                "/GS1 gs\n"
                                "0 0 1 rg\n20 20 m\nS\n"
                                "Q\n30 30 m\nf\n",
                                "0.5", true));
    std::vector<ColorRun> runs = runsOf(document);
    ASSERT_EQ(runs.size(), 3u);

    std::string_view object = document.objectText(document.contentsObject);
    EXPECT_EQ(object.substr(runs[0].start, 15), "0.2 0.4 0.6 rg\n");
    EXPECT_EQ(runs[0].stateName, "/GS0");
    EXPECT_EQ(runs[0].body, "10 10 m\nf\n");
    EXPECT_EQ(runs[0].inheritedStateName, "");
    EXPECT_EQ(runs[0].alpha, 128);

    // The lone /GS1 line paints nothing, so it is no run and passes nothing on.
    EXPECT_EQ(object.substr(runs[1].start, 9), "0 0 1 rg\n");
    EXPECT_EQ(runs[1].stateName, "");
    EXPECT_EQ(runs[1].inheritedStateName, "/GS0");
    EXPECT_EQ(runs[1].inheritedColorLine, "0.2 0.4 0.6 rg");
    EXPECT_EQ(runs[1].alpha, 128);

    // After a restore the first line is taken as the colour line, whatever it is.
    EXPECT_EQ(object.substr(runs[2].start, 8), "30 30 m\n");
    EXPECT_EQ(runs[2].colorLine, "30 30 m");
    EXPECT_EQ(runs[2].inheritedColorLine, "0 0 1 rg");
    EXPECT_EQ(runs[2].body, "f\n");
}

TEST(CollectColorRuns, AlphaComesFromTheStateInEffect) {
    struct Case {
        const char* name;
        std::string ca;
        std::string stateLine;
        int32_t alpha;
    };
    const std::vector<Case> cases = {
        {"Half", "0.5", "/GS0 gs\n", 128},
        {"Opaque", "1.0", "/GS0 gs\n", 255},
        {"PointThree", "0.3", "/GS0 gs\n", 77},
        {"NoCaInTheState", "", "/GS0 gs\n", 0},
        {"AboveOneIsOpaque", "1.5", "/GS0 gs\n", 255},
        {"StateNotListed", "1.0", "/GS9 gs\n", 0},
        {"NoStateLine", "1.0", "", 0},
    };
    for (const Case& c : cases) {
        PdfDocument document;
        ASSERT_TRUE(loadContentPage(document, "0 0 1 rg\n" + c.stateLine + "10 10 m\nf\n", c.ca))
            << c.name;
        std::vector<ColorRun> runs = runsOf(document);
        ASSERT_EQ(runs.size(), 1u) << c.name;
        EXPECT_EQ(runs[0].alpha, c.alpha) << c.name;
    }
}

// Hundreds of thousands of runs without a single state line all come out
// (the time this takes is watched by the benchmarks, not here).
TEST(CollectColorRuns, LongStreamWithoutStateLinesYieldsEveryRun) {
    const size_t count = 200000;
    std::string content;
    for (size_t i = 0; i < count; ++i) content += "0 0 1 rg\n10 10 m\n20 20 l\nS\n";
    PdfDocument document;
    ASSERT_TRUE(loadContentPage(document, content));
    std::vector<ColorRun> runs = runsOf(document);
    EXPECT_EQ(runs.size(), count);
}
