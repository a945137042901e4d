// Merges the run's graphics states and colour spaces into the page's
// /Resources and records the rewritten page dictionary as an edit.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "pdf/dictionary_scan.h"
#include "pdf/pdf_document.h"

namespace tint {

namespace {

// The first value of the key (without "/") in a dictionary's text; empty
// when the key is absent.
std::string_view valueOf(std::string_view dictionary, std::string_view key) {
    if (dictionary.empty()) return {};
    for (const RawPair& pair : scanPairs(dictionaryRegion(dictionary, 0)).pairs)
        if (pair.key.size() == key.size() + 1 && pair.key.substr(1) == key) return pair.value;
    return {};
}

// Appends the dictionary `value` as ObjectDictionary would write it back
// after setting each addition (all of them when `replace`, else only those
// whose key has no value yet). `additions` are sorted by name without
// repeats: `name(i)` gives the i-th name (valid until the next call) and
// `write(i, out)` appends its value. Values are written straight into the
// page's new text, so a page with tens of thousands of resources holds each
// merged dictionary once.
template <typename Additions>
void mergeDictionary(std::string& out, std::string_view value, const Additions& additions,
                     bool replace) {
    std::vector<RawPair> entries;
    bool hasStream = false;
    if (!value.empty()) {
        ScannedDictionary dictionary = scanDictionary(value, 0);
        hasStream = findLast(dictionary.region, "stream\n") != kNotFound;
        // Every key the scan finds begins with its "/".
        entries = dictionary.byKey();
        for (RawPair& pair : entries) pair.key.remove_prefix(1);
    }
    out += "<<";
    // `writeValue` appends the value; nested dictionaries keep the line feed
    // that ended their region.
    auto put = [&out](std::string_view name, auto writeValue) {
        out += '/';
        out += name;
        out += ' ';
        size_t start = out.size();
        writeValue();
        if (out.size() == start || out.back() != '\n') out += '\n';
    };
    auto putEntry = [&](const RawPair& entry) { put(entry.key, [&] { out += entry.value; }); };
    auto putAddition = [&](std::string_view name, size_t i) {
        put(name, [&] { additions.write(i, out); });
    };
    auto entry = entries.begin();
    size_t added = 0;
    while (entry != entries.end() || added < additions.size()) {
        std::string_view name = added < additions.size() ? additions.name(added) : "";
        if (added == additions.size() || (entry != entries.end() && entry->key < name)) {
            putEntry(*entry);
            ++entry;
        } else if (entry == entries.end() || name < entry->key) {
            putAddition(name, added);
            ++added;
        } else {
            if (replace || entry->value.empty())
                putAddition(name, added);
            else
                putEntry(*entry);
            ++entry;
            ++added;
        }
    }
    out += hasStream ? ">> stream\n" : ">>\n";
}

void writeReference(std::string& out, int32_t number) {
    char reference[16];
    int length = std::snprintf(reference, sizeof reference, "%d 0 R", number);
    out.append(reference, static_cast<size_t>(length));
}

// The run's graphics states, in name order as their map keeps them.
struct StateAdditions {
    std::vector<const std::pair<const std::string, ResourceRecord>*> records;
    size_t size() const { return records.size(); }
    std::string_view name(size_t i) const { return records[i]->first; }
    void write(size_t i, std::string& out) const {
        writeReference(out, records[i]->second.objectNumber);
    }
};

// The run's colour spaces, sorted by their names ("CS" and a number).
class SpaceAdditions {
  public:
    explicit SpaceAdditions(const ColorSpaceTable& spaces) {
        records_.reserve(spaces.size());
        for (const ColorSpaceRecord& record : spaces)
            records_.emplace_back(orderOf(record.resourceName()), &record);
        std::sort(records_.begin(), records_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    size_t size() const { return records_.size(); }
    std::string_view name(size_t i) const {
        name_ = records_[i].second->resourceName();
        return name_;
    }
    void write(size_t i, std::string& out) const {
        writeReference(out, records_[i].second->objectNumber);
    }

  private:
    // A number whose order is that of the names: after the common "CS",
    // each character of the number ('-' or a digit) plus one in four bits,
    // from the top, so a shorter name sorts first.
    static uint64_t orderOf(std::string_view name) {
        std::string_view number = name.substr(2);
        uint64_t order = 0;
        for (size_t i = 0; i < number.size() && i < 16; ++i)
            order |= static_cast<uint64_t>((number[i] - '-' + 1) & 0xF) << (60 - 4 * i);
        return order;
    }
    std::vector<std::pair<uint64_t, const ColorSpaceRecord*>> records_;
    mutable std::string name_;
};

// A few named values, each written by a function.
struct WrittenAdditions {
    std::vector<std::pair<std::string_view, std::function<void(std::string&)>>> entries;
    size_t size() const { return entries.size(); }
    std::string_view name(size_t i) const { return entries[i].first; }
    void write(size_t i, std::string& out) const { entries[i].second(out); }
};

}  // namespace

bool PdfDocument::updatePageResources() {
    auto pageEntry = objectsByNumber.find(pageObject);
    if (pageEntry == objectsByNumber.end()) return true;
    std::string_view object = objectText(pageObject);
    if (object.empty()) return true;
    // The texts are views into the input: only the page's new text is made.
    std::string_view page = dictionaryRegion(object, 0);
    std::string_view resources = valueOf(page, "Resources");
    std::string_view pageStates = valueOf(resources, "ExtGState");
    std::string_view pageSpaces = valueOf(resources, "ColorSpace");

    StateAdditions states;
    for (const auto& record : graphicsStates) states.records.push_back(&record);
    SpaceAdditions spaces(colorSpaces);
    WrittenAdditions resourceEntries;
    // An empty /ColorSpace dictionary is not written.
    bool spacesEmpty =
        spaces.size() == 0 &&
        (pageSpaces.empty() || scanPairs(dictionaryRegion(pageSpaces, 0)).pairs.empty());
    if (!spacesEmpty)
        resourceEntries.entries.emplace_back("ColorSpace", [&](std::string& out) {
            mergeDictionary(out, pageSpaces, spaces, true);
        });
    resourceEntries.entries.emplace_back(
        "ExtGState", [&](std::string& out) { mergeDictionary(out, pageStates, states, false); });
    WrittenAdditions pageEntries;
    pageEntries.entries.emplace_back("Resources", [&](std::string& out) {
        mergeDictionary(out, resources, resourceEntries, true);
    });
    std::string pageText;
    // Room for the page as it is and for what is added, so that it is not
    // copied while it grows.
    pageText.reserve(page.size() + 64 + graphicsStates.size() * 32 + colorSpaces.size() * 32);
    mergeDictionary(pageText, page, pageEntries, true);

    ObjectEntry& entry = *pageEntry->second;
    entry.edits.insert(static_cast<uint64_t>(entry.offset + (page.data() - object.data())),
                       static_cast<uint64_t>(page.size()), pageText, 0);
    return true;
}

}  // namespace tint
