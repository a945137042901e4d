// Walks the segments of a content object in order and yields its colour
// runs, each with the state and colour line it inherits and its fill alpha.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "recolor/boundary_scan.h"
#include "recolor/color_run.h"

namespace tint {

struct ResourceRecord;

class RunWalker {
  public:
    // `text` is the content object's text, `start` where its stream
    // dictionary begins; the alphas come from `states` as they are now.
    RunWalker(std::string_view text, size_t start,
              const std::map<std::string, ResourceRecord>& states);

    // The next run that paints something; false when there are no more.
    bool next(ColorRun& run);

  private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>()(name);
        }
    };
    void setAlpha(ColorRun& run);

    std::string_view text_;
    BoundaryCursor cursor_;
    size_t previous_ = 0;  // 0: no boundary yet
    bool finished_ = false;
    std::string_view inheritedState_;
    std::string_view inheritedColor_;
    std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>> alphas_;
    // Pages use a few states over and over; recent names by quick slot
    // (views into the text) are checked before the map.
    struct Recent {
        std::string_view name;
        int32_t alpha = 0;
        bool known = false;
    };
    std::array<Recent, 64> recent_{};
};

}  // namespace tint
