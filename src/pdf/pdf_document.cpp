// Looking up an object's bytes, and loading an object's dictionary with the
// place it takes inside the object.
#include "pdf/pdf_document.h"

#include "pdf/object_dictionary.h"

namespace tint {

// Turns an object number into a bounds-checked view of the input, empty for an unknown, free or
// unmeasured entry, and gives ObjectDictionary its position within that view.
std::string_view PdfDocument::objectText(int32_t number) const {
    auto found = objectsByNumber.find(number);
    if (found == objectsByNumber.end() || !found->second) return {};
    const ObjectEntry& entry = *found->second;
    if (entry.offset < 0 || entry.length <= 0) return {};
    uint64_t offset = static_cast<uint64_t>(entry.offset);
    uint64_t length = static_cast<uint64_t>(entry.length);
    // The offset is tested first because the unsigned subtraction would wrap for one past the end.
    if (offset > input.size() || length > input.size() - offset) return {};
    return std::string_view(input).substr(offset, length);
}

bool ObjectDictionary::load(const PdfDocument& document, int32_t number) {
    if (document.objectsByNumber.find(number) == document.objectsByNumber.end()) return false;
    std::string_view text = document.objectText(number);
    // parse takes the view by reference and may move its start, so the old start is kept to
    // compute dictOffset.
    const char* objectStart = text.data();
    bool result = parse(text);
    dictOffset = result ? text.data() - objectStart : 0;
    dictLength = result ? static_cast<int64_t>(text.size()) : 0;
    return result;
}

}  // namespace tint
