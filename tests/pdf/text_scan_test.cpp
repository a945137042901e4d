// Byte scans over PDF text: searches, regions, raw pairs and the trailer root,
// including the layout quirks the rest of the program relies on.
#include "pdf/text_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tint;

namespace {

// Feeds short PDF fragments held in tables to the scanning functions and compares what comes back
// with literal text or offsets. Searches come first, then the digit run after a position, then
// balanced regions, the key and value pairs inside a dictionary, and last the object number after
// /Root. Results that are views are copied into strings before they are compared. Each test walks
// its own table and shares no state with the others, so a row can be added or changed alone.
std::string show(std::string_view view) {
    return std::string(view);
}

}  // namespace

TEST(TextScan, SearchesFindFirstAndLastOccurrences) {
    struct Case {
        const char* name;
        std::string text, pattern;
        size_t start, first;  // findFirst from start
        size_t last, found;   // findLast beginning at or before last
    };
    // The pattern "bc" sits at 1 and 4 in "abcabc". A search from 5 has one character left and
    // fails, and a backward search limited to 0 fails because the earliest match begins at 1. An
    // empty pattern matches where it is asked for, but past the end the two directions differ:
    // findFirst from 4 in "abc" fails, while findLast falls back to the length, 3.
    const std::vector<Case> cases = {
        {"Plain", "abcabc", "bc", 0, 1, kNotFound, 4},
        {"FromAPosition", "abcabc", "bc", 2, 4, 3, 1},
        {"StartPastLastPossibleMatch", "abcabc", "bc", 5, kNotFound, 0, kNotFound},
        {"StartBeyondText", "abc", "a", 10, kNotFound, 10, 0},
        {"PatternLongerThanText", "ab", "abc", 0, kNotFound, kNotFound, kNotFound},
        {"EmptyPattern", "abc", "", 2, 2, 2, 2},
        {"EmptyPatternClampedToLength", "abc", "", 4, kNotFound, kNotFound, 3},
        {"Absent", "abc", "x", 0, kNotFound, kNotFound, kNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findFirst(c.text, c.pattern, c.start), c.first);
        EXPECT_EQ(findLast(c.text, c.pattern, c.last), c.found);
    }
    std::string twoSections = "startxref\n10\n%%EOF\nstartxref\n99\n%%EOF";
    // The first section takes 9 + 1 + 2 + 1 + 5 + 1 = 19 characters, so 19 is where the second
    // startxref begins. Without a limit the search covers the whole text.
    EXPECT_EQ(findLast(twoSections, "startxref"), 19u);
}

TEST(TextScan, DigitsAfterTakesTheFirstDigitRun) {
    struct Case {
        const char* name;
        std::string text;
        size_t position;
        std::string digits;
    };
    // A position of kNotFound gives an empty result, so a failed search can be passed straight on
    // without a check in between.
    const std::vector<Case> cases = {
        {"AfterKeyword", "startxref\n1234\n%%EOF", 0, "1234"},
        {"DigitsAtEnd", "startxref\n77", 0, "77"},
        {"NoDigits", "startxref\n%%EOF", 0, ""},
        {"AtEnd", "abc", 3, ""},
        {"BeyondEnd", "abc", 4, ""},
        {"NotFound", "abc", kNotFound, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(show(digitsAfter(c.text, c.position)), c.digits);
    }
}

TEST(TextScan, RegionsAreBalancedAndDictionariesRunThroughTheLineFeed) {
    struct Case {
        const char* name;
        std::string text;
        size_t start;
        std::string dictionary, array;
    };
    // A region that never closes runs to the end of the text. FromStart begins at 1, on the second
    // "<" of the first opener, so the first ">>" has no opener and is skipped, and "<<b>>" is the
    // region found.
    const std::vector<Case> cases = {
        {"OneLine", "<< /A 1 >>\n", 0, "<< /A 1 >>\n", ""},
        {"StreamKeywordBelongsToRegion", "<</Length 42\n>> stream\nxx", 0,
         "<</Length 42\n>> stream\n", ""},
        {"NoLineFeedAfterClose", "x <<a>>y", 0, "<<a>>", ""},
        {"Nested", "<< /A << /B 1 >> >>\nrest", 0, "<< /A << /B 1 >> >>\n", ""},
        {"Unbalanced", "<< /A 1", 0, "<< /A 1", ""},
        {"NoDictionary", "/A 1\n", 0, "", ""},
        {"CloserBeforeAnyOpenerIsIgnored", ">> << /A 1 >>\n", 0, "<< /A 1 >>\n", ""},
        {"FromStart", "<<a>>\n<<b>>\n", 1, "<<b>>\n", ""},
        {"StartBeyondText", "<<a>>", 9, "", ""},
        {"NestedArray", "x [3 0 R [4]] y", 0, "", "[3 0 R [4]]"},
        {"UnbalancedArray", "[1 [2]", 0, "", "[1 [2]"},
        {"BracketBeforeAnyOpenerIsIgnored", "] [1]", 0, "", "[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both scanners run on every row, so an empty column also checks that one kind of bracket
        // is not taken for the other.
        EXPECT_EQ(show(dictionaryRegion(c.text, c.start)), c.dictionary);
        EXPECT_EQ(show(arrayRegion(c.text, c.start)), c.array);
    }
}

TEST(TextScan, TokenizeDictionaryKeepsRawValuesInBytewiseKeyOrder) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        std::string region;
        Pairs pairs;
    };
    // A plain value runs to the end of its line, which is why "/Parent 2 0 R" stays inside the
    // value of /Type and a one-line dictionary keeps its ">>". A nested dictionary keeps its line
    // feed, an array does not.
    const std::vector<Case> cases = {
        {"PageWithNestedResources",
         "<<\n/Type /Page\n/Resources << /ExtGState << /GS0 5 0 R >> >>\n/Contents 4 0 R\n>>\n",
         {{"/Contents", "4 0 R"},
          {"/Resources", "<< /ExtGState << /GS0 5 0 R >> >>\n"},
          {"/Type", "/Page"}}},
        {"SecondKeyOnALineBelongsToTheFirstValue",
         "<<\n/Type /Page /Parent 2 0 R\n>>\n",
         {{"/Type", "/Page /Parent 2 0 R"}}},
        {"OneLineDictionaryKeepsClosingBytes", "<< /Length 5 >>\n", {{"/Length", "5 >>"}}},
        {"FirstValueWins", "<<\n/A 1\n/A 2\n>>\n", {{"/A", "1"}}},
        {"ArrayValueWithoutItsLineFeed",
         "<<\n/Kids [3 0 R 7 0 R]\n/Count 2\n>>\n",
         {{"/Count", "2"}, {"/Kids", "[3 0 R 7 0 R]"}}},
        {"UpperCaseFirst", "<<\n/b 1\n/B 2\n/a 3\n>>\n", {{"/B", "2"}, {"/a", "3"}, {"/b", "1"}}},
        {"Empty", "<<>>", {}},
        {"BlankOnly", "<< >>\n", {}},
        {"NoCloser", "<< /A 1\n", {}},
        {"KeyWithoutSpaceStopsTheScan", "<<\n/A 1\n/B>>\n", {{"/A", "1"}}},
        {"KeyRunningIntoNextLine", "<<\n/Type\n/Page 1\n>>\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pairs actual;
        // Pairs are gathered in the order the result yields them, so the comparison checks the key
        // order as well as the contents.
        for (const auto& [key, value] : tokenizeDictionary(c.region))
            actual.emplace_back(std::string(key), std::string(value));
        EXPECT_EQ(actual, c.pairs);
    }
}

TEST(TextScan, TrailerRootReadsTheNumberAfterRoot) {
    struct Case {
        const char* name;
        std::string input;
        int32_t root;
    };
    // The result tells 0 from -1: a /Root followed by something other than a number gives 0, while
    // a missing key, a key alone on its line or a number beyond 32 bits gives -1.
    const std::vector<Case> cases = {
        {"OneLineTrailer", "trailer\n<< /Size 9 /Root 1 0 R >>\n", 1},
        {"OwnLine", "trailer\n<<\n/Size 9\n/Root 12 0 R\n>>\n", 12},
        {"Bracketed", "trailer\n/Root [2 0 R]\n", 2},
        {"NoNumberGivesZero", "trailer\n/Root x\n", 0},
        {"NoRoot", "trailer\n<< /Size 9 >>\n", -1},
        {"RootAloneOnItsLine", "trailer\n/Root\n3 0 R\n", -1},
        {"TooLargeForAnObjectNumber", "trailer\n/Root 99999999999 0 R\n", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trailerRoot(c.input, 0), c.root);
    }
    // "/Root 5 0 R" and its line feed take 12 characters, so offset 12 is the start of "trailer".
    EXPECT_EQ(trailerRoot("/Root 5 0 R\ntrailer\n", 12), -1) << "searches from the trailer on";
}
