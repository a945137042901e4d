// Deflating new stream data through qpdf's Flate pipeline.
#include "general/deflated_stream.h"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

namespace tint {

// The deflater passes its output to `compressed`, and finish() flushes what it still holds, so the
// string is complete only after that call. The null decode parameters mean no predictor applies.
void setDeflated(QPDFObjectHandle stream, const std::string& data) {
    std::string compressed;
    Pl_String into("deflated", nullptr, compressed);
    Pl_Flate flate("deflated", &into, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    flate.finish();
    stream.replaceStreamData(compressed, QPDFObjectHandle::newName("/FlateDecode"),
                             QPDFObjectHandle::newNull());
}

}  // namespace tint
