// Merges the run's graphics states and colour spaces into the page's
// /Resources and records the rewritten page dictionary as an edit.
#include <algorithm>
#include <cstdio>

#include "pdf/dictionary_scan.h"
#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"

namespace {

// An entry set in a dictionary: its key (without "/") and its value.
struct Addition {
    std::string_view name;
    std::string_view value;
};

// The first value of the key (without "/") in a dictionary's text; empty
// when the key is absent.
std::string_view valueOf(std::string_view dictionary, std::string_view key) {
    if (dictionary.empty()) return {};
    for (const RawPair& pair : scanPairs(dictionaryRegion(dictionary, 0)).pairs)
        if (pair.key.size() == key.size() + 1 && pair.key.substr(1) == key) return pair.value;
    return {};
}

// The dictionary `value` as ObjectDictionary would write it back after
// setting each addition (all of them when `replace`, else only those whose
// key has no value yet), written as it is merged: a page with tens of
// thousands of resources would otherwise hold each entry as two strings in a
// map. `additions` are sorted by name, without repeats.
std::string mergeDictionary(std::string_view value, const std::vector<Addition>& additions,
                            bool replace) {
    std::vector<RawPair> entries;
    bool hasStream = false;
    if (!value.empty()) {
        std::string_view region = dictionaryRegion(value, 0);
        hasStream = findLast(region, "stream\n") != kNotFound;
        entries = scanPairs(region).pairs;
        for (RawPair& pair : entries) pair.key.remove_prefix(std::min<size_t>(1, pair.key.size()));
        // A repeated key keeps its first value.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const RawPair& a, const RawPair& b) { return a.key < b.key; });
        entries.erase(
            std::unique(entries.begin(), entries.end(),
                        [](const RawPair& a, const RawPair& b) { return a.key == b.key; }),
            entries.end());
    }
    std::string text = "<<";
    auto put = [&text](std::string_view key, std::string_view entryValue) {
        text += '/';
        text += key;
        text += ' ';
        text += entryValue;
        // Nested dictionaries keep the line feed that ended their region.
        if (entryValue.empty() || entryValue.back() != '\n') text += '\n';
    };
    auto entry = entries.begin();
    auto added = additions.begin();
    while (entry != entries.end() || added != additions.end()) {
        if (added == additions.end() || (entry != entries.end() && entry->key < added->name)) {
            put(entry->key, entry->value);
            ++entry;
        } else if (entry == entries.end() || added->name < entry->key) {
            put(added->name, added->value);
            ++added;
        } else {
            bool set = replace || entry->value.empty();
            put(entry->key, set ? added->value : entry->value);
            ++entry;
            ++added;
        }
    }
    text += hasStream ? ">> stream\n" : ">>\n";
    return text;
}

// References to resources, sorted by name. `resource` gives a record's name
// and object number; `texts` holds the names and reference texts.
template <typename Records, typename Resource>
std::vector<Addition> references(const Records& records, Resource resource, std::string& texts) {
    size_t bound = 0;
    for (const auto& record : records) bound += resource(record).first.size() + 16;
    texts.reserve(bound);  // never reallocated below, so the views stay valid
    std::vector<Addition> additions;
    additions.reserve(records.size());
    for (const auto& record : records) {
        auto [name, number] = resource(record);
        char reference[16];
        int length = std::snprintf(reference, sizeof reference, "%d 0 R", number);
        size_t start = texts.size();
        texts += name;
        texts.append(reference, static_cast<size_t>(length));
        std::string_view kept = std::string_view(texts).substr(start);
        additions.push_back(Addition{kept.substr(0, name.size()), kept.substr(name.size())});
    }
    std::sort(additions.begin(), additions.end(),
              [](const Addition& a, const Addition& b) { return a.name < b.name; });
    return additions;
}

}  // namespace

bool PdfDocument::updatePageResources() {
    auto pageEntry = objectsByNumber.find(pageObject);
    if (pageEntry == objectsByNumber.end()) return true;
    std::string_view object = objectText(pageObject);
    if (object.empty()) return true;
    // The texts are views into the input: only the merged dictionaries are new.
    std::string_view page = dictionaryRegion(object, 0);
    std::string_view resources = valueOf(page, "Resources");

    std::string texts;
    auto state = [](const auto& record) {
        return std::pair<std::string_view, int32_t>(record.first, record.second.objectNumber);
    };
    std::string states = mergeDictionary(valueOf(resources, "ExtGState"),
                                         references(graphicsStates, state, texts), false);
    texts = {};
    auto space = [](const ColorSpaceRecord& record) {
        return std::pair<std::string, int32_t>(record.resourceName(), record.objectNumber);
    };
    std::string spaces = mergeDictionary(valueOf(resources, "ColorSpace"),
                                         references(colorSpaces, space, texts), true);
    texts = {};
    std::vector<Addition> resourceEntries;
    bool noSpaces = spaces == "<<>>\n" || spaces == "<<>> stream\n";
    if (!noSpaces) resourceEntries.push_back(Addition{"ColorSpace", spaces});
    resourceEntries.push_back(Addition{"ExtGState", states});
    std::string resourceText = mergeDictionary(resources, resourceEntries, true);
    states = {};
    spaces = {};
    std::string pageText = mergeDictionary(page, {Addition{"Resources", resourceText}}, true);
    resourceText = {};

    ObjectEntry& entry = *pageEntry->second;
    entry.edits.insert(static_cast<uint64_t>(entry.offset + (page.data() - object.data())),
                       static_cast<uint64_t>(page.size()), pageText, 0);
    return true;
}
