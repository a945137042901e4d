// An inline image's dictionary as an image XObject's: abbreviated keys,
// filter and colour space names written out, a colour space named in the
// resources looked up there.
#pragma once

#include <qpdf/QPDF.hh>
#include <string>
#include <string_view>

namespace tint {

class ResourceSet;

// `text` is what stands between BI and ID; null when it is not a dictionary.
QPDFObjectHandle inlineImageDictionary(std::string_view text, ResourceSet& resources);

// An image XObject of such a dictionary and the image's data as it is in
// the content (still encoded by its filters).
QPDFObjectHandle inlineImageStream(QPDF& pdf, QPDFObjectHandle dictionary, const std::string& data);

}  // namespace tint
