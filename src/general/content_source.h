// Reading content streams into a buffer sized for them once: qpdf's own
// getStreamData grows its buffer by copying and copies it again.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/input_bytes.h"

namespace tint {

// Whether the stream's data is stored encoded: it has a /Filter.
bool isFiltered(QPDFObjectHandle stream);

// Appends the decoded data of `stream` to `into`; throws when qpdf cannot
// decode it, as getStreamData does.
void readStreamData(QPDFObjectHandle stream, InputBytes& into);

}  // namespace tint
