// Sampling colour functions for their CMYK conversion.
#include "general/function_sampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "general/deflated_stream.h"
#include "general/pdf_function.h"

namespace tint {

namespace {

constexpr double kTolerance = 1.0 / 255.0;

using Cmyk = std::array<double, 4>;

// Goes from a domain point to inks through RGB. When the colour function fails, `out` is left as
// it was.
bool cmykAt(const RgbAt& rgb, const CmykAt& cmyk, const double* point, Cmyk& out) {
    double value[3];
    if (!rgb(point, value)) return false;
    out = cmyk(value);
    return true;
}

// The worst single ink counts, not the sum: being off by 0.003 in all four inks gives 0.003, which
// is within the tolerance.
double difference(const Cmyk& a, const Cmyk& b) {
    double most = 0;
    for (size_t i = 0; i < 4; ++i) most = std::fmax(most, std::fabs(a[i] - b[i]));
    return most;
}

Cmyk mix(const Cmyk& a, const Cmyk& b, double t) {
    Cmyk out;
    for (size_t i = 0; i < 4; ++i) out[i] = a[i] + t * (b[i] - a[i]);
    return out;
}

// The `i`th of `n` evenly spaced points, both ends included: a domain of 0 to 1 with five samples
// gives 0, 0.25, 0.5, 0.75 and 1. A single sample sits at the low end, which avoids dividing by
// zero.
double at(const std::vector<double>& domain, size_t input, size_t i, size_t n) {
    double low = domain[2 * input], high = domain[2 * input + 1];
    return n <= 1 ? low : low + (high - low) * double(i) / double(n - 1);
}

// Each ink is clamped to 0..1 and written high byte first: 0.5 scales to 32767.5, rounds to 32768
// and becomes the bytes 80 00 in hex.
void append(std::string& data, const Cmyk& cmyk) {
    for (double value : cmyk) {
        double scaled = std::round((value < 0 ? 0 : value > 1 ? 1 : value) * 65535.0);
        auto word = static_cast<unsigned>(scaled);
        data.push_back(static_cast<char>(word >> 8));
        data.push_back(static_cast<char>(word & 0xFF));
    }
}

}  // namespace

// Each round converts a whole grid, measures how far interpolation strays from it and refines
// until that is small enough or the grid is at its finest. `out` is complete only when this
// returns true.
bool sampleCmyk(const RgbAt& rgb, const CmykAt& cmyk, const std::vector<double>& domain,
                std::vector<size_t> start, size_t finest, CmykSamples& out) {
    const size_t inputs = domain.size() / 2;
    if ((inputs != 1 && inputs != 2) || start.size() != inputs) return false;
    // Two samples are the least that make an interval to test. One input gets a second size of 1,
    // so the same loops and indexing serve both cases. `finest` must be at least 2 for the clamp
    // to be valid.
    size_t n[2] = {std::clamp<size_t>(start[0], 2, finest),
                   inputs == 2 ? std::clamp<size_t>(start[1], 2, finest) : 1};
    std::vector<Cmyk> grid;
    for (;;) {
        grid.assign(n[0] * n[1], Cmyk{});
        for (size_t j = 0; j < n[1]; ++j)
            for (size_t i = 0; i < n[0]; ++i) {
                double point[2] = {at(domain, 0, i, n[0]),
                                   inputs == 2 ? at(domain, 1, j, n[1]) : 0};
                if (!cmykAt(rgb, cmyk, point, grid[j * n[0] + i])) return false;
            }
        // The largest difference between interpolating and converting, at
        // the middle and quarters of each interval (or along each cell's
        // diagonal).
        double worst = 0;
        // Cells lie between rows, hence one fewer than the rows; a single input has one row and
        // still needs one pass.
        for (size_t j = 0; j < (inputs == 2 ? n[1] - 1 : 1); ++j)
            for (size_t i = 0; i + 1 < n[0]; ++i)
                for (double t : {0.25, 0.5, 0.75}) {
                    double point[2] = {at(domain, 0, i, n[0]) + t * (at(domain, 0, i + 1, n[0]) -
                                                                     at(domain, 0, i, n[0])),
                                       0};
                    Cmyk exact, between;
                    if (inputs == 1) {
                        between = mix(grid[i], grid[i + 1], t);
                    } else {
                        point[1] = at(domain, 1, j, n[1]) +
                                   t * (at(domain, 1, j + 1, n[1]) - at(domain, 1, j, n[1]));
                        const size_t row = j * n[0], next = (j + 1) * n[0];
                        // Bilinear: along the first input on both rows, then between the rows,
                        // with the same `t` each time because the test point is on the diagonal.
                        between = mix(mix(grid[row + i], grid[row + i + 1], t),
                                      mix(grid[next + i], grid[next + i + 1], t), t);
                    }
                    if (!cmykAt(rgb, cmyk, point, exact)) return false;
                    worst = std::fmax(worst, difference(exact, between));
                }
        // Kept even when the finest grid stops the refinement, so a successful result can carry an
        // error above the tolerance.
        out.largestError = worst;
        const bool finer = n[0] < finest || (inputs == 2 && n[1] < finest);
        if (worst < kTolerance || !finer) break;
        // Halving each interval keeps the samples taken.
        for (size_t i = 0; i < inputs; ++i) n[i] = std::min(2 * n[i] - 1, finest);
    }
    out.domain = domain;
    out.size.assign(n, n + inputs);
    out.data.clear();
    out.data.reserve(grid.size() * 8);
    for (const Cmyk& cmyk : grid) append(out.data, cmyk);
    return true;
}

bool sampleFunctionCmyk(const RgbAt& rgb, const CmykAt& cmyk, const PdfFunction& first,
                        CmykSamples& out) {
    const size_t inputs = first.inputs();
    std::vector<size_t> start = first.ownGrid();
    // A function without a grid of its own starts coarser per input when it has two, since the
    // samples multiply: 16 by 16 is already 256.
    if (start.empty()) start.assign(inputs, inputs == 1 ? 64 : 16);
    return sampleCmyk(rgb, cmyk, first.domain(), start,
                      inputs == 1 ? kMaxFunctionSamples1 : kMaxFunctionSamples2, out);
}

QPDFObjectHandle sampledFunction(QPDF& pdf, const CmykSamples& samples) {
    QPDFObjectHandle function = pdf.newStream();
    setDeflated(function, samples.data);
    QPDFObjectHandle dict = function.getDict();
    // The element type decides the PDF number: sizes and ranges are written as integers, domain
    // bounds as reals of up to six decimals.
    auto numbers = [](const auto& values) {
        QPDFObjectHandle array = QPDFObjectHandle::newArray();
        for (auto value : values)
            array.appendItem(std::is_integral_v<decltype(value)>
                                 ? QPDFObjectHandle::newInteger(static_cast<long long>(value))
                                 : QPDFObjectHandle::newReal(static_cast<double>(value), 6, true));
        return array;
    };
    dict.replaceKey("/FunctionType", QPDFObjectHandle::newInteger(0));
    dict.replaceKey("/Domain", numbers(samples.domain));
    // One 0..1 pair per ink. /Encode and /Decode are left to their defaults, which spread the
    // samples evenly over the domain and map 65535 to 1, just as at() and append() laid them out.
    dict.replaceKey("/Range", numbers(std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
    dict.replaceKey("/Size", numbers(samples.size));
    dict.replaceKey("/BitsPerSample", QPDFObjectHandle::newInteger(16));
    return function;
}

}  // namespace tint
