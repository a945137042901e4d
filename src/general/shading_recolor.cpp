// Converting RGB shadings to CMYK.
#include "general/shading_recolor.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "general/deflated_stream.h"
#include "general/function_sampling.h"
#include "general/input_profiles.h"
#include "general/pdf_function.h"
#include "general/resource_set.h"
#include "run/run_context.h"

namespace tint {

namespace {

// Turns a shading that paints in an RGB space into a DeviceCMYK copy and leaves the original as it
// was. Control enters through convert, directly or by way of convertPattern; it looks up earlier
// results and hands new shadings to convertNew, which converts /Background and then either the
// function or, in a mesh without one, the colours stored at the vertices. convertNew sets source_
// before any colour is converted, and the function and mesh steps read it from there, so they only
// work within its call. A step that cannot go on fills in `error` and gives null or false, which
// convert turns into one warning and a null result.
bool readNumbers(QPDFObjectHandle array, std::vector<double>& out) {
    out.clear();
    if (!array.isArray()) return false;
    for (QPDFObjectHandle item : array.aitems()) {
        // `out` may already hold the numbers before the bad item, so callers test the result
        // before they use it.
        if (!item.isNumber()) return false;
        out.push_back(item.getNumericValue());
    }
    return true;
}

// Each number is written with at most six decimals and no trailing zeros: 1/3 becomes 0.333333 and
// 0.5 stays 0.5.
QPDFObjectHandle numberArray(const std::vector<double>& values) {
    QPDFObjectHandle array = QPDFObjectHandle::newArray();
    for (double value : values) array.appendItem(QPDFObjectHandle::newReal(value, 6, true));
    return array;
}

// Bits read and written most significant first, as mesh shadings pack them.
class BitReader {
  public:
    // The bytes are borrowed, not copied: the buffer has to outlive the reader.
    BitReader(const unsigned char* data, size_t size) : data_(data), bits_(size * 8) {}
    // Reads all `count` bits or none: when too few are left, neither the position nor `value`
    // changes.
    bool read(int count, uint64_t& value) {
        if (position_ + size_t(count) > bits_) return false;
        value = 0;
        for (int i = 0; i < count; ++i, ++position_)
            value = (value << 1) | ((data_[position_ / 8] >> (7 - position_ % 8)) & 1);
        return true;
    }
    // True once less than a whole byte is left, so a few stray bits at the end do not start
    // another record.
    bool atEnd() const { return position_ + 8 > bits_; }

  private:
    const unsigned char* data_;
    size_t bits_;
    size_t position_ = 0;
};

// The counterpart of BitReader, filling each byte from its top bit: writing 4 bits of 0xA and then
// 4 bits of 0x5 gives the single byte 0xA5.
class BitWriter {
  public:
    void write(int count, uint64_t value) {
        for (int i = count - 1; i >= 0; --i) {
            if (used_ == 0) bytes.push_back('\0');
            if ((value >> i) & 1) bytes.back() = static_cast<char>(bytes.back() | (0x80 >> used_));
            used_ = (used_ + 1) % 8;
        }
    }
    // Drops what was written after `size` bytes, a whole record's end.
    void truncate(size_t size) {
        // Resetting used_ makes the next bit open a new byte, which is right only when `size` is
        // where a record ended on a byte boundary.
        bytes.resize(size);
        used_ = 0;
    }
    std::string bytes;

  private:
    // Bits taken in the last byte; 0 means that the next bit appends a byte.
    int used_ = 0;
};

// A negative integer from the file becomes a huge unsigned value here, so it matches none of the
// allowed sizes.
bool oneOf(uint64_t value, std::initializer_list<uint64_t> allowed) {
    for (uint64_t a : allowed)
        if (value == a) return true;
    return false;
}

}  // namespace

// Only an indirect shading can be looked up again, as a direct one has no object number to tell it
// from others. A direct shading is therefore converted, and warned about, each time it is met.
QPDFObjectHandle ShadingRecolor::convert(QPDFObjectHandle shading) {
    const bool shared = shading.isIndirect();
    if (shared)
        if (auto found = done_.find(shading.getObjGen()); found != done_.end())
            return found->second;
    std::string error;
    QPDFObjectHandle copy;
    try {
        copy = convertNew(shading, error);
    } catch (const std::exception& e) {
        // An exception from reading the file ends here as a reason for the warning, so one broken
        // shading does not stop the caller.
        error = e.what();
        copy = QPDFObjectHandle::newNull();
    }
    if (copy.isNull()) {
        std::string what = shared ? "Shading (object " + std::to_string(shading.getObjectID()) + ")"
                                  : std::string("A shading");
        run_.log.logMessage(Warning, "%s is left in RGB: %s", what.c_str(), error.c_str());
    }
    // Null results are kept too: a shading that cannot be converted is neither tried nor warned
    // about a second time.
    if (shared) done_.emplace(shading.getObjGen(), copy);
    return copy;
}

QPDFObjectHandle ShadingRecolor::convertPattern(QPDFObjectHandle pattern) {
    if (pattern.isIndirect())
        if (auto found = patterns_.find(pattern.getObjGen()); found != patterns_.end())
            return found->second;
    // Going through convert lets patterns that share an indirect shading share its CMYK copy, and
    // leaves the warning to be logged there.
    QPDFObjectHandle shading = convert(pattern.getKey("/Shading"));
    QPDFObjectHandle copy = QPDFObjectHandle::newNull();
    if (!shading.isNull()) {
        copy = pattern.shallowCopy();
        copy.replaceKey("/Shading", shading);
        // As an indirect object the copy can be referred to from several resource dictionaries
        // without being written out in each.
        copy = pdf_.makeIndirectObject(copy);
    }
    if (pattern.isIndirect()) patterns_.emplace(pattern.getObjGen(), copy);
    return copy;
}

QPDFObjectHandle ShadingRecolor::convertNew(QPDFObjectHandle shading, std::string& error) {
    QPDFObjectHandle dict = shading.isStream() ? shading.getDict() : shading;
    QPDFObjectHandle type = dict.getKey("/ShadingType");
    if (!type.isInteger() || type.getIntValue() < 1 || type.getIntValue() > 7) {
        error = "it has no valid /ShadingType";
        return QPDFObjectHandle::newNull();
    }
    // An indexed space on an RGB base has a kind of its own, IndexedRgb, so it is turned away here
    // although paintsRgb accepts it.
    if (kindOfSpaceObject(dict.getKey("/ColorSpace")) != SpaceKind::Rgb) {
        error = "its colour space is an indexed one";
        return QPDFObjectHandle::newNull();
    }
    // Has to come before the first conversion below; otherwise the colours would be read with the
    // source of the shading converted before.
    source_ = colorSourceOf(dict.getKey("/ColorSpace"), run_);
    const int kind = static_cast<int>(type.getIntValue());
    const bool mesh = kind >= 4;
    // Types 4 to 7 keep their vertices in a stream, while types 1 to 3 are plain dictionaries.
    if (mesh != shading.isStream()) {
        error = "its type and its form disagree";
        return QPDFObjectHandle::newNull();
    }
    QPDFObjectHandle copy = mesh ? shading.copyStream() : shading.shallowCopy();
    QPDFObjectHandle copyDict = mesh ? copy.getDict() : copy;
    copyDict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceCMYK"));
    std::vector<double> background;
    if (dict.hasKey("/Background")) {
        if (!readNumbers(dict.getKey("/Background"), background) || background.size() != 3) {
            error = "its /Background is not an RGB colour";
            return QPDFObjectHandle::newNull();
        }
        std::array<double, 4> cmyk =
            run_.conversion.fractions(background[0], background[1], background[2], source_);
        copyDict.replaceKey("/Background", numberArray({cmyk.begin(), cmyk.end()}));
    }
    QPDFObjectHandle function = dict.getKey("/Function");
    if (!function.isNull()) {
        // Type 1 maps a point of the plane to a colour and so takes two inputs; the others take
        // one. In a mesh with a function the vertices carry that input instead of a colour, so the
        // mesh data and its /Decode stay as they are.
        QPDFObjectHandle converted = cmykFunction(function, kind == 1 ? 2 : 1, error);
        if (converted.isNull()) return converted;
        copyDict.replaceKey("/Function", converted);
    } else if (!mesh) {
        error = "it has no /Function";
        return QPDFObjectHandle::newNull();
    } else if (!convertMesh(shading, kind, copy, error)) {
        return QPDFObjectHandle::newNull();
    }
    return copy;
}

QPDFObjectHandle ShadingRecolor::cmykFunction(QPDFObjectHandle function, size_t inputs,
                                              std::string& error) {
    // One function of three outputs, or three of one each.
    std::vector<std::unique_ptr<PdfFunction>> parts;
    // In the array form each function gives one of red, green and blue, in that order; CMYK mixes
    // all three, so they are merged into one function.
    if (function.isArray()) {
        if (function.getArrayNItems() != 3) {
            error = "its /Function array does not have one function per component";
            return QPDFObjectHandle::newNull();
        }
        for (QPDFObjectHandle item : function.aitems()) {
            parts.push_back(PdfFunction::read(item, error));
            if (!parts.back()) return QPDFObjectHandle::newNull();
            if (parts.back()->outputs() != 1) {
                error = "a function of its /Function array has more than one output";
                return QPDFObjectHandle::newNull();
            }
        }
    } else {
        parts.push_back(PdfFunction::read(function, error));
        if (!parts.back()) return QPDFObjectHandle::newNull();
        if (parts.back()->outputs() != 3) {
            error = "its function does not give three components";
            return QPDFObjectHandle::newNull();
        }
    }
    // The first function stands for all of them when the merged one is sampled, so they must agree
    // in number of inputs and in domain.
    for (const auto& part : parts)
        if (part->inputs() != inputs || part->domain() != parts[0]->domain()) {
            error = "its functions do not take the shading's inputs";
            return QPDFObjectHandle::newNull();
        }
    const PdfFunction& first = *parts[0];
    // Only a lone stitching function is converted part by part; three in an array may have
    // different bounds and are sampled together.
    if (parts.size() == 1 && first.type() == 3) return stitchedCmyk(first, error);
    // Captures `parts` by reference, which holds because the sampling is over before this method
    // returns.
    RgbAt rgb = [&parts](const double* point, double* out) {
        if (parts.size() == 1) return parts[0]->evaluate(point, out);
        for (size_t i = 0; i < 3; ++i)
            if (!parts[i]->evaluate(point, out + i)) return false;
        return true;
    };
    return sampledCmyk(rgb, first, error);
}

QPDFObjectHandle ShadingRecolor::sampledCmyk(const RgbAt& rgb, const PdfFunction& first,
                                             std::string& error) {
    CmykSamples samples;
    CmykAt cmyk = [this](const double* rgb) {
        return run_.conversion.fractions(rgb[0], rgb[1], rgb[2], source_);
    };
    if (!sampleFunctionCmyk(rgb, cmyk, first, samples)) {
        error = "its function cannot be evaluated";
        return QPDFObjectHandle::newNull();
    }
    return sampledFunction(pdf_, samples);
}

// Converted part by part, a stitching function keeps its bounds: a colour
// ramp's hard stops stay hard, and each smooth part needs few samples.
QPDFObjectHandle ShadingRecolor::stitchedCmyk(const PdfFunction& function, std::string& error,
                                              int depth) {
    QPDFObjectHandle parts = QPDFObjectHandle::newArray();
    for (const auto& part : function.parts()) {
        // Nested stitching functions are followed for up to eight levels below the outermost; one
        // deeper than that is sampled as a whole, which bounds the recursion.
        const PdfFunction& one = *part;
        QPDFObjectHandle converted =
            one.type() == 3 && depth < 8
                ? stitchedCmyk(one, error, depth + 1)
                : sampledCmyk([&one](const double* x, double* out) { return one.evaluate(x, out); },
                              one, error);
        if (converted.isNull()) return converted;
        parts.appendItem(converted);
    }
    QPDFObjectHandle stitched = QPDFObjectHandle::newDictionary();
    stitched.replaceKey("/FunctionType", QPDFObjectHandle::newInteger(3));
    // Domain, bounds and encoding concern only the input, which the conversion does not touch, so
    // they carry over as long as the parts keep their order.
    stitched.replaceKey("/Domain", numberArray(function.domain()));
    stitched.replaceKey("/Bounds", numberArray(function.bounds()));
    stitched.replaceKey("/Encode", numberArray(function.encode()));
    stitched.replaceKey("/Functions", parts);
    return stitched;
}

// Expects a mesh without a /Function, whose vertices hold three colour components each, and a
// `copy` whose dictionary still has the source's entries. Coordinates pass through bit for bit;
// colours are decoded, converted and written with four components.
bool ShadingRecolor::convertMesh(QPDFObjectHandle shading, int type, QPDFObjectHandle copy,
                                 std::string& error) {
    QPDFObjectHandle dict = shading.getDict();
    QPDFObjectHandle coordBits = dict.getKey("/BitsPerCoordinate");
    QPDFObjectHandle compBits = dict.getKey("/BitsPerComponent");
    QPDFObjectHandle flagBits = dict.getKey("/BitsPerFlag");
    std::vector<double> decode;
    // Type 5 is a lattice: its vertices follow one another in rows and have no edge flag.
    const bool flagged = type != 5;
    if (!coordBits.isInteger() || !compBits.isInteger() || (flagged && !flagBits.isInteger()) ||
        !oneOf(coordBits.getIntValue(), {1, 2, 4, 8, 12, 16, 24, 32}) ||
        !oneOf(compBits.getIntValue(), {1, 2, 4, 8, 12, 16}) ||
        (flagged && !oneOf(flagBits.getIntValue(), {2, 4, 8})) ||
        !readNumbers(dict.getKey("/Decode"), decode) || decode.size() != 10) {
        error = "its mesh has no valid bit sizes or /Decode";
        return false;
    }
    const int coord = static_cast<int>(coordBits.getIntValue());
    const int comp = static_cast<int>(compBits.getIntValue());
    const int flag = flagged ? static_cast<int>(flagBits.getIntValue()) : 0;
    // Vertices and patches that each fill whole bytes read alike in every
    // reader, padded or not.
    if (flag % 8 != 0 || (2 * coord) % 8 != 0 || (3 * comp) % 8 != 0) {
        // Two 12-bit coordinates fill 24 bits and pass, but three 4-bit components take 12 and
        // three 12-bit ones 36, so only components of 8 or 16 bits get further.
        error = "its mesh packs vertices across byte boundaries";
        return false;
    }
    const int outComp = comp > 8 ? 16 : 8;
    // The largest sample value: 255 for 8 bits, 65535 for 16.
    const double outMax = std::ldexp(1.0, outComp) - 1;
    const double inMax = std::ldexp(1.0, comp) - 1;
    std::shared_ptr<Buffer> data = shading.getStreamData(qpdf_dl_all);
    BitReader in(data->getBuffer(), data->getSize());
    BitWriter out;
    auto copyBits = [&](int count) {
        uint64_t value = 0;
        if (!in.read(count, value)) return false;
        out.write(count, value);
        return true;
    };
    auto convertColour = [&]() {
        uint64_t sample[3];
        for (uint64_t& s : sample)
            if (!in.read(comp, s)) return false;
        double rgb[3];
        // Maps a sample onto its /Decode range: with 8 bits and a range of 0 to 1, 51 becomes 51 /
        // 255 = 0.2.
        for (int c = 0; c < 3; ++c)
            rgb[c] = decode[4 + 2 * c] +
                     double(sample[c]) * (decode[5 + 2 * c] - decode[4 + 2 * c]) / inMax;
        std::array<double, 4> cmyk = run_.conversion.fractions(rgb[0], rgb[1], rgb[2], source_);
        // Clamped before the cast, since a negative number has no defined unsigned value and one
        // above outMax would lose its top bits. An ink of 0.4 is written as 102 in 8 bits.
        for (double v : cmyk)
            out.write(outComp, static_cast<uint64_t>(std::round((v < 0   ? 0
                                                                 : v > 1 ? 1
                                                                         : v) *
                                                                outMax)));
        return true;
    };
    // Records are copied whole; a record cut short at the end is dropped, as readers do.
    while (!in.atEnd()) {
        // Whole records fill whole bytes in the output as well, so this size is a boundary that
        // truncate can return to.
        const size_t before = out.bytes.size();
        size_t points = 1, colours = 1;
        bool ok = true;
        if (flagged) {
            uint64_t f = 0;
            ok = in.read(flag, f);
            if (ok) out.write(flag, f);
            if (type >= 6) {
                // A patch with flag 0 stands alone; any other flag takes an edge, four points and
                // two colours, from the patch before. Type 6 thus has 12 points or 8, and type 7
                // has 16 or 12. In types 4 and 5 a record is a single vertex.
                points = f == 0 ? (type == 6 ? 12 : 16) : (type == 6 ? 8 : 12);
                colours = f == 0 ? 4 : 2;
            }
        }
        for (size_t p = 0; ok && p < points; ++p) ok = copyBits(coord) && copyBits(coord);
        for (size_t c = 0; ok && c < colours; ++c) ok = convertColour();
        if (!ok) {
            // The flag and some coordinates may be written before the data run out, so the partial
            // record is taken back.
            out.truncate(before);
            break;
        }
    }
    setDeflated(copy, out.bytes);
    QPDFObjectHandle copyDict = copy.getDict();
    // The coordinate ranges stay, as the coordinates were copied unchanged; four ranges of 0 to 1
    // replace the three of RGB, making twelve numbers. This and /BitsPerComponent must match what
    // convertColour wrote, or readers would misread the vertices.
    std::vector<double> newDecode(decode.begin(), decode.begin() + 4);
    for (int c = 0; c < 4; ++c) newDecode.insert(newDecode.end(), {0.0, 1.0});
    copyDict.replaceKey("/Decode", numberArray(newDecode));
    copyDict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(outComp));
    return true;
}

}  // namespace tint
