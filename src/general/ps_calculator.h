// PostScript calculator functions (type 4): the program read once into a
// list of operations, then run on a bounded stack for each input.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tint {

class PsCalculator {
  public:
    // False when `program` is not a calculator program this reads.
    bool compile(std::string_view program);
    // Runs the program on `inputs`; false when it fails (stack, types).
    bool run(const double* inputs, size_t inputCount, double* outputs, size_t outputCount) const;

  private:
    struct Step {
        uint8_t op;
        double value = 0;  // a number to push
        int32_t jump = 0;  // for branches: where the other branch or the end is
    };
    bool parseBlock(std::string_view text, size_t& at, int depth);

    std::vector<Step> steps_;
};

}  // namespace tint
