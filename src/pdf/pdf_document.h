// The run's model of the input PDF: its bytes, the object table, the facts of
// the first page, and the page resources that the run extends.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/edit_list.h"
#include "pdf/input_bytes.h"
#include "pdf/object_table.h"
#include "policy/color_policy.h"
#include "run/run_context.h"

namespace tint {

// A graphics state of the page, or one the run derived from it.
struct ResourceRecord {
    int32_t objectNumber = 0;
    std::string resourceName;
    // Its dictionary: a view into the input, or into the text of the new object.
    std::string_view text;
    float opacity = 1.0f;
};

// A Separation colour space the run made for an ink of the configuration.
struct ColorSpaceRecord {
    const SpotColor* ink = nullptr;
    int32_t objectNumber = 0;
    int32_t nameNumber = 0;  // its resource name is "CS" and this number
    std::string resourceName() const { return "CS" + std::to_string(nameNumber); }
};

// The colour spaces in order of first use, found by their ink (which outlives
// the run's output); a few words an ink, where tens of thousands are used.
class ColorSpaceTable {
  public:
    using const_iterator = std::vector<ColorSpaceRecord>::const_iterator;
    const_iterator begin() const { return records_.begin(); }
    const_iterator end() const { return records_.end(); }
    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    void clear() {
        records_ = {};
        byInk_ = {};
    }
    const ColorSpaceRecord* find(const SpotColor* ink) const {
        auto found = byInk_.find(ink);
        return found == byInk_.end() ? nullptr : &records_[found->second];
    }
    const ColorSpaceRecord& add(const ColorSpaceRecord& record) {
        byInk_.emplace(record.ink, records_.size());
        return records_.emplace_back(record);
    }

  private:
    std::vector<ColorSpaceRecord> records_;
    std::unordered_map<const SpotColor*, size_t> byInk_;
};

class PdfDocument {
  public:
    int64_t inputSize = 0;
    InputBytes input;
    int64_t inputStartxref = 0;
    int32_t rootObject = 0;
    int32_t pageObject = 0;
    int32_t contentsObject = 0;
    RunContext run;
    ObjectsByOffset objectsByOffset;
    ObjectsByNumber objectsByNumber{objectsByOffset};
    std::map<std::string, ResourceRecord> graphicsStates;
    ColorSpaceTable colorSpaces;

    // The objects the run creates, numbered on from firstCreatedNumber in the
    // order they are made. Their texts are made as the output is written: a
    // Separation from its ink, any other object from its one stored text.
    struct CreatedObject {
        const SpotColor* ink = nullptr;
        EditList::TextId text = EditList::kNoText;
    };
    std::vector<CreatedObject> createdObjects;
    int32_t firstCreatedNumber = 0;
    EditList createdTexts;

    // Names the page's own /ColorSpace dictionary already uses (without "/"),
    // so new colour spaces never take one of them.
    std::set<std::string> pageColorSpaceNames;
    // Next number to try for a "CS%d" colour-space name.
    int32_t nextColorSpaceNumber = 0;

    // The colour keys the recolouring mapped, converted and left, and their
    // runs, for the end-of-run summary.
    ColorTally tally;

    // The bytes of an object of the table (empty when the number is unknown).
    std::string_view objectText(int32_t number) const;

    // Reading (pdf/).
    bool loadDocument();

    // Recolouring (recolor/).
    bool recolorContent();

    // Output (output/).
    std::string deriveGraphicsState(const std::string& baseName, const ColorSpec& color);
    // The resource name of the ink's colour space; the ink must outlive the output.
    std::string separationColorSpace(const SpotColor& ink);
    bool updatePageResources();
    // A new object with this body; its number.
    int32_t addObject(std::string_view body);
    int32_t addCreatedObject(const CreatedObject& object);
    // A new object's whole text, "N 0 obj" to "endobj"; empty for any other number.
    std::string createdObjectText(int32_t number) const;
    bool writeOutput(const std::string& path);
};

}  // namespace tint
