// Builds small PDF files in the accepted layout from a list of object bodies,
// with the cross-reference table computed, so fixtures stay readable.
#pragma once

#include <string>
#include <vector>

namespace tint {

class PdfDocument;

// Puts the bytes into the document as its input file and loads it.
bool loadInput(PdfDocument& document, const std::string& input);

struct PdfBuilder {
    // Bodies of objects 1..n: the text between "N 0 obj\n" and "endobj\n".
    std::vector<std::string> bodies;
    std::string header = "%PDF-1.4\n";
    int root = 1;
    // Extra text inside the trailer dictionary, one entry per line (e.g. "/Info 9 0 R\n").
    std::string trailerExtra;

    std::string build() const;
    // Byte offset of object n's header line in build()'s output.
    size_t offsetOf(int number) const;
};

// A one-page document: 1 catalog, 2 pages, 3 page, 4 content stream, 5 graphics
// state /GS0 with the given ca ("" leaves ca out). `content` is the stream's
// text; /Length is computed from it.
PdfBuilder minimalPage(const std::string& content, const std::string& ca = "1.0");

// A document of one page per content text, each with /GS0 (ca 1.0): 1 catalog,
// 2 pages, 3 the graphics state, then each page and its content stream.
PdfBuilder pagesDocument(const std::vector<std::string>& contents);

// The stream object body for a content text: dictionary with /Length, stream, endstream.
std::string streamBody(const std::string& content);

// Appends a cross-reference section and trailer to hand-written file text:
// every line "N 0 obj" that begins a line is indexed at its offset, object 0 is
// free, and each run of consecutive numbers gets its own subsection (so a
// numbering gap gives two subsections). Bytes between objects stay as written.
std::string withFreshXref(const std::string& objectsText, int root = 1,
                          const std::string& trailerExtra = "");

// Replaces the first occurrence of `from` in `text` by `to` (which must occur).
std::string replaced(std::string text, const std::string& from, const std::string& to);

}  // namespace tint
