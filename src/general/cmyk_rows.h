// Image samples in an RGB space, row by row, to 8-bit CMYK rows: 1 to 16
// bits per component unpacked, /Decode applied, each row converted by the
// colour policy in one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <qpdf/Pipeline.hh>
#include <vector>

#include "policy/cmyk_conversion.h"

namespace tint {

class CmykRows : public Pipeline {
  public:
    // `decode` holds the six /Decode numbers (0 1 0 1 0 1 when there are none);
    // rows convert through `conversion` from `source`.
    CmykRows(Pipeline* next, size_t width, size_t height, int bits, const double decode[6],
             CmykConversion& conversion, ColorSource source);
    void write(unsigned char const* data, size_t length) override;
    // qpdf finishes the pipelines it decodes through, whether or not every
    // row came: nothing is passed on then. end() finishes what follows, once.
    void finish() override;
    void end();
    // Whether every row arrived; bytes after the last row are ignored, as readers do.
    bool complete() const { return rowsDone_ == height_; }

  private:
    void convertRow(const unsigned char* row);

    CmykConversion& conversion_;
    ColorSource source_;
    size_t width_, height_;
    int bits_;
    size_t rowBytes_;
    size_t rowsDone_ = 0;
    double decode_[6];
    std::vector<float> levels_[3];  // a component's fraction by sample value (up to 8 bits)
    std::vector<unsigned char> pending_;
    std::vector<float> rgb_;
    std::vector<uint8_t> cmyk_;
};

}  // namespace tint
