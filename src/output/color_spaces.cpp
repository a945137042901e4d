// One Separation colour space per spot colour used, created on first use.
#include "pdf/pdf_document.h"
#include "text/pdf_name.h"

namespace tint {

std::string PdfDocument::separationColorSpace(const SpotColor& ink) {
    if (const ColorSpaceRecord* found = colorSpaces.find(&ink)) return found->resourceName();

    // The object's text is made from the ink when the output is written.
    int32_t number = addCreatedObject(CreatedObject{&ink, EditList::kNoText});
    // Names the page already uses keep painting with their own colour space.
    ColorSpaceRecord record{&ink, number, 0};
    do {
        record.nameNumber = nextColorSpaceNumber++;
    } while (pageColorSpaceNames.count(record.resourceName()));
    return colorSpaces.add(record).resourceName();
}

}  // namespace tint
