// The buffer is reserved from the stream's declared /Length (four times it
// for a compressed stream), bounded by the input file's size: a wrong length
// only costs the copies that reading without it costs.
#include "general/content_source.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <qpdf/QPDF.hh>
#include <stdexcept>

namespace tint {

namespace {

size_t sizeHint(QPDFObjectHandle& stream) {
    bool compressed = isFiltered(stream);
    QPDFObjectHandle length = stream.getDict().getKey("/Length");
    long long declared = 0;
    if (!length.isInteger() || !length.getValueAsInt(declared) || declared <= 0) return 0;
    QPDF* pdf = stream.getOwningQPDF();
    if (pdf == nullptr) return 0;
    std::error_code error;
    auto fileSize = std::filesystem::file_size(pdf->getFilename(), error);
    if (error) return 0;
    auto hint = static_cast<uintmax_t>(declared) * (compressed ? 4 : 1);
    return static_cast<size_t>(std::min<uintmax_t>(hint, fileSize * (compressed ? 16 : 1)));
}

// Appends what qpdf decodes to the buffer. qpdf turns an exception in a
// pipeline into a warning and a failed decoding, so running out of memory is
// remembered here and thrown again once qpdf returns.
class Collect : public Pipeline {
  public:
    explicit Collect(InputBytes& into) : Pipeline("content stream", nullptr), into_(into) {}
    void write(unsigned char const* data, size_t length) override {
        try {
            into_.append(reinterpret_cast<const char*>(data), length);
        } catch (const std::bad_alloc&) {
            outOfMemory_ = true;
            throw;
        }
    }
    void finish() override {}
    void throwIfOutOfMemory() const {
        if (outOfMemory_) throw std::bad_alloc();
    }

  private:
    InputBytes& into_;
    bool outOfMemory_ = false;
};

}  // namespace

bool isFiltered(QPDFObjectHandle stream) {
    return !stream.getDict().getKey("/Filter").isNull();
}

void readStreamData(QPDFObjectHandle stream, InputBytes& into) {
    into.reserve(into.size() + sizeHint(stream));
    Collect collect(into);
    bool filtered = false;
    // Every filter qpdf decodes: RunLengthDecode is one of its "specialized" ones.
    bool read = stream.pipeStreamData(&collect, &filtered, 0, qpdf_dl_all);
    collect.throwIfOutOfMemory();
    if (!read || !filtered)
        throw std::runtime_error("cannot decode the content stream, object " +
                                 stream.getObjGen().unparse(' '));
}

}  // namespace tint
