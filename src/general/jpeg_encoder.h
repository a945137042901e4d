// The JPEG-encoding end of a qpdf pipeline for converted CMYK rows: each row
// goes to libjpeg as it is complete and the compressed bytes go on as they
// come, so no copy of the image is held (qpdf's own encoder buffers it whole).
#pragma once

#include <memory>
#include <qpdf/Pipeline.hh>

namespace tint {

class JpegEncoder : public Pipeline {
  public:
    // Baseline JPEG of `width` x `height` CMYK pixels at `quality` (0 to 100),
    // with neither an Adobe marker (readers then take the channels as plain
    // CMYK) nor a JFIF header.
    JpegEncoder(Pipeline* next, unsigned width, unsigned height, int quality);
    ~JpegEncoder() override;
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Bytes beyond the last row are ignored; finish() before the last row throws.
    void write(unsigned char const* data, size_t length) override;
    void finish() override;

    struct State;

  private:
    std::unique_ptr<State> state_;
};

}  // namespace tint
