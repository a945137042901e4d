// Graphics states derived from a page's own state, for colours that ask for
// overprint or an opacity the base state does not have.
#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"
#include "policy/derived_state.h"

namespace tint {

std::string PdfDocument::deriveGraphicsState(const std::string& baseName, const ColorSpec& color) {
    auto base = graphicsStates.find(baseName);
    if (baseName.empty() || base == graphicsStates.end()) return {};

    DerivedState derived = derivedStateFor(baseName, base->second.opacity, color);
    if (graphicsStates.count(derived.name)) return derived.name;

    ObjectDictionary state;
    std::string_view baseText = base->second.text;
    state.parse(baseText);
    for (const auto& [key, value] : derived.entries) state.set(key, value);
    int32_t number = addObject(state.serialize());
    // The record's text is the one the new object keeps.
    std::string_view text = createdTexts.text(createdObjects.back().text);
    graphicsStates.emplace(derived.name, ResourceRecord{number, derived.name, text, color.opacity});
    return derived.name;
}

}  // namespace tint
