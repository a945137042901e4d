// A colour function's CMYK conversion as a sampled function (type 0, four
// outputs, 16 bits) on a grid made finer until linear interpolation between
// the converted samples stays within 1/255 of converting at each point.
#pragma once

#include <array>
#include <functional>
#include <qpdf/QPDF.hh>
#include <string>
#include <vector>

namespace tint {

struct CmykSamples {
    std::vector<double> domain;  // two numbers per input
    std::vector<size_t> size;    // samples per input
    std::string data;            // 16-bit big-endian, four per sample, first input fastest
    double largestError = 0;     // between samples, in fractions of ink
};

// `rgb` gives the colour at a point of `domain` (one or two inputs); false
// when the function fails there. The grid starts at `start` samples per
// input (a sampled function's own grid, so that one exact enough converts
// sample by sample) and is refined up to `finest`.
// `cmyk` converts one such colour.
using RgbAt = std::function<bool(const double* point, double* rgb)>;
using CmykAt = std::function<std::array<double, 4>(const double* rgb)>;
bool sampleCmyk(const RgbAt& rgb, const CmykAt& cmyk, const std::vector<double>& domain,
                std::vector<size_t> start, size_t finest, CmykSamples& out);

// The finest grid a converted function gets, per input.
constexpr size_t kMaxFunctionSamples1 = 16384;
constexpr size_t kMaxFunctionSamples2 = 256;

class PdfFunction;

// sampleCmyk over `first`'s domain: a sampled function on its own grid
// starts there (converted sample by sample when that is close enough),
// any other on a coarse grid; refined up to the finest for its inputs.
bool sampleFunctionCmyk(const RgbAt& rgb, const CmykAt& cmyk, const PdfFunction& first,
                        CmykSamples& out);

QPDFObjectHandle sampledFunction(QPDF& pdf, const CmykSamples& samples);

}  // namespace tint
