// Reading a content stream's decoded data into a buffer sized for it once:
// qpdf's own getStreamData grows its buffer by copying and copies it again.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>
#include <string>

// Appends the decoded data of `stream` to `into`; throws when qpdf cannot
// decode it, as getStreamData does.
void readStreamData(QPDFObjectHandle stream, std::string& into);
