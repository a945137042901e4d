// Reading and evaluating PDF functions.
#include "general/pdf_function.h"

#include <algorithm>
#include <cmath>

namespace tint {

namespace {

// Stitching functions are read recursively, so this also ends a function that contains itself.
constexpr int kMaxDepth = 8;
// Sizes the fixed arrays in evaluate() and evaluateSampled(), and bounds the corners visited per
// sampled evaluation to 2^4 = 16.
constexpr size_t kMaxInputs = 4;
// Sizes the `corner` array in evaluateSampled(); read() refuses a function with more outputs.
constexpr size_t kMaxOutputs = 32;
// Counts single values, outputs included. Each is stored as a double, so the limit is 128 MiB for
// one function.
constexpr size_t kMaxSamples = size_t(1) << 24;

// Infinite and NaN entries are refused here, so the arrays accepted by the readers hold finite
// numbers. On failure `out` may hold the items before the bad one.
bool numbers(QPDFObjectHandle array, std::vector<double>& out) {
    out.clear();
    if (!array.isArray()) return false;
    for (QPDFObjectHandle item : array.aitems()) {
        if (!item.isNumber()) return false;
        double value = item.getNumericValue();
        if (!std::isfinite(value)) return false;
        out.push_back(value);
    }
    return true;
}

// An interval of zero width gives y0 instead of dividing by zero. Outside the interval the line is
// extended, so callers clip where that matters.
double interpolate(double x, double x0, double x1, double y0, double y1) {
    return x1 == x0 ? y0 : y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

double clip(double x, double low, double high) {
    return x < low ? low : x > high ? high : x;
}

}  // namespace

// Returns null with a reason in `error`, or a function whose array sizes have been checked, which
// evaluate() then indexes without further tests. /Domain and /Range are read before the type,
// because the readers for the types depend on them.
std::unique_ptr<PdfFunction> PdfFunction::read(QPDFObjectHandle object, std::string& error,
                                               int depth) {
    if (depth > kMaxDepth) {
        error = "its functions nest too deep";
        return nullptr;
    }
    QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
    if (!dict.isDictionary()) {
        error = "a function is not a dictionary or stream";
        return nullptr;
    }
    auto function = std::make_unique<PdfFunction>();
    QPDFObjectHandle type = dict.getKey("/FunctionType");
    // A low and a high bound per input: [0 1 0 1] is two inputs. The upper limit protects the
    // fixed arrays used in evaluation.
    if (!numbers(dict.getKey("/Domain"), function->domain_) || function->domain_.empty() ||
        function->domain_.size() % 2 != 0 || function->inputs() > kMaxInputs) {
        error = "a function has no valid /Domain";
        return nullptr;
    }
    if (dict.hasKey("/Range") &&
        (!numbers(dict.getKey("/Range"), function->range_) || function->range_.size() % 2 != 0)) {
        error = "a function has no valid /Range";
        return nullptr;
    }
    function->type_ = type.isInteger() ? static_cast<int>(type.getIntValue()) : -1;
    bool ok = false;
    switch (function->type_) {
        case 0:
            ok = object.isStream() && function->readSampled(dict, object, error);
            break;
        case 2:
            ok = function->readExponential(dict, error);
            break;
        case 3:
            ok = function->readStitching(dict, error, depth);
            break;
        case 4:
            ok = object.isStream() && function->readCalculator(object, error);
            break;
        default:
            break;
    }
    // A reader's own reason is kept. The general one covers an unknown type, and a sampled or
    // calculator function that is a dictionary without a stream.
    if (!ok) {
        if (error.empty()) error = "a function is of no type this reads";
        return nullptr;
    }
    // Checked only now because each reader sets outputs_ in its own way. An exponential function
    // with empty /C0 and /C1, for example, gets this far with none.
    if (function->outputs_ == 0 || function->outputs_ > kMaxOutputs) {
        error = "a function has no valid number of outputs";
        return nullptr;
    }
    return function;
}

// Everything is checked and defaulted before the data is decoded, then each sample is unpacked to
// a double once, so evaluation does no bit reading.
bool PdfFunction::readSampled(QPDFObjectHandle dict, QPDFObjectHandle stream, std::string& error) {
    std::vector<double> size;
    QPDFObjectHandle bits = dict.getKey("/BitsPerSample");
    if (range_.empty() || !numbers(dict.getKey("/Size"), size) || size.size() != inputs() ||
        !bits.isInteger()) {
        error = "a sampled function has no valid /Range, /Size or /BitsPerSample";
        return false;
    }
    int bitsPerSample = static_cast<int>(bits.getIntValue());
    if (bitsPerSample != 1 && bitsPerSample != 2 && bitsPerSample != 4 && bitsPerSample != 8 &&
        bitsPerSample != 12 && bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32) {
        error = "a sampled function has no valid /BitsPerSample";
        return false;
    }
    outputs_ = range_.size() / 2;
    size_t total = outputs_;
    for (double s : size) {
        // Written as a negated comparison so that anything not at least 1 fails; fractions are
        // refused by the floor test.
        if (!(s >= 1) || s > double(kMaxSamples) || s != std::floor(s)) {
            error = "a sampled function has no valid /Size";
            return false;
        }
        size_.push_back(static_cast<size_t>(s));
        total *= size_.back();
        // Tested after every factor, so the product is stopped soon after it passes the limit
        // rather than growing over all inputs.
        if (total > kMaxSamples) {
            error = "a sampled function has too many samples";
            return false;
        }
    }
    if (!dict.hasKey("/Encode")) {
        ownGrid_ = true;
        // By default each input spans its whole grid: a size of 5 encodes to 0 through 4.
        for (size_t s : size_) encode_.insert(encode_.end(), {0.0, double(s - 1)});
    } else if (!numbers(dict.getKey("/Encode"), encode_) || encode_.size() != 2 * inputs()) {
        error = "a sampled function has no valid /Encode";
        return false;
    }
    if (!dict.hasKey("/Decode")) {
        decode_ = range_;
    } else if (!numbers(dict.getKey("/Decode"), decode_) || decode_.size() != range_.size()) {
        error = "a sampled function has no valid /Decode";
        return false;
    }
    std::shared_ptr<Buffer> data;
    try {
        data = stream.getStreamData(qpdf_dl_all);
    } catch (const std::exception& e) {
        error = std::string("a sampled function's data cannot be read: ") + e.what();
        return false;
    }
    const unsigned char* bytes = data->getBuffer();
    size_t available = data->getSize() * 8;
    samples_.resize(total);
    // The largest raw value, which sample() maps to the upper /Decode bound: 255 for 8 bits. Even
    // the 32-bit maximum is exact in a double.
    sampleMax_ = std::ldexp(1.0, bitsPerSample) - 1;
    for (size_t i = 0; i < total; ++i) {
        // Samples are packed without padding, high bit first. With 12 bits, sample 1 starts at bit
        // 12: the low half of byte 1, then all of byte 2.
        size_t bit = i * static_cast<size_t>(bitsPerSample);
        if (bit + static_cast<size_t>(bitsPerSample) > available) {
            error = "a sampled function's data is shorter than its samples";
            return false;
        }
        uint64_t value = 0;
        for (int b = 0; b < bitsPerSample; ++b, ++bit)
            value = (value << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
        samples_[i] = double(value);
    }
    return true;
}

bool PdfFunction::readExponential(QPDFObjectHandle dict, std::string& error) {
    QPDFObjectHandle n = dict.getKey("/N");
    if (inputs() != 1 || !n.isNumber()) {
        error = "an exponential function has no valid /N";
        return false;
    }
    exponent_ = n.getNumericValue();
    // The defaults are one output from 0 to 1. If only one of /C0 and /C1 is given, it must
    // therefore have a single entry to agree with the other.
    c0_ = {0.0};
    c1_ = {1.0};
    if ((dict.hasKey("/C0") && !numbers(dict.getKey("/C0"), c0_)) ||
        (dict.hasKey("/C1") && !numbers(dict.getKey("/C1"), c1_)) || c0_.size() != c1_.size()) {
        error = "an exponential function has no valid /C0 and /C1";
        return false;
    }
    outputs_ = c0_.size();
    return true;
}

bool PdfFunction::readStitching(QPDFObjectHandle dict, std::string& error, int depth) {
    QPDFObjectHandle functions = dict.getKey("/Functions");
    // n parts need n - 1 bounds and n pairs in /Encode; a single part with empty /Bounds is
    // accepted. evaluate() indexes all three by the same part number.
    if (inputs() != 1 || !functions.isArray() || functions.getArrayNItems() < 1 ||
        !numbers(dict.getKey("/Bounds"), bounds_) ||
        bounds_.size() + 1 != size_t(functions.getArrayNItems()) ||
        !numbers(dict.getKey("/Encode"), encode_) || encode_.size() != 2 * (bounds_.size() + 1)) {
        error = "a stitching function has no valid /Functions, /Bounds or /Encode";
        return false;
    }
    for (QPDFObjectHandle part : functions.aitems()) {
        parts_.push_back(read(part, error, depth + 1));
        if (!parts_.back()) return false;
        // evaluate() passes each part a single value and the same output array, so the parts must
        // take one input and agree on their outputs.
        if (parts_.back()->inputs() != 1 ||
            (parts_.size() > 1 && parts_.back()->outputs() != parts_[0]->outputs())) {
            error = "a stitching function's parts do not agree";
            return false;
        }
    }
    outputs_ = parts_[0]->outputs();
    return true;
}

bool PdfFunction::readCalculator(QPDFObjectHandle stream, std::string& error) {
    std::shared_ptr<Buffer> data;
    try {
        data = stream.getStreamData(qpdf_dl_all);
    } catch (const std::exception& e) {
        error = std::string("a calculator function cannot be read: ") + e.what();
        return false;
    }
    std::string_view program(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    // /Range is required because the number of outputs is taken from it, not from the program.
    if (range_.empty() || !calculator_.compile(program)) {
        error = "a calculator function is not a program this reads";
        return false;
    }
    outputs_ = range_.size() / 2;
    return true;
}

// `index` counts grid points, and the outputs of one point lie side by side. With 8 bits and a
// /Decode of 0 to 1, a raw 51 becomes 0.2 before it is clipped to /Range.
void PdfFunction::sample(size_t index, double* out) const {
    for (size_t j = 0; j < outputs_; ++j)
        out[j] = clip(interpolate(samples_[index * outputs_ + j], 0, sampleMax_, decode_[2 * j],
                                  decode_[2 * j + 1]),
                      range_[2 * j], range_[2 * j + 1]);
}

bool PdfFunction::evaluateSampled(const double* in, double* out) const {
    const size_t m = inputs();
    size_t low[kMaxInputs];
    double fraction[kMaxInputs];
    for (size_t i = 0; i < m; ++i) {
        double x = clip(in[i], domain_[2 * i], domain_[2 * i + 1]);
        double e =
            interpolate(x, domain_[2 * i], domain_[2 * i + 1], encode_[2 * i], encode_[2 * i + 1]);
        e = clip(e, 0, double(size_[i] - 1));
        low[i] = static_cast<size_t>(std::floor(e));
        // At the upper edge the cell below is used, so low + 1 is still a sample: with size 5 and
        // e = 4, low becomes 3 and the fraction 1.
        if (low[i] + 1 >= size_[i]) low[i] = size_[i] > 1 ? size_[i] - 2 : 0;
        fraction[i] = size_[i] > 1 ? e - double(low[i]) : 0.0;
    }
    double corner[kMaxOutputs];
    std::fill(out, out + outputs_, 0.0);
    // Multilinear interpolation between the 2^m samples around the point.
    for (size_t c = 0; c < (size_t(1) << m); ++c) {
        // Bit i of `c` picks the lower or upper neighbour along input i. With fractions 0.25 and
        // 0.5, corner 1 is high in the first input only and weighs 0.25 * 0.5 = 0.125.
        double weight = 1;
        size_t index = 0, stride = 1;
        for (size_t i = 0; i < m; ++i) {
            bool high = (c >> i) & 1;
            // An input with one sample has no upper neighbour; its lower corner carries the full
            // weight.
            if (high && size_[i] == 1) {
                weight = 0;
                break;
            }
            weight *= high ? fraction[i] : 1 - fraction[i];
            // The first input varies fastest in the sample order, so its stride is 1 and each
            // later stride is multiplied by the sizes before it.
            index += (low[i] + (high ? 1 : 0)) * stride;
            stride *= size_[i];
        }
        if (weight == 0) continue;
        sample(index, corner);
        for (size_t j = 0; j < outputs_; ++j) out[j] += weight * corner[j];
    }
    return true;
}

// Inputs are clipped to /Domain first and outputs to /Range last, whatever the type. `out` needs
// room for every output and may have been partly written when this returns false.
bool PdfFunction::evaluate(const double* in, double* out) const {
    double x[kMaxInputs];
    for (size_t i = 0; i < inputs(); ++i) x[i] = clip(in[i], domain_[2 * i], domain_[2 * i + 1]);
    bool ok = true;
    switch (type_) {
        case 0:
            ok = evaluateSampled(x, out);
            break;
        case 2: {
            double power = std::pow(x[0], exponent_);
            // Zero to a negative power, or a negative number to a fractional one, has no finite
            // result.
            if (!std::isfinite(power)) return false;
            for (size_t j = 0; j < outputs_; ++j) out[j] = c0_[j] + power * (c1_[j] - c0_[j]);
            break;
        }
        case 3: {
            // A value equal to a bound belongs to the part above it. With /Domain [0 1], /Bounds
            // [0.5] and /Encode [0 1 0 1], 0.75 selects part 1, whose interval is 0.5 to 1, and is
            // passed on as 0.5.
            size_t k = 0;
            while (k < bounds_.size() && x[0] >= bounds_[k]) ++k;
            double low = k == 0 ? domain_[0] : bounds_[k - 1];
            double high = k == bounds_.size() ? domain_[1] : bounds_[k];
            double t = interpolate(x[0], low, high, encode_[2 * k], encode_[2 * k + 1]);
            ok = parts_[k]->evaluate(&t, out);
            break;
        }
        case 4:
            ok = calculator_.run(x, inputs(), out, outputs_);
            break;
        default:
            return false;
    }
    if (!ok) return false;
    if (!range_.empty())
        for (size_t j = 0; j < outputs_ && 2 * j + 1 < range_.size(); ++j)
            out[j] = clip(out[j], range_[2 * j], range_[2 * j + 1]);
    // Last, so that a non-finite result of any type is reported as a failure instead of reaching
    // the caller as a colour value.
    for (size_t j = 0; j < outputs_; ++j)
        if (!std::isfinite(out[j])) return false;
    return true;
}

}  // namespace tint
