// Graphics states derived from a page's own state, for colours that ask for
// overprint or an opacity the base state does not have.
#include <cmath>
#include <cstdio>

#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"

std::string PdfDocument::deriveGraphicsState(const std::string& baseName, const ColorSpec& color) {
    auto base = graphicsStates.find(baseName);
    if (baseName.empty() || base == graphicsStates.end()) return {};

    bool opacityApplies =
        color.opacity >= 0.0f && color.opacity <= 1.0f && color.opacity != base->second.opacity;
    std::string name = baseName;
    if (color.overprint) name += "_op";
    if (opacityApplies) {
        char suffix[16];
        int opacityByte = static_cast<int>(std::lround(static_cast<double>(color.opacity) * 255.0));
        std::snprintf(suffix, sizeof suffix, "_%.2x", opacityByte);
        name += suffix;
    }
    if (graphicsStates.count(name)) return name;

    ObjectDictionary state;
    std::string_view baseText = base->second.text;
    state.parse(baseText);
    if (color.overprint) {
        state.set("op", "true");
        state.set("OP", "true");
        state.set("OPM", "1");
    }
    if (opacityApplies) {
        char opacity[32];
        std::snprintf(opacity, sizeof opacity, "%0.4f", static_cast<double>(color.opacity));
        state.set("CA", opacity);
        state.set("ca", opacity);
    }
    std::string text = state.serialize();
    int32_t number = addObject(text);
    graphicsStates.emplace(name, ResourceRecord{number, name, text, color.opacity});
    return name;
}
