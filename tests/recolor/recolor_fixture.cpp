// Fixture documents and edit application for the recolouring tests.
#include "recolor/recolor_fixture.h"

#include "support/pdf_builder.h"

namespace tint {

bool loadContentPage(PdfDocument& document, const std::string& content, const std::string& ca,
                     bool secondState) {
    PdfBuilder builder = minimalPage(content, ca);
    if (secondState) {
        std::string& page = builder.bodies[2];
        // The 11 is the length of "/GS0 5 0 R\n". If the text isn't found, replace throws. The
        // reference to object 6 holds as long as the body added below becomes the sixth.
        page.replace(page.find("/GS0 5 0 R\n"), 11, "/GS0 5 0 R\n/GS1 6 0 R\n");
        builder.bodies.push_back("<<\n/Type /ExtGState\n/ca 0.5\n>>\n");
    }
    return loadInput(document, builder.build()) &&
           document.objectsByNumber.count(document.contentsObject) == 1;
}

std::string editedContentObject(const PdfDocument& document) {
    const ObjectEntry& entry = *document.objectsByNumber.at(document.contentsObject);
    std::string_view input = document.input;
    size_t cursor = static_cast<size_t>(entry.offset);
    std::string out;
    for (const auto& edit : entry.edits) {
        // Edits must be in ascending order and not overlap. The message is returned in place of
        // the bytes, so the caller's comparison fails and prints the position.
        if (edit.position < cursor) return "edits overlap at " + std::to_string(edit.position);
        out += input.substr(cursor, edit.position - cursor);
        out += edit.text;
        // Writes the `copied` bytes just before the edit once more, between text and after; this
        // is how an edit can repeat a run's body without holding it.
        out += input.substr(edit.position - edit.copied, edit.copied);
        out += edit.after;
        cursor = edit.position + edit.removed;
    }
    out += input.substr(cursor, static_cast<size_t>(entry.offset + entry.length) - cursor);
    return out;
}

}  // namespace tint
