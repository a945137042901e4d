// References into the colour text cache stay good until a trim() that drops
// entries; a use after that stops a build with assertions.
#include "recolor/color_text_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/pdf_document.h"

using namespace tint;

namespace {

std::string colorLine(int i) {
    return "0." + std::to_string(i) + " 0.5 0.25 rg";
}

TEST(ColorTextCache, ReferencesOutliveTrimsThatDropNothingButNotOthers) {
    PdfDocument document;
    EditList edits;
    ColorTextCache cache(document, edits);
    std::string first = colorLine(1);
    CacheRef<ColorTextCache::Line> line = cache.line(first);
    CacheRef<ColorTextCache::Operators> cmyk = line.part(&ColorTextCache::Line::cmyk);
    cache.trim();  // a handful of entries: nothing dropped
    EXPECT_FALSE(cmyk->text.empty());
    EXPECT_EQ(line->rgb, cache.line(first)->rgb);

    std::vector<std::string> many;
    for (int i = 0; i < 20000; ++i) many.push_back(colorLine(i));
    for (const std::string& text : many) cache.line(text);
    cache.trim();
    std::string again = colorLine(2);
    EXPECT_FALSE(cache.line(again)->cmyk.text.empty());  // taken after the trim: good
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are off in this build";
#else
    EXPECT_DEATH((void)line->rgb, "after trim");
    EXPECT_DEATH((void)cmyk->text.size(), "after trim");
#endif
}

}  // namespace
