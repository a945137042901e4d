// Parsing and asking a page selection.
#include "run/page_selection.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "text/number_reading.h"

namespace tint {

namespace {

// Pages beyond any real document are refused when read.
constexpr int64_t kMaxPage = 100000000;

// The bounds of 1 and kMaxPage also keep the "+ 1" in the merge below far from overflow. On
// failure the caller's page is left as it was.
bool pageNumber(std::string_view text, int64_t& page) {
    std::optional<int64_t> read = wholeInteger(text);
    if (!read || *read < 1 || *read > kMaxPage) return false;
    page = *read;
    return true;
}

}  // namespace

std::string PageSelection::parse(std::string_view text) {
    const std::string problem =
        "--pages takes page numbers and ranges such as 1, 2-4,7 or all, not '" + std::string(text) +
        "'";
    if (text == "all") {
        all_ = true;
        ranges_.clear();
        text_ = text;
        return "";
    }
    // The loop eats its way through text, so the full wording is kept here for text_.
    const std::string_view whole = text;
    std::vector<std::pair<int64_t, int64_t>> ranges;
    while (true) {
        size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        // Without a dash, substr(0, npos) takes the whole item as the first page, and last then
        // equals first.
        size_t dash = item.find('-');
        int64_t first = 0, last = 0;
        if (!pageNumber(item.substr(0, dash), first)) return problem;
        last = first;
        if (dash != std::string_view::npos && !pageNumber(item.substr(dash + 1), last))
            return problem;
        // A range written backwards, such as 4-2, is refused rather than swapped.
        if (last < first) return problem;
        ranges.emplace_back(first, last);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // Sorted and merged, so that asking about a page is a binary search.
    std::sort(ranges.begin(), ranges.end());
    // The members change only from here on, after every item has been read, so a refused text
    // leaves the earlier selection in force.
    ranges_.clear();
    for (const auto& range : ranges) {
        // The + 1 also joins ranges that merely touch: 2-4,5-7 becomes 2-7. The max keeps the
        // outer end of a nested range: 1-10,3-4 stays 1-10.
        if (!ranges_.empty() && range.first <= ranges_.back().second + 1)
            ranges_.back().second = std::max(ranges_.back().second, range.second);
        else
            ranges_.push_back(range);
    }
    all_ = false;
    text_ = whole;
    return "";
}

bool PageSelection::contains(int64_t page) const {
    if (all_) return true;
    // INT64_MAX makes the pair sort after any range starting at this page, so the range before the
    // result is the last one starting at or before it. With 2-4 and 7, page 5 lands on 7, and the
    // range before it ends at 4, so the answer is false.
    auto after = std::upper_bound(ranges_.begin(), ranges_.end(),
                                  std::pair<int64_t, int64_t>{page, INT64_MAX});
    return after != ranges_.begin() && page <= std::prev(after)->second;
}

int64_t PageSelection::highest() const {
    int64_t highest = 0;
    for (const auto& range : ranges_) highest = std::max(highest, range.second);
    return highest;
}

// Pages start at 1, so a highest page of 1 leaves room for no other. The test of all_ is explicit,
// though highest() gives 0 there.
bool PageSelection::firstPageOnly() const {
    return !all_ && highest() == 1;
}

std::string pageRangesText(const std::vector<int64_t>& pages) {
    std::string text;
    // Each pass takes one unbroken stretch: for 2, 3, 5 the first writes "2-3" and moves i to the
    // 5, which is written alone.
    for (size_t i = 0; i < pages.size();) {
        size_t last = i;
        while (last + 1 < pages.size() && pages[last + 1] == pages[last] + 1) ++last;
        if (!text.empty()) text += ", ";
        text += std::to_string(pages[i]);
        if (last > i) text += "-" + std::to_string(pages[last]);
        i = last + 1;
    }
    return text;
}

}  // namespace tint
