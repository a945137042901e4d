// Reading an input's ICCBased and CalRGB spaces for the conversion.
#include "general/input_profiles.h"

#include <functional>

#include "general/collect_pipeline.h"
#include "general/resource_set.h"
#include "run/run_context.h"

namespace tint {

namespace {

// No real profile comes near this; a stream that decodes to more is not read.
constexpr size_t kMaxProfileBytes = size_t(64) << 20;

// The key leaves the top 16 bits clear: the object number is shifted past a 16-bit generation, so
// object 12 generation 0 gives 786432. calRgbSource() relies on this to keep its hashed keys apart
// from these.
uint64_t objectKey(QPDFObjectHandle object) {
    QPDFObjGen id = object.getObjGen();
    return (uint64_t(uint32_t(id.getObj())) << 16) ^ uint64_t(uint32_t(id.getGen()));
}

// Asks for exactly `count` numbers. A failure at a later item leaves the earlier ones already
// written to `into`, so the caller must discard the values when this returns false.
bool readNumbers(QPDFObjectHandle array, double* into, int count) {
    if (!array.isArray() || array.getArrayNItems() != count) return false;
    for (int i = 0; i < count; ++i) {
        QPDFObjectHandle item = array.getArrayItem(i);
        if (!item.isNumber()) return false;
        into[i] = item.getNumericValue();
    }
    return true;
}

// Reading is handed over as a callback under the stream's key, so the profile is decoded only if
// the conversion calls it. The callback reports success by leaving `why` empty.
ColorSource iccSource(QPDFObjectHandle stream, RunContext& run, std::string& problem) {
    auto read = [stream](std::string& bytes, std::string& why) mutable {
        Collect sink(bytes, kMaxProfileBytes);
        try {
            if (!stream.pipeStreamData(&sink, 0, qpdf_dl_all))
                why = "its profile cannot be decoded";
        } catch (const std::exception& e) {
            why = std::string("its profile cannot be read: ") + e.what();
        }
        // Checked last, so that the size is the reason reported even when decoding also failed or
        // threw.
        if (sink.over()) why = "its profile is too large";
        return why.empty();
    };
    return run.conversion.iccSource(objectKey(stream), read, problem);
}

// /WhitePoint is required; an absent /Gamma or /Matrix leaves what `parameters` already holds,
// while one that is present but malformed makes the whole space unusable.
ColorSource calRgbSource(QPDFObjectHandle space, QPDFObjectHandle dict, RunContext& run,
                         std::string& problem) {
    auto read = [dict](CalRgbParameters& parameters, std::string& why) mutable {
        bool usable =
            dict.isDictionary() && readNumbers(dict.getKey("/WhitePoint"), parameters.white, 3);
        if (usable && dict.hasKey("/Gamma"))
            usable = readNumbers(dict.getKey("/Gamma"), parameters.gamma, 3);
        if (usable && dict.hasKey("/Matrix"))
            usable = readNumbers(dict.getKey("/Matrix"), parameters.matrix, 9);
        if (!usable) why = "its /WhitePoint, /Gamma or /Matrix is not numbers";
        return usable;
    };
    // A direct space has no object: the same parameters make the same source.
    uint64_t key = space.isIndirect()
                       ? objectKey(space)
                       : (std::hash<std::string>()(dict.unparseResolved()) | (uint64_t(1) << 63));
    // Bit 63 is set on the hash of a direct space's dictionary, and no objectKey() reaches that
    // bit, so the two kinds of key cannot meet.
    return run.conversion.calRgbSource(key, read, problem);
}

// A pattern space's base may be indexed, and an indexed space's base is the
// colour space: bases deeper than that (a space that names itself) are not.
constexpr int kMaxBaseDepth = 2;

// Goes down through Pattern and Indexed to the space that holds the colours. A pattern over an
// indexed ICCBased space reaches the ICCBased one at depth 2, the deepest level still read; a
// further base there gives kDeviceRgb.
ColorSource sourceOf(QPDFObjectHandle space, RunContext& run, int depth) {
    if (!run.conversion.usesProfile() || !space.isArray() || space.getArrayNItems() < 2 ||
        !space.getArrayItem(0).isName())
        return kDeviceRgb;
    std::string family = space.getArrayItem(0).getName();
    if (family == "/Indexed" || family == "/I" || family == "/Pattern")
        return depth < kMaxBaseDepth ? sourceOf(space.getArrayItem(1), run, depth + 1) : kDeviceRgb;
    std::string problem;
    ColorSource source = kDeviceRgb;
    QPDFObjectHandle body = space.getArrayItem(1);
    // Stands before the readers, so a space not classed as RGB has no profile or parameters read
    // and causes no warning.
    if (kindOfSpaceObject(space) != SpaceKind::Rgb) return kDeviceRgb;
    if (family == "/ICCBased" && body.isStream())
        source = iccSource(body, run, problem);
    else if (family == "/CalRGB")
        source = calRgbSource(space, body, run, problem);
    if (!problem.empty()) {
        // The warning names the object the source was keyed by: the profile stream for ICCBased,
        // the space itself for CalRGB. A direct space has no number to give.
        QPDFObjectHandle named = family == "/ICCBased" ? body : space;
        std::string what = named.isIndirect()
                               ? " (object " + std::to_string(named.getObjectID()) + ")"
                               : std::string();
        run.log.logMessage(Warning, "The %s colour space%s converts as sRGB: %s",
                           family.c_str() + 1, what.c_str(), problem.c_str());
    }
    return source;
}

}  // namespace

ColorSource colorSourceOf(QPDFObjectHandle space, RunContext& run) {
    return sourceOf(space, run, 0);
}

}  // namespace tint
