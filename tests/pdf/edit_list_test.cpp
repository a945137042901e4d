// The edit store: order by position and sequence, repeats that name the
// bytes before them, and copies that keep every text.
#include "pdf/edit_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tint;

namespace {

// position:removed:text[+copied+after] for every edit, in order.
std::string describe(const EditList& edits) {
    std::string out;
    for (const auto& edit : edits) {
        out += std::to_string(edit.position) + ":" + std::to_string(edit.removed) + ":" +
               std::string(edit.text);
        // A repeat with no copied bytes and an empty after prints like a plain edit, hence
        // "30:0:\nQ " in the expected text.
        if (edit.copied > 0 || !edit.after.empty())
            out += "+" + std::to_string(edit.copied) + "+" + std::string(edit.after);
        out += " ";
    }
    return out;
}

}  // namespace

TEST(EditList, RepeatsTakeTheirPlaceAmongEditsByPositionAndSequence) {
    EditList edits;
    EditList::TextId q = edits.intern("\nQ");
    EditList::TextId none = edits.intern("");
    EXPECT_TRUE(edits.insert(10, 2, "a", 0));
    // The three edits at position 30 arrive with sequences 2, 3 and 1 and must be listed as 1, 2,
    // 3.
    EXPECT_TRUE(edits.insertRepeat(30, edits.intern("\nk\n"), 7, none, 2));
    EXPECT_TRUE(edits.insertRepeat(30, edits.intern("\nK\n"), 7, q, 3));
    EXPECT_TRUE(edits.insert(20, 0, "b", 1));            // arrives late, goes between
    EXPECT_TRUE(edits.insertRepeat(30, q, 0, none, 1));  // same position, earlier sequence
    // Position 30 with sequence 2 is already taken, so this returns false and the listing below
    // shows no +4+.
    EXPECT_FALSE(edits.insertRepeat(30, q, 4, q, 2)) << "the first edit at a place stays";
    EXPECT_EQ(describe(edits), "10:2:a 20:0:b 30:0:\nQ 30:0:\nk\n+7+ 30:0:\nK\n+7+\nQ ");

    EditList copy(edits);
    // Dropping the source's contents shows whether the copy still depends on them for its texts.
    edits = EditList();
    EXPECT_EQ(describe(copy), "10:2:a 20:0:b 30:0:\nQ 30:0:\nk\n+7+ 30:0:\nK\n+7+\nQ ");
}

TEST(EditList, RepeatsRefuseUnknownTextsAndOverlongCopies) {
    EditList edits;
    EditList::TextId a = edits.intern("a");
    // Only "a" was interned, so a + 1 must be refused both as the text and as the after text.
    EXPECT_THROW(edits.insertRepeat(0, a + 1, 1, a, 0), std::out_of_range);
    EXPECT_THROW(edits.insertRepeat(0, a, 1, a + 1, 0), std::out_of_range);
    EXPECT_THROW(edits.insertRepeat(0, a, EditList::kMaxCopied + 1, a, 0), std::length_error);
    // The limit itself is accepted, and success also shows that the refused calls left position 0,
    // sequence 0 free.
    EXPECT_TRUE(edits.insertRepeat(0, a, EditList::kMaxCopied, a, 0));
    EXPECT_EQ(edits.begin()->copied, EditList::kMaxCopied);
}
