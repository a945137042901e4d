// The walk from the catalog to the first page, its content object and its
// graphics states. Every object on the way must be present, in use, met once,
// and laid out so that the run can read it and write it back unharmed.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

#include "pdf/dictionary_layout.h"
#include "pdf/loader_steps.h"
#include "pdf/number_text.h"
#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"
#include "pdf/text_scan.h"
#include "text/tokenizer.h"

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

class PageWalk {
public:
    PageWalk(PdfDocument& document, std::string& fault) : document_(document), fault_(fault) {}

    bool run() {
        std::string_view region;
        int32_t root = document_.rootObject;
        if (!enter("Catalog", root, region)) return false;
        int32_t pages = 0;
        if (!reference(tokenizeDictionary(region), region, "/Pages", label("Catalog", root),
                       pages) ||
            !enter("Page tree node", pages, region) ||
            !firstKid(tokenizeDictionary(region), region, label("Page tree node", pages)))
            return false;
        return page() && content() && graphicsStates();
    }

private:
    PdfDocument& document_;
    std::string& fault_;
    std::set<int32_t> visited_;
    RawDictionary graphicsStateRefs_;
    std::map<int32_t, std::string_view> stateRegions_;

    bool fail(std::string fault) {
        fault_ = std::move(fault);
        return false;
    }

    // The dictionary region of a walked object, once it passed the checks
    // that every walked dictionary gets.
    bool enter(const std::string& what, int32_t number, std::string_view& region) {
        std::string name = label(what, number);
        auto found = document_.objectsByNumber.find(number);
        if (found == document_.objectsByNumber.end()) return fail(name + " is missing");
        if (found->second->offset == 0) return fail(name + " is a free entry");
        if (!visited_.insert(number).second) return fail(name + " is reached twice in the page walk");
        std::string_view text = document_.objectText(number);
        size_t body = findFirst(text, "obj");  // the header line was checked while indexing
        body = body == kNotFound ? text.size() : body + 3;
        while (body < text.size() && isWhiteSpace(text[body])) ++body;
        if (text.substr(body, 2) != "<<") return fail(name + " is not a dictionary");
        region = dictionaryRegion(text, body);
        std::string fault = keyLayoutFault(region);
        return fault.empty() || fail(name + ": " + fault);
    }

    bool laidOut(const std::string& name, std::string_view region, bool oneLineLength = false) {
        std::string fault = keyLayoutFault(region);
        if (fault.empty()) fault = lineLayoutFault(region, oneLineLength);
        return fault.empty() || fail(name + ": " + fault);
    }

    // A key the dictionary lacks: absent, or hidden behind another entry.
    bool missing(std::string_view region, std::string_view key, const std::string& name) {
        if (keyOnAnotherEntrysLine(region, key))
            return fail(name + ": " + std::string(key) +
                        " shares a line with another entry (one entry per line expected)");
        return fail(name + " has no " + std::string(key));
    }

    bool reference(const RawDictionary& dictionary, std::string_view region, std::string_view key,
                   const std::string& name, int32_t& number) {
        auto found = dictionary.find(key);
        if (found == dictionary.end()) return missing(region, key, name);
        std::optional<int32_t> target = referenceNumber(found->second);
        if (!target) return fail(name + ": " + std::string(key) + " is not a reference");
        number = *target;
        return true;
    }

    // An optional entry whose value must be an inline dictionary; empty when absent.
    bool inlineDictionary(const RawDictionary& dictionary, std::string_view key,
                          const std::string& owner, std::string_view& value) {
        value = {};
        auto found = dictionary.find(key);
        if (found == dictionary.end()) return true;
        std::string name = owner + " " + std::string(key);
        if (found->second.substr(0, 2) != "<<")
            return fail(name + " is not an inline dictionary");
        value = found->second;
        return laidOut(name, value);
    }

    bool firstKid(const RawDictionary& node, std::string_view region, const std::string& name) {
        auto kids = node.find("/Kids");
        if (kids == node.end()) return missing(region, "/Kids", name);
        if (kids->second.substr(0, 1) != "[") return fail(name + ": /Kids is not an inline array");
        std::string_view array = arrayRegion(kids->second, 0);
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
        std::string_view region;
        if (!enter("Page", number, region)) return false;
        RawDictionary page = tokenizeDictionary(region);
        auto type = page.find("/Type");
        if (type == page.end() && keyOnAnotherEntrysLine(region, "/Type"))
            return missing(region, "/Type", name);
        if (type == page.end() || firstToken(type->second) != "/Page")
            return fail("The first entry of /Kids, object " + std::to_string(number) +
                        ", is not a leaf page");
        if (!laidOut(name, region)) return false;
        auto contents = page.find("/Contents");
        if (contents == page.end()) return missing(region, "/Contents", name);
        if (trimWhiteSpace(contents->second).substr(0, 1) == "[")
            return fail(name + ": /Contents is an array (one content stream expected)");
        if (!reference(page, region, "/Contents", name, document_.contentsObject)) return false;

        auto resources = page.find("/Resources");
        if (resources == page.end()) return missing(region, "/Resources", name);
        std::string resourcesName = name + " /Resources";
        if (resources->second.substr(0, 2) != "<<")
            return fail(resourcesName + " is not an inline dictionary");
        if (!laidOut(resourcesName, resources->second)) return false;
        RawDictionary resourceEntries = tokenizeDictionary(resources->second);
        std::string_view states, colorSpaces;
        if (!inlineDictionary(resourceEntries, "/ExtGState", resourcesName, states) ||
            !inlineDictionary(resourceEntries, "/ColorSpace", resourcesName, colorSpaces))
            return false;
        graphicsStateRefs_ = tokenizeDictionary(states);
        for (const auto& entry : tokenizeDictionary(colorSpaces))
            document_.pageColorSpaceNames.emplace(entry.first.substr(1));
        return true;
    }

    bool content() {
        int32_t number = document_.contentsObject;
        std::string name = label("Content object", number);
        std::string_view region;
        if (!enter("Content object", number, region) || !laidOut(name, region, true)) return false;
        // Found by a byte search: a one-line dictionary hides its later keys.
        if (findFirst(region, "/Filter") != kNotFound)
            return fail(name + " has a /Filter (compressed content is not supported)");
        RawDictionary dictionary = tokenizeDictionary(region);
        // The run corrects /Length by what its edits add, so it must be right to begin with.
        auto length = dictionary.find("/Length");
        if (length == dictionary.end()) return missing(region, "/Length", name);
        std::optional<int64_t> value = leadingInteger(length->second);
        if (!isDirectInteger(length->second) || !value || *value < 0)
            return fail(name + ": /Length is not a direct integer");
        return streamData(*document_.objectsByNumber.at(number), name, region, *value);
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
        for (const auto& [key, value] : graphicsStateRefs_) {
            std::string resourceName(key.substr(1));
            std::string what = "Graphics state " + std::string(key);
            std::optional<int32_t> number = referenceNumber(value);
            if (!number) return fail("ExtGState entry " + std::string(key) + " is not a reference");
            std::string name = label(what, *number);
            std::string_view region;
            // Two names for one state are common and harmless: a state is a
            // leaf of the walk, so only its first visit is checked.
            if (auto seen = stateRegions_.find(*number); seen != stateRegions_.end()) {
                region = seen->second;
            } else {
                if (!enter(what, *number, region) || !laidOut(name, region)) return false;
                stateRegions_.emplace(*number, region);
            }
            ObjectDictionary state;
            std::string_view text = region;
            state.parse(text);
            float opacity = 0.0f;
            std::string ca = state.get("ca");
            if (!ca.empty()) {
                // Opacities outside 0..1 are clamped where they are used; only
                // values that have no float at all are refused.
                double parsed = std::strtod(ca.c_str(), nullptr);
                if (!std::isfinite(parsed) || std::fabs(parsed) > std::numeric_limits<float>::max())
                    return fail(name + ": /ca " + std::string(trimWhiteSpace(ca)) +
                                " is not a number");
                opacity = static_cast<float>(parsed);
            }
            document_.graphicsStates.emplace(
                resourceName, ResourceRecord{*number, resourceName, region, opacity});
        }
        return true;
    }
};

}  // namespace

bool walkFirstPage(PdfDocument& document, std::string& fault) {
    return PageWalk(document, fault).run();
}
