// PDF functions (sampled, exponential, stitching, PostScript calculator)
// read once and evaluated at any point, for converting what a shading
// paints with them.
#pragma once

#include <memory>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

#include "general/ps_calculator.h"

namespace tint {

class PdfFunction {
  public:
    // Null with `error` set when `object` is not a function this reads.
    static std::unique_ptr<PdfFunction> read(QPDFObjectHandle object, std::string& error,
                                             int depth = 0);

    size_t inputs() const { return domain_.size() / 2; }
    size_t outputs() const { return outputs_; }
    const std::vector<double>& domain() const { return domain_; }
    // `in` has inputs() values, `out` room for outputs(); false when it fails.
    bool evaluate(const double* in, double* out) const;

    int type() const { return type_; }
    // A sampled function's grid, when its samples fall on the grid points
    // of its domain (no /Encode of its own); empty otherwise.
    std::vector<size_t> ownGrid() const { return ownGrid_ ? size_ : std::vector<size_t>{}; }
    // A stitching function's parts, the bounds between them and /Encode.
    const std::vector<std::unique_ptr<PdfFunction>>& parts() const { return parts_; }
    const std::vector<double>& bounds() const { return bounds_; }
    const std::vector<double>& encode() const { return encode_; }

  private:
    // The sample at grid index `index` (first input fastest), decoded.
    void sample(size_t index, double* out) const;
    bool readSampled(QPDFObjectHandle dict, QPDFObjectHandle stream, std::string& error);
    bool readExponential(QPDFObjectHandle dict, std::string& error);
    bool readStitching(QPDFObjectHandle dict, std::string& error, int depth);
    bool readCalculator(QPDFObjectHandle stream, std::string& error);
    bool evaluateSampled(const double* in, double* out) const;

    int type_ = -1;
    std::vector<double> domain_, range_;
    size_t outputs_ = 0;
    // Sampled.
    std::vector<size_t> size_;
    bool ownGrid_ = false;
    std::vector<double> encode_, decode_;
    std::vector<double> samples_;  // raw sample values, outputs per grid point
    double sampleMax_ = 1;
    // Exponential.
    std::vector<double> c0_, c1_;
    double exponent_ = 1;
    // Stitching.
    std::vector<std::unique_ptr<PdfFunction>> parts_;
    std::vector<double> bounds_;
    // Calculator.
    PsCalculator calculator_;
};

}  // namespace tint
