// Parsing a PDF dictionary into keys and raw values, and writing it back in
// the program's one-entry-per-line layout.
#include "pdf/object_dictionary.h"

#include "pdf/text_scan.h"

namespace tint {

bool ObjectDictionary::parse(std::string_view& text) {
    entries.clear();
    if (text.empty()) return false;
    std::string_view region = dictionaryRegion(text, 0);
    hasStream = findLast(region, "stream\n") != kNotFound;
    for (const auto& [key, value] : tokenizeDictionary(region))
        entries.emplace(std::string(key.substr(1)), std::string(value));
    text = region;
    return true;
}

std::string ObjectDictionary::get(const std::string& key) const {
    auto found = entries.find(key);
    return found == entries.end() ? std::string() : found->second;
}

void ObjectDictionary::set(const std::string& key, const std::string& value) {
    entries.insert_or_assign(key, value);
}

std::string ObjectDictionary::serialize() const {
    std::string text = "<<";
    for (const auto& [key, value] : entries) {
        text += '/';
        text += key;
        text += ' ';
        text += value;
        // Nested dictionaries keep the line feed that ended their region.
        if (value.empty() || value.back() != '\n') text += '\n';
    }
    text += hasStream ? ">> stream\n" : ">>\n";
    return text;
}

}  // namespace tint
