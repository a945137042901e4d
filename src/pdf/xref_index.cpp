// Indexing the input's last cross-reference table: every entry line is read,
// and each in-use object is checked to sit where the table says, inside the
// file, ending with "endobj" and not overlapping the next object.
#include <algorithm>
#include <limits>
#include <vector>

#include "pdf/loader_steps.h"
#include "pdf/pdf_document.h"
#include "pdf/text_scan.h"
#include "text/number_reading.h"
#include "text/tokenizer.h"

namespace tint {

namespace {

std::string str(int64_t value) {
    return std::to_string(value);
}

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
// there are, in one pass, straight into the table. The first free entry is
// the table's entry under key 0; the numbers of the other free entries are
// collected to be mapped to it.
bool readTable(std::string_view table, int64_t startxref, ObjectsByOffset& byOffset,
               std::vector<int32_t>& otherFree, std::string& fault) {
    int64_t current = 0;
    size_t pos = 0;
    bool anyFree = false;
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
            auto number = static_cast<int32_t>(current++);
            int64_t offset = 0;
            int64_t generation = 0;
            // A free entry's generation is never used; writers put 65536 there too.
            bool free = fields[2][0] == 'f';
            if (!readNonNegative(fields[0], std::numeric_limits<int64_t>::max(), offset) ||
                (!free && !readNonNegative(fields[1], 65535, generation))) {
                fault = "Bad cross-reference entry for object " + str(number) + ": " +
                        std::string(line);
                return false;
            }
            if (free) {
                // Free entries chain through their offset field; it is not a position.
                if (anyFree)
                    otherFree.push_back(number);
                else
                    byOffset.append(0, ObjectEntry{number, 0, 0, 0, {}});
                anyFree = true;
                continue;
            }
            std::string name = "Object " + str(number);
            if (number == 0) {
                fault = "Object 0 is listed as in use";
                return false;
            }
            if (offset == 0 || offset >= startxref) {
                fault = name + " is listed at offset " + str(offset) +
                        ", outside the objects of the file";
                return false;
            }
            byOffset.append(static_cast<uint64_t>(offset),
                            ObjectEntry{number, static_cast<int32_t>(generation), offset, 0, {}});
        }
    }
    if (byOffset.empty()) {
        fault = "The cross-reference table lists no objects";
        return false;
    }
    return true;
}

// Every number maps to one entry; the other free numbers share the first
// free entry, which sorts first under key 0.
bool indexNumbers(ObjectsByOffset& byOffset, ObjectsByNumber& byNumber,
                  const std::vector<int32_t>& otherFree, std::string& fault) {
    for (size_t i = 0; i < byOffset.size(); ++i) byNumber.append(byOffset[i].second.number, i);
    for (int32_t number : otherFree) byNumber.append(number, 0);
    int32_t listedTwice = 0;
    if (!byNumber.sortByNumber(listedTwice)) {
        fault = "Object " + str(listedTwice) + " is listed twice in the cross-reference table";
        return false;
    }
    return true;
}

// "N G obj" at the start of the object's text, with the listed number and generation.
bool hasHeaderLine(std::string_view text, int32_t number, int32_t generation) {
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
    if (listed.empty() || !value || *value != number || !spaces()) return false;
    std::string_view listedGeneration = digits();
    std::optional<int64_t> gen = leadingInteger(listedGeneration);
    if (listedGeneration.empty() || !gen || *gen != generation || !spaces() ||
        text.substr(i, 3) != "obj")
        return false;
    i += 3;
    return i < text.size() &&
           !((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'A' && text[i] <= 'Z') ||
             (text[i] >= 'a' && text[i] <= 'z'));
}

// Lengths of the in-use objects, in file order, each bounded by the next
// object's offset so the search for "endobj" stays linear over the file.
bool measureObjects(std::string_view input, int64_t startxref, ObjectsByOffset& byOffset,
                    std::string& fault) {
    std::string_view objects = input.substr(0, static_cast<size_t>(startxref));
    for (size_t i = 0; i < byOffset.size(); ++i) {
        auto& [key, entry] = byOffset[i];
        if (key == 0) continue;  // the free entry
        std::string name = "Object " + str(entry.number);
        bool last = i + 1 == byOffset.size();
        uint64_t next = last ? static_cast<uint64_t>(startxref) : byOffset[i + 1].first;
        std::string nextName = last ? "" : "object " + str(byOffset[i + 1].second.number);
        std::string_view span = objects.substr(0, static_cast<size_t>(next));
        if (next == key) {
            fault = name + " and " + nextName + " overlap";
            return false;
        }
        if (!hasHeaderLine(span.substr(key), entry.number, entry.generation)) {
            fault = name + " does not begin with \"" + str(entry.number) + " " +
                    str(entry.generation) + " obj\" at offset " + str(entry.offset);
            return false;
        }
        size_t end = findFirst(span, "endobj\n", key);
        if (end == kNotFound) {
            if (findFirst(span, "endobj\r", key) != kNotFound)
                fault = name + " ends its lines with CR or CRLF (only line feeds are supported)";
            else if (!last && findFirst(objects, "endobj\n", next) != kNotFound)
                fault = name + " and " + nextName + " overlap";
            else
                fault = name + " has no \"endobj\" line";
            return false;
        }
        entry.length = static_cast<int64_t>(end) + 7 - entry.offset;
    }
    return true;
}

// Where the startxref offset does not hold the xref keyword: say whether the
// table is elsewhere (offsets shifted) or the section is a stream.
std::string misplacedTableFault(std::string_view input, size_t keyword, std::string_view digits,
                                int64_t startxref) {
    std::string fault = "No xref keyword at the startxref offset " + std::string(digits);
    size_t table = findLast(input.substr(0, keyword), "\nxref");
    if (table != kNotFound && table + 5 < keyword &&
        (input[table + 5] == '\n' || input[table + 5] == '\r'))
        return fault + ": the table is at " + str(static_cast<int64_t>(table) + 1) +
               " (the file's byte offsets are off)";
    if (startxref >= 0 && static_cast<uint64_t>(startxref) < input.size()) {
        std::string_view at = input.substr(static_cast<size_t>(startxref), 4096);
        size_t end = findFirst(at, "endobj");
        if (findFirst(at.substr(0, end == kNotFound ? at.size() : end), "/XRef") != kNotFound)
            return fault +
                   ": it points at a cross-reference stream (only classic "
                   "cross-reference tables are supported)";
    }
    return fault;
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
        fault = misplacedTableFault(input, s, digits, *startxref);
        return false;
    }
    document.inputStartxref = *startxref;
    size_t e = findFirst(input, "\n", static_cast<size_t>(*startxref));
    std::string_view afterKeyword = input.substr(static_cast<size_t>(*startxref) + 4, 2);
    if (afterKeyword.substr(0, 1) == "\r" && afterKeyword != "\r\n") {
        fault = "The input ends its lines with CR (only line feeds are supported)";
        return false;
    }
    if (e == kNotFound) {
        fault = "No line end after the xref keyword";
        return false;
    }
    size_t t = findFirst(input, "trailer", e + 1);
    if (t == kNotFound) {
        fault = "No trailer after the cross-reference table";
        return false;
    }
    auto& byOffset = document.objectsByOffset;
    std::vector<int32_t> otherFree;
    if (!readTable(input.substr(e + 1, t - e - 1), *startxref, byOffset, otherFree, fault))
        return false;
    byOffset.sortByKey();
    if (!indexNumbers(byOffset, document.objectsByNumber, otherFree, fault) ||
        !measureObjects(input, *startxref, byOffset, fault))
        return false;
    trailerPosition = t;
    return true;
}

}  // namespace tint
