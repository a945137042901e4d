// Merges the run's graphics states and colour spaces into the page's
// /Resources and records the rewritten page dictionary as an edit.
#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"

namespace {

std::string reference(int32_t objectNumber) { return std::to_string(objectNumber) + " 0 R"; }

// Parses a nested dictionary value; an absent value gives an empty dictionary.
ObjectDictionary parseValue(const std::string& value) {
    ObjectDictionary dictionary;
    std::string_view text = value;
    dictionary.parse(text);
    return dictionary;
}

}  // namespace

bool PdfDocument::updatePageResources() {
    auto pageEntry = objectsByNumber.find(pageObject);
    ObjectDictionary page;
    if (pageEntry == objectsByNumber.end() || !page.load(*this, pageObject)) return true;

    ObjectDictionary resources = parseValue(page.get("Resources"));

    ObjectDictionary states = parseValue(resources.get("ExtGState"));
    for (const auto& [name, record] : graphicsStates)
        if (states.get(name).empty()) states.set(name, reference(record.objectNumber));
    resources.set("ExtGState", states.serialize());

    ObjectDictionary spaces = parseValue(resources.get("ColorSpace"));
    for (const auto& [spotName, record] : colorSpaces)
        spaces.set(record.resourceName, reference(record.objectNumber));
    if (!spaces.entries.empty()) resources.set("ColorSpace", spaces.serialize());

    page.set("Resources", resources.serialize());
    ObjectEntry& entry = *pageEntry->second;
    entry.edits.insert(ObjectEdit{static_cast<uint64_t>(entry.offset + page.dictOffset),
                                  static_cast<uint64_t>(page.dictLength), page.serialize(), 0});
    return true;
}
