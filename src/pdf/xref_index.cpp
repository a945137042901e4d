// Indexing the input's last cross-reference table: every entry line is read,
// and each in-use object is checked to sit where the table says, inside the
// file, ending with "endobj" and not overlapping the next object.
#include <algorithm>
#include <limits>
#include <vector>

#include "pdf/loader_steps.h"
#include "pdf/number_text.h"
#include "pdf/pdf_document.h"
#include "pdf/text_scan.h"
#include "text/tokenizer.h"

namespace {

struct XrefLine {
    int32_t number = 0;
    int64_t offset = 0;
    bool free = false;
    int64_t length = 0;
};

std::string str(int64_t value) { return std::to_string(value); }

bool readNonNegative(std::string_view field, int64_t maximum, int64_t& value) {
    std::optional<int64_t> parsed = leadingInteger(field);
    if (!parsed || *parsed < 0 || *parsed > maximum) return false;
    value = *parsed;
    return true;
}

// Cuts a table line at spaces the way splitTokens does (white space before a
// field skipped, after it kept), without copying. Returns the field count,
// counting no further than four since only two and three matter.
size_t splitLine(std::string_view line, std::string_view (&fields)[3]) {
    size_t count = 0;
    size_t i = 0;
    while (count < 4) {
        while (i < line.size() && isWhiteSpace(line[i])) ++i;
        if (i >= line.size()) break;
        size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (count < 3) fields[count] = line.substr(start, i - start);
        ++count;
    }
    return count;
}

// Reads the entry lines between the xref line and the trailer, however many
// there are, in one pass.
bool readTable(std::string_view table, std::vector<XrefLine>& lines, std::string& fault) {
    int64_t current = 0;
    size_t pos = 0;
    while (pos < table.size()) {
        size_t lineEnd = table.find('\n', pos);
        if (lineEnd == std::string_view::npos) lineEnd = table.size();
        std::string_view line = table.substr(pos, lineEnd - pos);
        pos = lineEnd + 1;
        std::string_view fields[3];
        size_t count = splitLine(line, fields);
        if (count == 2) {
            int64_t subsectionCount = 0;
            if (!readNonNegative(fields[0], kMaxObjectNumber, current) ||
                !readNonNegative(fields[1], std::numeric_limits<int64_t>::max(), subsectionCount)) {
                fault = "Bad cross-reference subsection header: " + std::string(line);
                return false;
            }
        } else if (count == 3) {
            if (current > kMaxObjectNumber) {
                fault = "Object number too large in the cross-reference table: " + str(current);
                return false;
            }
            XrefLine entry;
            int64_t generation = 0;
            entry.number = static_cast<int32_t>(current);
            if (!readNonNegative(fields[0], std::numeric_limits<int64_t>::max(), entry.offset) ||
                !readNonNegative(fields[1], 65535, generation)) {
                fault = "Bad cross-reference entry for object " + str(current) + ": " +
                        std::string(line);
                return false;
            }
            // Free entries chain through their offset field; it is not a position.
            entry.free = fields[2][0] == 'f';
            if (entry.free) entry.offset = 0;
            lines.push_back(entry);
            ++current;
        }
    }
    if (lines.empty()) {
        fault = "The cross-reference table lists no objects";
        return false;
    }
    return true;
}

// "N G obj" at the start of the object's text, N being the listed number.
bool hasHeaderLine(std::string_view text, int32_t number) {
    size_t i = 0;
    auto digits = [&] {
        size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return text.substr(start, i - start);
    };
    auto spaces = [&] {
        size_t start = i;
        while (i < text.size() && text[i] == ' ') ++i;
        return i > start;
    };
    std::string_view listed = digits();
    std::optional<int64_t> value = leadingInteger(listed);
    if (listed.empty() || !value || *value != number || !spaces() || digits().empty() ||
        !spaces() || text.substr(i, 3) != "obj")
        return false;
    i += 3;
    return i < text.size() && !((text[i] >= '0' && text[i] <= '9') ||
                                (text[i] >= 'A' && text[i] <= 'Z') ||
                                (text[i] >= 'a' && text[i] <= 'z'));
}

// Lengths of the in-use objects, each bounded by the next object's offset so the
// search for "endobj" stays linear over the file.
bool measureObjects(std::string_view input, int64_t startxref, std::vector<XrefLine>& lines,
                    std::string& fault) {
    std::vector<XrefLine*> inUse;
    for (XrefLine& line : lines)
        if (!line.free) inUse.push_back(&line);
    std::stable_sort(inUse.begin(), inUse.end(),
                     [](const XrefLine* a, const XrefLine* b) { return a->offset < b->offset; });
    for (size_t i = 0; i < inUse.size(); ++i) {
        XrefLine& line = *inUse[i];
        std::string name = "Object " + str(line.number);
        if (line.number == 0) {
            fault = "Object 0 is listed as in use";
            return false;
        }
        if (line.offset == 0 || line.offset >= startxref) {
            fault = name + " is listed at offset " + str(line.offset) +
                    ", outside the objects of the file";
            return false;
        }
        int64_t next = i + 1 < inUse.size() ? inUse[i + 1]->offset : startxref;
        std::string_view span = input.substr(0, static_cast<size_t>(next));
        if (next == line.offset) {
            fault = name + " and object " + str(inUse[i + 1]->number) + " overlap";
            return false;
        }
        if (!hasHeaderLine(span.substr(static_cast<size_t>(line.offset)), line.number)) {
            fault = name + " does not begin with \"" + str(line.number) + " 0 obj\" at offset " +
                    str(line.offset);
            return false;
        }
        size_t end = findFirst(span, "endobj\n", static_cast<size_t>(line.offset));
        if (end == kNotFound) {
            std::string_view objects = input.substr(0, static_cast<size_t>(startxref));
            if (findFirst(objects, "endobj\n", static_cast<size_t>(next)) != kNotFound &&
                i + 1 < inUse.size())
                fault = name + " and object " + str(inUse[i + 1]->number) + " overlap";
            else
                fault = name + " has no \"endobj\" line";
            return false;
        }
        line.length = static_cast<int64_t>(end) + 7 - line.offset;
    }
    return true;
}

}  // namespace

bool indexCrossReference(PdfDocument& document, size_t& trailerPosition, std::string& fault) {
    std::string_view input = document.input;
    size_t s = findLast(input, "startxref");
    if (s == kNotFound) {
        fault = "The input has no startxref keyword";
        return false;
    }
    std::string_view digits = digitsAfter(input, s);
    std::optional<int64_t> startxref = leadingInteger(digits);
    if (digits.empty() || !startxref) {
        fault = "No cross-reference offset after startxref";
        return false;
    }
    if (static_cast<uint64_t>(*startxref) >= input.size() ||
        input.substr(static_cast<size_t>(*startxref), 4) != "xref") {
        fault = "No xref keyword at the startxref offset " + std::string(digits) +
                " (only classic cross-reference tables are supported)";
        return false;
    }
    document.inputStartxref = *startxref;
    size_t e = findFirst(input, "\n", static_cast<size_t>(*startxref));
    if (e == kNotFound) {
        fault = "No line end after the xref keyword";
        return false;
    }
    size_t t = findFirst(input, "trailer", e + 1);
    if (t == kNotFound) {
        fault = "No trailer after the cross-reference table";
        return false;
    }
    std::vector<XrefLine> lines;
    if (!readTable(input.substr(e + 1, t - e - 1), lines, fault) ||
        !measureObjects(input, *startxref, lines, fault))
        return false;
    // Tables usually list objects in file order, so the end is the right hint.
    auto& byOffset = document.objectsByOffset;
    auto& byNumber = document.objectsByNumber;
    for (const XrefLine& line : lines) {
        uint64_t key = line.free ? 0 : static_cast<uint64_t>(line.offset);
        auto stored = byOffset.try_emplace(byOffset.end(), key,
                                           ObjectEntry{line.number, line.offset, line.length, {}});
        byNumber.try_emplace(byNumber.end(), line.number, &stored->second);
    }
    trailerPosition = t;
    return true;
}
