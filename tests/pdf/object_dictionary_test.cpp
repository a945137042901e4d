// ObjectDictionary: parsing into raw values, changing keys and writing the
// dictionary back in the program's own one-entry-per-line layout.
#include "pdf/object_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tint;

namespace {

// Callers passing a literal read the dictionary after the temporary string is gone, so the entries
// must hold their own text. The result of parse is dropped, which lets a text without a dictionary
// come back as an empty one.
ObjectDictionary parsed(const std::string& text) {
    ObjectDictionary dictionary;
    std::string_view view = text;
    dictionary.parse(view);
    return dictionary;
}

}  // namespace

TEST(ObjectDictionary, SerializeWritesSortedEntriesOnePerLine) {
    struct Case {
        const char* name;
        std::string input;
        std::string serialized;
    };
    // The first key shares the line of <<, and a value keeps its bytes up to the line feed, so a
    // carriage return after it stays. Only a stream keyword on the closing line is written back.
    const std::vector<Case> cases = {
        {"OwnLayoutRoundTrips", "<</Length 120\n>> stream\n", "<</Length 120\n>> stream\n"},
        {"NestedValueKeepsItsLineFeed",
         "<</Resources << /Font << /F1 7 0 R >> >>\n/Type /Page\n>>\n",
         "<</Resources << /Font << /F1 7 0 R >> >>\n/Type /Page\n>>\n"},
        {"KeysSortedBytewiseUpperCaseFirst", "<<\n/type 1\n/Type 2\n/A 3\n>>\n",
         "<</A 3\n/Type 2\n/type 1\n>>\n"},
        {"StreamOnItsOwnLineStaysOutside", "<<\n/Length 4\n>>\nstream\nabcd", "<</Length 4\n>>\n"},
        {"EmptyDictionary", "<<>>\n", "<<>>\n"},
        {"EmptyWithStream", "<< >> stream\n", "<<>> stream\n"},
        {"NoDictionaryInText", "4 0 obj\n[1 2]\n", "<<>>\n"},
        {"CarriageReturnsKept", "<<\r\n/A 1\r\n>>\r\n", "<</A 1\r\n>>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsed(c.input).serialize(), c.serialized);
    }
}

TEST(ObjectDictionary, ParseNarrowsTheViewToTheRegion) {
    std::string text = "3 0 obj\n<<\n/Type /Page\n>>\nendobj\n";
    std::string_view view = text;
    ObjectDictionary dictionary;
    ASSERT_TRUE(dictionary.parse(view));
    EXPECT_EQ(view, "<<\n/Type /Page\n>>\n");
    // The view still points into text, past the 8 bytes of "3 0 obj\n".
    EXPECT_EQ(view.data() - text.data(), 8);
    EXPECT_FALSE(dictionary.hasStream);
    EXPECT_EQ(dictionary.get("Type"), "/Page");
}

TEST(ObjectDictionary, ParseOfEmptyTextFailsAndClearsEntries) {
    ObjectDictionary dictionary = parsed("<<\n/A 1\n>>\n");
    std::string_view empty;
    EXPECT_FALSE(dictionary.parse(empty));
    // The entry from the earlier parse must not survive a failed one.
    EXPECT_TRUE(dictionary.entries.empty());
}

TEST(ObjectDictionary, OneLineLengthIsWellFormedOnceReplaced) {
    ObjectDictionary dictionary = parsed("<< /Length 5 >> stream\n");
    // A value runs to the end of its line, so here it takes in the closing >> and the keyword. set
    // replaces all of that, and serialize writes its own closing.
    EXPECT_EQ(dictionary.get("Length"), "5 >> stream");
    EXPECT_TRUE(dictionary.hasStream);
    dictionary.set("Length", "7");
    EXPECT_EQ(dictionary.serialize(), "<</Length 7\n>> stream\n");
}

TEST(ObjectDictionary, GetAndSet) {
    ObjectDictionary dictionary = parsed("<<\n/A 1\n/B 2\n>>\n");
    EXPECT_EQ(dictionary.get("C"), "");
    EXPECT_EQ(dictionary.get("/A"), "") << "keys are stored without their slash";
    dictionary.set("A", "9");
    EXPECT_EQ(dictionary.entries.size(), 2u);
    EXPECT_EQ(dictionary.get("A"), "9");
    // An empty value is stored, not taken as a removal, although get returns the same "" for a
    // missing key.
    dictionary.set("C", "");
    EXPECT_EQ(dictionary.serialize(), "<</A 9\n/B 2\n/C \n>>\n");
}
