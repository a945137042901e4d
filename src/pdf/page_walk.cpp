// The walk from the catalog to the first page, its content object and its
// graphics states. Every object on the way must be present, in use, met once,
// and laid out so that the run can read it and write it back unharmed.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "pdf/dictionary_layout.h"
#include "pdf/dictionary_scan.h"
#include "pdf/loader_steps.h"
#include "pdf/number_text.h"
#include "pdf/pdf_document.h"
#include "pdf/text_scan.h"
#include "text/number_reading.h"
#include "text/tokenizer.h"

namespace tint {

namespace {

std::string label(const std::string& what, int32_t number) {
    return what + " (object " + std::to_string(number) + ")";
}

// The key's bytes stand in the region as a key of their own (not as the start
// of a longer name), though the scans did not find that key: another entry's
// value on the same line swallowed it.
bool keyOnAnotherEntrysLine(std::string_view region, std::string_view key) {
    for (size_t at = findFirst(region, key); at != kNotFound; at = findFirst(region, key, at + 1)) {
        size_t after = at + key.size();
        if (after >= region.size()) return true;
        char c = region[after];
        if (isWhiteSpace(c) || c == '/' || c == '[' || c == '<' || c == '(') return true;
    }
    return false;
}

// "stream" and its end of line after a dictionary region: where the data begins.
size_t streamDataStart(std::string_view input, size_t regionStart, size_t regionEnd) {
    std::string_view tail = trimWhiteSpace(input.substr(regionStart, regionEnd - regionStart));
    if (tail.size() >= 6 && tail.substr(tail.size() - 6) == "stream") return regionEnd;
    size_t at = regionEnd;
    while (at < input.size() && isWhiteSpace(input[at])) ++at;
    if (input.substr(at, 6) != "stream") return kNotFound;
    at += 6;
    if (input.substr(at, 2) == "\r\n") return at + 2;
    if (input.substr(at, 1) == "\n") return at + 1;
    return kNotFound;
}

// The bytes from the data's start to the next "endstream", for the message.
size_t dataUpToEndstream(std::string_view object, size_t dataStart) {
    size_t end = findFirst(object, "endstream", dataStart);
    return end == kNotFound ? kNotFound : end - dataStart;
}

// Whether `text` holds a reference "N 0 R" to the object whose number is `digits`.
bool namesObject(std::string_view text, std::string_view digits) {
    for (size_t at = text.find(digits); at != std::string_view::npos;
         at = text.find(digits, at + 1)) {
        if (at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9') continue;
        size_t next = at + digits.size();
        size_t blanks = next;
        while (blanks < text.size() && isWhiteSpace(text[blanks])) ++blanks;
        if (blanks == next || text.substr(blanks, 1) != "0") continue;
        size_t after = blanks + 1;
        size_t more = after;
        while (more < text.size() && isWhiteSpace(text[more])) ++more;
        bool ends = more + 1 == text.size() || isWhiteSpace(text[more + 1]) ||
                    std::string_view("()<>[]{}/%").find(text[more + 1]) != std::string_view::npos;
        if (more > after && text.substr(more, 1) == "R" && ends) return true;
    }
    return false;
}

class PageWalk {
  public:
    PageWalk(PdfDocument& document, std::string& fault) : document_(document), fault_(fault) {}

    bool run() {
        ScannedDictionary catalog, node;
        int32_t root = document_.rootObject;
        if (!enter("Catalog", root, catalog)) return false;
        int32_t pages = 0;
        if (!reference(catalog, "/Pages", label("Catalog", root), pages) ||
            !enter("Page tree node", pages, node) ||
            !firstKid(node, label("Page tree node", pages)))
            return false;
        return page() && content() && contentShownOnlyHere() && graphicsStates();
    }

  private:
    PdfDocument& document_;
    std::string& fault_;
    std::set<int32_t> visited_;
    std::vector<RawPair> graphicsStateRefs_;
    // A state named twice is scanned once: its region and its /ca value.
    struct StateFacts {
        std::string_view region;
        std::string_view ca;
    };
    std::map<int32_t, StateFacts> states_;

    bool fail(std::string fault) {
        fault_ = std::move(fault);
        return false;
    }

    // The dictionary of a walked object, once it passed the checks that every
    // walked dictionary gets.
    bool enter(const std::string& what, int32_t number, ScannedDictionary& dictionary) {
        std::string name = label(what, number);
        auto found = document_.objectsByNumber.find(number);
        if (found == document_.objectsByNumber.end()) return fail(name + " is missing");
        if (found->second->offset == 0) return fail(name + " is a free entry");
        if (!visited_.insert(number).second)
            return fail(name + " is reached twice in the page walk");
        std::string_view text = document_.objectText(number);
        size_t body = findFirst(text, "obj");  // the header line was checked while indexing
        body = body == kNotFound ? text.size() : body + 3;
        while (body < text.size() && isWhiteSpace(text[body])) ++body;
        if (text.substr(body, 2) != "<<") return fail(name + " is not a dictionary");
        dictionary = scanDictionary(text, body);
        std::string fault = keyLayoutFault(dictionary);
        return fault.empty() || fail(name + ": " + fault);
    }

    bool laidOut(const std::string& name, const ScannedDictionary& dictionary,
                 bool oneLineLength = false) {
        std::string fault = keyLayoutFault(dictionary);
        if (fault.empty()) fault = lineLayoutFault(dictionary, oneLineLength);
        return fault.empty() || fail(name + ": " + fault);
    }

    // A key the dictionary lacks: absent, or hidden behind another entry.
    bool missing(std::string_view region, std::string_view key, const std::string& name) {
        if (keyOnAnotherEntrysLine(region, key))
            return fail(name + ": " + std::string(key) +
                        " shares a line with another entry (one entry per line expected)");
        return fail(name + " has no " + std::string(key));
    }

    bool reference(const ScannedDictionary& dictionary, std::string_view key,
                   const std::string& name, int32_t& number) {
        const RawPair* found = dictionary.find(key);
        if (!found) return missing(dictionary.region, key, name);
        std::optional<int32_t> target = referenceNumber(found->value);
        if (!target) return fail(name + ": " + std::string(key) + " is not a reference");
        number = *target;
        return true;
    }

    // An optional entry whose value must be an inline dictionary; empty when absent.
    bool inlineDictionary(const ScannedDictionary& dictionary, std::string_view key,
                          const std::string& owner, ScannedDictionary& value) {
        value = {};
        const RawPair* found = dictionary.find(key);
        if (!found) return true;
        std::string name = owner + " " + std::string(key);
        if (found->value.substr(0, 2) != "<<") return fail(name + " is not an inline dictionary");
        value = scanDictionary(*found);
        return laidOut(name, value);
    }

    bool firstKid(const ScannedDictionary& node, const std::string& name) {
        const RawPair* kids = node.find("/Kids");
        if (!kids) return missing(node.region, "/Kids", name);
        if (kids->value.substr(0, 1) != "[") return fail(name + ": /Kids is not an inline array");
        // The pair scan took the value as the array's region already.
        std::string_view array = kids->value;
        if (array.size() < 2 || array.back() != ']') return fail(name + ": /Kids is not closed");
        std::string_view inner = array.substr(1, array.size() - 2);
        if (trimWhiteSpace(inner).empty()) return fail(name + ": /Kids is empty");
        std::optional<int32_t> kid = referenceNumber(inner);
        if (!kid) return fail(name + ": the first entry of /Kids is not a reference");
        document_.pageObject = *kid;
        return true;
    }

    bool page() {
        int32_t number = document_.pageObject;
        std::string name = label("Page", number);
        ScannedDictionary page;
        if (!enter("Page", number, page)) return false;
        const RawPair* type = page.find("/Type");
        if (!type && keyOnAnotherEntrysLine(page.region, "/Type"))
            return missing(page.region, "/Type", name);
        if (!type || firstToken(type->value) != "/Page")
            return fail("The first entry of /Kids, object " + std::to_string(number) +
                        ", is not a leaf page");
        if (!laidOut(name, page)) return false;
        const RawPair* contents = page.find("/Contents");
        if (!contents) return missing(page.region, "/Contents", name);
        // Readers show the last of two; the edits would go to the first.
        size_t named = std::count_if(page.scan.pairs.begin(), page.scan.pairs.end(),
                                     [](const RawPair& pair) { return pair.key == "/Contents"; });
        if (named > 1) return fail(name + " has /Contents twice (readers show the last)");
        if (trimWhiteSpace(contents->value).substr(0, 1) == "[")
            return fail(name + ": /Contents is an array (one content stream expected)");
        if (!reference(page, "/Contents", name, document_.contentsObject)) return false;

        const RawPair* resources = page.find("/Resources");
        if (!resources) return missing(page.region, "/Resources", name);
        std::string resourcesName = name + " /Resources";
        if (resources->value.substr(0, 2) != "<<")
            return fail(resourcesName + " is not an inline dictionary");
        ScannedDictionary resourceEntries = scanDictionary(*resources);
        if (!laidOut(resourcesName, resourceEntries)) return false;
        ScannedDictionary states, colorSpaces;
        if (!inlineDictionary(resourceEntries, "/ExtGState", resourcesName, states) ||
            !inlineDictionary(resourceEntries, "/ColorSpace", resourcesName, colorSpaces))
            return false;
        graphicsStateRefs_ = states.byKey();
        for (const RawPair& entry : colorSpaces.byKey())
            document_.pageColorSpaceNames.emplace(entry.key.substr(1));
        return true;
    }

    bool content() {
        int32_t number = document_.contentsObject;
        std::string name = label("Content object", number);
        ScannedDictionary dictionary;
        if (!enter("Content object", number, dictionary) || !laidOut(name, dictionary, true))
            return false;
        std::string_view region = dictionary.region;
        // Found by a byte search: a one-line dictionary hides its later keys.
        if (findFirst(region, "/Filter") != kNotFound)
            return fail(name + " has a /Filter (compressed content is not supported)");
        // The run corrects /Length by what its edits add, so it must be right to begin with.
        const RawPair* length = dictionary.find("/Length");
        if (!length) return missing(region, "/Length", name);
        std::optional<int64_t> value = leadingInteger(length->value);
        if (!isDirectInteger(length->value) || !value || *value < 0)
            return fail(name + ": /Length is not a direct integer");
        return streamData(*document_.objectsByNumber.at(number), name, region, *value);
    }

    // The stream is edited in place, so any other object that names it (the
    // /Contents of another page) would show the new content without the
    // colour spaces it names. Stream data is not searched.
    bool contentShownOnlyHere() {
        int32_t content = document_.contentsObject;
        std::string digits = std::to_string(content);
        for (const auto& [number, entry] : document_.objectsByNumber) {
            if (entry == nullptr || number == content || number == document_.pageObject) continue;
            std::string_view text = document_.objectText(number);
            size_t stream = findFirst(text, "stream");
            if (stream != kNotFound) text = text.substr(0, stream);
            if (namesObject(text, digits))
                return fail(label("Content object", content) + " is also named by object " +
                            std::to_string(number) +
                            " (the line engine cannot give the first page a stream of its own)");
        }
        return true;
    }

    // The data ends where /Length says, at an end of line and "endstream"; the
    // object ends at the first "endobj" line after that, so such a line inside
    // the data does not cut the object short.
    bool streamData(ObjectEntry& entry, const std::string& name, std::string_view region,
                    int64_t length) {
        std::string_view input = document_.input;
        auto key = static_cast<uint64_t>(entry.offset);
        auto next = document_.objectsByOffset.upper_bound(key);
        uint64_t bound = static_cast<uint64_t>(document_.inputStartxref);
        if (next != document_.objectsByOffset.end() && next->first < bound) bound = next->first;
        std::string_view object = input.substr(0, static_cast<size_t>(bound));
        size_t regionStart = static_cast<size_t>(region.data() - input.data());
        size_t dataStart = streamDataStart(object, regionStart, regionStart + region.size());
        if (dataStart == kNotFound) return fail(name + " is not a stream");
        size_t after = kNotFound;
        if (static_cast<uint64_t>(length) <= object.size() - dataStart) {
            after = dataStart + static_cast<size_t>(length);
            if (object.substr(after, 2) == "\r\n")
                after += 2;
            else if (object.substr(after, 1) == "\n" || object.substr(after, 1) == "\r")
                after += 1;
            if (object.substr(after, 9) != "endstream") after = kNotFound;
        }
        if (after == kNotFound) {
            size_t actual = dataUpToEndstream(object, dataStart);
            return fail(
                name + ": /Length " + std::to_string(length) + " does not match the stream data" +
                (actual == kNotFound ? std::string(" (no endstream)")
                                     : " (" + std::to_string(actual) + " bytes up to endstream)"));
        }
        size_t end = findFirst(object, "endobj\n", after + 9);
        if (end == kNotFound) return fail(name + " has no \"endobj\" line after its stream");
        entry.length = static_cast<int64_t>(end) + 7 - entry.offset;
        return true;
    }

    bool graphicsStates() {
        for (const RawPair& pair : graphicsStateRefs_) {
            std::string_view key = pair.key;
            std::string resourceName(key.substr(1));
            std::string what = "Graphics state " + std::string(key);
            std::optional<int32_t> number = referenceNumber(pair.value);
            if (!number) return fail("ExtGState entry " + std::string(key) + " is not a reference");
            std::string name = label(what, *number);
            // Two names for one state are common and harmless: a state is a
            // leaf of the walk, so only its first visit is checked.
            auto seen = states_.find(*number);
            if (seen == states_.end()) {
                ScannedDictionary state;
                if (!enter(what, *number, state) || !laidOut(name, state)) return false;
                const RawPair* ca = state.find("/ca");
                seen =
                    states_.emplace(*number, StateFacts{state.region, ca ? ca->value : ""}).first;
            }
            const StateFacts& state = seen->second;
            float opacity = 0.0f;
            std::string_view ca = state.ca;
            if (!ca.empty()) {
                // Opacities outside 0..1 are clamped where they are used; only
                // values that have no float at all are refused.
                double parsed = readDouble(ca);
                if (!std::isfinite(parsed) || std::fabs(parsed) > std::numeric_limits<float>::max())
                    return fail(name + ": /ca " + std::string(trimWhiteSpace(ca)) +
                                " is not a number");
                opacity = static_cast<float>(parsed);
            }
            document_.graphicsStates.emplace(
                resourceName, ResourceRecord{*number, resourceName, state.region, opacity});
        }
        return true;
    }
};

}  // namespace

bool walkFirstPage(PdfDocument& document, std::string& fault) {
    return PageWalk(document, fault).run();
}

}  // namespace tint
