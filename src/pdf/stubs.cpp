// Placeholders until the PDF reader lands.
#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"
#include "pdf/text_scan.h"

// No body reads its arguments: loadDocument succeeds, while the lookups and scans come back empty,
// false or kNotFound. Several of these signatures are also defined in pdf_document.cpp and
// text_scan.cpp, so one program can link only one set.
std::string_view PdfDocument::objectText(int32_t) const { return {}; }
bool PdfDocument::loadDocument() { return true; }
bool ObjectDictionary::load(const PdfDocument&, int32_t) { return false; }
bool ObjectDictionary::parse(std::string_view&) { return false; }
std::string ObjectDictionary::get(const std::string&) const { return {}; }
void ObjectDictionary::set(const std::string&, const std::string&) {}
std::string ObjectDictionary::serialize() const { return {}; }
size_t findFirst(std::string_view, std::string_view, size_t) { return kNotFound; }
size_t findLast(std::string_view, std::string_view, size_t) { return kNotFound; }
std::string_view digitsAfter(std::string_view, size_t) { return {}; }
std::string_view dictionaryRegion(std::string_view, size_t) { return {}; }
std::string_view arrayRegion(std::string_view, size_t) { return {}; }
RawDictionary tokenizeDictionary(std::string_view) { return {}; }
// This 0 differs from the -1 by which text_scan.cpp reports a failed lookup.
int32_t trailerRoot(std::string_view, size_t) { return 0; }
