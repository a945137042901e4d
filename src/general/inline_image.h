// An inline image's dictionary as an image XObject's: abbreviated keys,
// filter and colour space names written out, a colour space named in the
// resources looked up there.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>
#include <string_view>

namespace tint {

class ResourceSet;

// `text` is what stands between BI and ID; null when it is not a dictionary.
QPDFObjectHandle inlineImageDictionary(std::string_view text, ResourceSet& resources);

}  // namespace tint
