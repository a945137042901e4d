// New stream data, deflated once when it is set, so the writer copies it as
// it stands.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>
#include <string>

namespace tint {

// Puts `data` into `stream`, deflated.
void setDeflated(QPDFObjectHandle stream, const std::string& data);

}  // namespace tint
