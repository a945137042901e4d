// Which pages a run recolours, as written on the command line: "1",
// "2-4,7" or "all".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tint {

class PageSelection {
  public:
    // An empty text: the problem with `text`; otherwise "" and the selection is set.
    std::string parse(std::string_view text);

    bool contains(int64_t page) const;  // pages count from 1
    // The highest page named (0 for "all"), to check against the document.
    int64_t highest() const;
    bool firstPageOnly() const;
    // As it was written ("1" when not given).
    const std::string& text() const { return text_; }

  private:
    std::string text_ = "1";
    bool all_ = false;
    std::vector<std::pair<int64_t, int64_t>> ranges_{{1, 1}};
};

// Ascending page numbers as ranges: "2-3, 5".
std::string pageRangesText(const std::vector<int64_t>& pages);

}  // namespace tint
