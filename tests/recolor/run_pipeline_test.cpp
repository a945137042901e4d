// Runs found on a second thread reach the visitor exactly as a walk on the
// calling thread gives them, and a visitor that fails stops the walk.
#include "recolor/run_pipeline.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf/pdf_document.h"
#include "recolor/run_walker.h"

using namespace tint;

namespace {

// Several batches' worth of runs of every kind, with states of three alphas.
std::string denseContent(size_t runs) {
    const char* kinds[] = {
        "0.2 0.4 0.6 rg\n/GS1 gs\n10 10 m\n20 20 l\nh\nf\n",
        "q\n0 0 0 rg\n/GS2 gs\nBT\n/F1 6 Tf\n(12) Tj\nET\nQ\n",
        "0.1 0.1 0.1 RG 1 0 0 rg\n0.5 w\n10 10 m\nS\n",
        "/GS3 gs\n10 10 m\n20 20 l\nf*\n",
        "Q\nq\n5 5 m\nf\n",
    };
    std::string text = "<< /Length 0 >>\nstream\n";
    // A fixed seed gives the same text on each call, so a failing index can be looked up again.
    uint32_t state = 7;
    for (size_t i = 0; i < runs; ++i) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short cycle, so the choice is made from
        // higher ones.
        text += kinds[(state >> 8) % 5];
    }
    return text + "endstream\n";
}

std::map<std::string, ResourceRecord> threeStates() {
    std::map<std::string, ResourceRecord> states;
    // The names are stored without the slash that the content writes before them.
    states["GS1"].opacity = 1.0f;
    states["GS2"].opacity = 0.5f;
    states["GS3"].opacity = 0.25f;
    return states;
}

std::vector<ColorRun> visitAll(std::string_view text, bool background) {
    auto states = threeStates();
    RunWalker walker(text, 0, states);
    std::vector<ColorRun> runs;
    // Copies each run into the list, so the two walks can be compared after both have ended.
    visitRuns(
        walker, [&](const ColorRun& run) { runs.push_back(run); }, background);
    return runs;
}

}  // namespace

TEST(VisitRuns, BackgroundWalkGivesTheSameRunsInTheSameOrder) {
    std::string text = denseContent(50000);
    std::vector<ColorRun> here = visitAll(text, false);
    std::vector<ColorRun> background = visitAll(text, true);
    // Guards the comparison below: two walks that both stopped early would agree with each other
    // and prove nothing. The text is built from 50000 pieces, each with a painting operator.
    ASSERT_GT(here.size(), 40000u);
    ASSERT_EQ(background.size(), here.size());
    // Compares field by field with the index in the message, so a failure shows the first run that
    // differs and in what.
    for (size_t i = 0; i < here.size(); ++i) {
        const ColorRun& a = here[i];
        const ColorRun& b = background[i];
        ASSERT_EQ(a.start, b.start) << i;
        ASSERT_EQ(a.bodyStart, b.bodyStart) << i;
        ASSERT_EQ(a.colorLine, b.colorLine) << i;
        ASSERT_EQ(a.stateName, b.stateName) << i;
        ASSERT_EQ(a.body, b.body) << i;
        ASSERT_EQ(a.inheritedStateName, b.inheritedStateName) << i;
        ASSERT_EQ(a.inheritedColorLine, b.inheritedColorLine) << i;
        ASSERT_EQ(a.alpha, b.alpha) << i;
        ASSERT_EQ(a.paintOperator, b.paintOperator) << i;
    }
}

TEST(VisitRuns, AFailingVisitorStopsTheBackgroundWalk) {
    std::string text = denseContent(50000);
    auto states = threeStates();
    RunWalker walker(text, 0, states);
    size_t visited = 0;
    auto failLate = [&](const ColorRun&) {
        // Fails well into the walk, when many runs have already been delivered, and not on the
        // first one.
        if (++visited == 10000) throw std::runtime_error("visitor failed");
    };
    EXPECT_THROW(visitRuns(walker, failLate, true), std::runtime_error);
    // The count is checked after the exception has reached the calling thread; a higher number
    // would mean that the visitor was called again after it failed.
    EXPECT_EQ(visited, 10000u);
}

// With no text there is nothing to hand over, and the background walk must still come to an end.
TEST(VisitRuns, EmptyTextGivesNoRunsEitherWay) {
    EXPECT_TRUE(visitAll("", false).empty());
    EXPECT_TRUE(visitAll("", true).empty());
}
