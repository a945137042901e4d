// A PDF dictionary as keys (without "/") mapped to the raw text of their
// values, and the place its text takes in an object, so it can be written back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tint {

class PdfDocument;

class ObjectDictionary {
  public:
    bool hasStream = false;
    int64_t dictOffset = 0;
    int64_t dictLength = 0;
    std::map<std::string, std::string> entries;

    // Parses the dictionary of an object of the document and records where it lies.
    bool load(const PdfDocument& document, int32_t number);
    // Parses the first dictionary in the text; narrows the view to its region.
    bool parse(std::string_view& text);
    std::string get(const std::string& key) const;
    void set(const std::string& key, const std::string& value);
    std::string serialize() const;
};

}  // namespace tint
