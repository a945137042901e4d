// The signatures a document carries: rewriting the file breaks every one.
#pragma once

#include <string>
#include <vector>

class QPDF;

namespace tint {

// The names of the signature fields that hold a signature ("Signature1"; a
// field without a name is "unnamed"), in the order of the form's fields.
std::vector<std::string> signedFields(QPDF& pdf);

}  // namespace tint
