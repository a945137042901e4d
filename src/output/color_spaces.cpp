// One Separation colour space per spot colour used, created on first use.
#include "pdf/pdf_document.h"
#include "text/pdf_name.h"

std::string PdfDocument::separationColorSpace(const std::string& name, float cyan, float magenta,
                                              float yellow, float black) {
    auto found = colorSpaces.find(name);
    if (found != colorSpaces.end()) return found->second.resourceName;

    std::string body = separationBody(name, cyan, magenta, yellow, black);
    int32_t number = addObject(body);
    // Names the page already uses keep painting with their own colour space.
    std::string resourceName;
    do {
        resourceName = "CS" + std::to_string(nextColorSpaceNumber++);
    } while (pageColorSpaceNames.count(resourceName));
    // The body lives on in the new object's text only: a page with tens of
    // thousands of inks would hold it twice.
    colorSpaces.emplace(name, ResourceRecord{number, resourceName, {}, 1.0f});
    return resourceName;
}
