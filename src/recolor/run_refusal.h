// Content the line engine would rewrite into a wrong page: a string that
// spans lines the engine reads, a save or a repeated body inside a text
// object, and an inherited colour that the content has replaced since.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "recolor/color_run.h"

namespace tint {

// A string of the content stream that holds a line ending the way a colour,
// state, restore, painting or Tr line ends; empty when there is none, else
// the reason. `stream` is the content stream's data; one pass, by the '('.
std::string stringAcrossReadLines(std::string_view stream, int32_t object);

// True when the body begins inside a text object (it ends one before it
// begins one), where neither a save nor a repeated body may stand.
bool bodyInsideTextObject(std::string_view body);

// Follows the content between the runs that inherit a colour line, so a run
// that starts with its state line is keyed by the colour in force only when
// that is still the inherited line. Each byte is read at most once.
class InheritedColorCheck {
  public:
    explicit InheritedColorCheck(std::string_view text) : text_(text) {}

    // Called for every run, in order.
    void ownColorLine(const ColorRun& run);
    // For a run without a colour line of its own that is about to be
    // rewritten: false when, since the inherited line, the content set
    // another colour or restored a state saved after that line.
    bool stillInForce(const ColorRun& run);

  private:
    std::string_view text_;
    size_t checked_ = 0;
    long depth_ = 0;
    bool changed_ = false;
};

}  // namespace tint
