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

class PageWalk {
public:
    PageWalk(PdfDocument& document, std::string& fault) : document_(document), fault_(fault) {}

    bool run() {
        std::string_view region;
        int32_t root = document_.rootObject;
        if (!enter("Catalog", root, region)) return false;
        int32_t pages = 0;
        if (!reference(tokenizeDictionary(region), "/Pages", label("Catalog", root), pages) ||
            !enter("Page tree node", pages, region) ||
            !firstKid(tokenizeDictionary(region), label("Page tree node", pages)))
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

    bool reference(const RawDictionary& dictionary, std::string_view key, const std::string& name,
                   int32_t& number) {
        auto found = dictionary.find(key);
        if (found == dictionary.end()) return fail(name + " has no " + std::string(key));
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

    bool firstKid(const RawDictionary& node, const std::string& name) {
        auto kids = node.find("/Kids");
        if (kids == node.end()) return fail(name + " has no /Kids");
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
        if (type == page.end() || firstToken(type->second) != "/Page")
            return fail("The first entry of /Kids, object " + std::to_string(number) +
                        ", is not a leaf page");
        if (!laidOut(name, region)) return false;
        auto contents = page.find("/Contents");
        if (contents == page.end()) return fail(name + " has no /Contents");
        if (trimWhiteSpace(contents->second).substr(0, 1) == "[")
            return fail(name + ": /Contents is an array (one content stream expected)");
        if (!reference(page, "/Contents", name, document_.contentsObject)) return false;

        auto resources = page.find("/Resources");
        if (resources == page.end()) return fail(name + " has no /Resources");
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
        auto length = dictionary.find("/Length");
        if (length != dictionary.end()) {
            std::optional<int64_t> value = leadingInteger(length->second);
            if (!isDirectInteger(length->second) || !value || *value < 0)
                return fail(name + ": /Length is not a direct integer");
        }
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
                resourceName, ResourceRecord{*number, resourceName, std::string(region), opacity});
        }
        return true;
    }
};

}  // namespace

bool walkFirstPage(PdfDocument& document, std::string& fault) {
    return PageWalk(document, fault).run();
}
