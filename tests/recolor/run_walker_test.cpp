// The run walker's shortcut (a segment is searched for a "Tr" line only when
// the boundary walks passed a line feed after an 'r') never changes a run.
#include "recolor/run_walker.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/text_scan.h"
#include "recolor/boundary_scan.h"
#include "recolor/run_scan.h"

using namespace tint;

namespace {

// Every segment scanned in full, as the walk did before the shortcut.
std::vector<ColorRun> plainRuns(std::string_view text, size_t start) {
    std::vector<ColorRun> runs;
    // The state name and colour line in effect, handed to each scan as the inherited values; both
    // start out empty.
    std::string_view state, color;
    BoundaryCursor cursor(start);
    // Zero also stands for "no boundary passed yet", which the test on previous below relies on.
    size_t previous = 0;
    for (;;) {
        size_t boundary = findNextBoundary(text, cursor);
        if (boundary == kNotFound) {
            // The tail runs from the last boundary to the end of the text. If no boundary was
            // found, previous is still 0 and the whole text is scanned, even when start is
            // greater.
            ColorRun run = scanColorRun(previous, text.substr(previous), state, color);
            if (!run.paintOperator.empty()) runs.push_back(run);
            return runs;
        }
        // Text before the first boundary is not scanned as a segment, and a boundary that doesn't
        // move forward would give an empty one.
        if (previous != 0 && boundary > previous) {
            ColorRun run =
                scanColorRun(previous, text.substr(previous, boundary - previous), state, color);
            if (!run.paintOperator.empty()) {
                // Updated after the scan, so a run sees what came before it and not its own lines.
                // A segment that forms no run leaves both values alone, and a run without a colour
                // line keeps the earlier colour.
                if (!run.stateName.empty()) state = run.stateName;
                if (!run.colorLine.empty()) color = run.colorLine;
                runs.push_back(run);
            }
        }
        // Moves on even when the segment formed no run, so its text isn't scanned again as part of
        // the next.
        if (boundary > previous) previous = boundary;
    }
}

}  // namespace

TEST(RunWalker, AgreesWithFullScansOnRandomStreams) {
    // Several lines end in 'r' without being a complete "Tr" line ("xr", "r", a bare "Tr"), to try
    // the shortcut's condition from both sides.
    const char* lines[] = {"0 0 1 rg", "1 0 0 RG 0 1 0 rg",
                           "/GS1 gs",  "q",
                           "Q",        "BT",
                           "ET",       "0 Tr",
                           "3 Tr",     "Tr",
                           "xr",       "f",
                           "f*",       "S",
                           "10 10 m",  "/F1 6 Tf",
                           "rg",       "gs",
                           "r",        ""};
    // Left empty because alpha is not among the fields compared here.
    const std::map<std::string, ResourceRecord> states;
    uint32_t state = 31;
    auto next = [&](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        size_t count = next(30);
        for (size_t i = 0; i < count; ++i) {
            text += lines[next(sizeof lines / sizeof *lines)];
            // About one line in ten gets no line feed and joins the next, which makes words such
            // as "xrf" and operators in the middle of a line.
            if (next(10) != 0) text += '\n';
        }
        // The + 1 lets the walk also start at the very end, and keeps the modulus above zero when
        // the text is empty.
        size_t start = next(static_cast<uint32_t>(text.size() + 1));
        std::vector<ColorRun> expected = plainRuns(text, start);
        RunWalker walker(text, start, states);
        // One object is reused for every call, so a field left over from the run before would show
        // up as a difference.
        ColorRun run;
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_TRUE(walker.next(run)) << testing::PrintToString(text);
            ASSERT_EQ(run.start, expected[i].start) << testing::PrintToString(text);
            ASSERT_EQ(run.bodyStart, expected[i].bodyStart) << testing::PrintToString(text);
            ASSERT_EQ(run.body, expected[i].body) << testing::PrintToString(text);
            ASSERT_EQ(run.colorLine, expected[i].colorLine) << testing::PrintToString(text);
            ASSERT_EQ(run.stateName, expected[i].stateName) << testing::PrintToString(text);
            ASSERT_EQ(run.paintOperator, expected[i].paintOperator) << testing::PrintToString(text);
        }
        // The walker must also stop where the full scan does; the loop above would not notice
        // extra runs.
        ASSERT_FALSE(walker.next(run)) << testing::PrintToString(text);
    }
}
