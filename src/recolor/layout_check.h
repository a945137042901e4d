// Whether the line engine reads a page's content as a PDF reader paints it:
// the first thing it would misread, found in one pass over the stream.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class PdfDocument;
struct ResourceRecord;

// Empty when the line engine reads the loaded document's page content
// correctly; otherwise one line naming the first thing it would misread,
// with the content object's number and the offset within its stream.
std::string lineLayoutMisreading(PdfDocument& document);

// The data of the page's content stream (a view into the input), empty
// when it cannot be found.
std::string_view contentStreamData(const PdfDocument& document);

// The same for the bytes of a content stream; `states` are the page's
// graphics states by name without "/". Lines of plain bytes are skipped
// sixteen bytes at a time; `skipPlainLines` false reads them token by token.
std::string contentMisreading(std::string_view stream, int32_t objectNumber,
                              const std::map<std::string, ResourceRecord>& states,
                              bool skipPlainLines = true);
