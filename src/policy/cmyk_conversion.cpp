// The RGB to CMYK conversion through Little CMS, with the formula behind it.
#include "policy/cmyk_conversion.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "policy/color_operators.h"
#include "policy/color_policy.h"
#include "text/format_text.h"

namespace tint {

namespace {

// Converts RGB colours to four CMYK fractions, and rows of pixels to CMYK bytes, through Little
// CMS transforms. open() checks the profiles, makes the DeviceRGB source as sources[0], measures
// the lightness of black-only ink and installs the finished State last, so a failed open leaves
// the plain formula in force. iccSource and calRgbSource then add sources, whose ids pick the
// transforms that fractions and row use. With grayToBlack, neutral colours get black ink alone,
// found by L* on the measured ramp. The sources, the colour cache and a row buffer live in the one
// State, and a new open() discards them together with the ids given out.
struct ProfileClose {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDelete {
    // unique_ptr calls its deleter for a non-null handle only, so a transform that could not be
    // made needs no test here.
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileClose>;
using Transform = std::unique_ptr<void, TransformDelete>;

// Neutral colours find their black ink on a ramp of K-only ink this fine,
// and image rows on a table of grey levels this fine.
constexpr int kRampSteps = 1024;
// The table has one entry more than this, since grey 0 and grey 1 both need one.
constexpr int kGraySteps = 4096;
// A page may name many profiles; past this many they convert as DeviceRGB
// (each source holds transforms of a few hundred KiB).
constexpr size_t kMaxSources = 256;
// The per-colour cache starts again past this many colours.
constexpr size_t kMaxCachedColors = size_t(1) << 20;

// Reads the four bytes from the highest down and drops trailing blanks: 0x52474220 is "RGB " and
// comes out as "RGB".
std::string signatureText(cmsUInt32Number signature) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((signature >> shift) & 0xFF);
        // A byte from 0x80 up fails this test whether char is signed (it is negative) or not (it
        // is above 0x7F), so only printable ASCII reaches the messages.
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A class without a name here is shown by its raw signature, so the message still says something.
std::string className(cmsProfileClassSignature signature) {
    switch (signature) {
        case cmsSigInputClass:
            return "input";
        case cmsSigDisplayClass:
            return "display";
        case cmsSigOutputClass:
            return "output";
        case cmsSigLinkClass:
            return "device link";
        case cmsSigAbstractClass:
            return "abstract";
        case cmsSigColorSpaceClass:
            return "colour space";
        case cmsSigNamedColorClass:
            return "named colour";
        default:
            return signatureText(signature);
    }
}

ProfileFacts factsOf(cmsHPROFILE profile) {
    ProfileFacts facts;
    // Zero-filled and passed with its size; when the profile has no description to give, the call
    // returns 0 and the description stays empty.
    char text[512] = {};
    if (cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text) > 0)
        facts.description = text;
    facts.colorSpace = signatureText(cmsGetColorSpace(profile));
    facts.deviceClass = className(cmsGetDeviceClass(profile));
    return facts;
}

// Null when Little CMS cannot read the bytes. It copies the block it reads from, so the profile
// may outlive `bytes`, as it does for the local string in iccSource.
Profile openBytes(std::string_view bytes) {
    return Profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

struct CachedColor {
    ColorSource source;
    double rgb[3];
    bool operator==(const CachedColor& other) const {
        // Compares the bits, as the hash does, so equal keys have equal hashes. With == on
        // doubles, 0.0 and -0.0 would be equal yet hash apart. Only the components go through
        // memcmp, because the struct may have padding after `source`.
        return source == other.source && std::memcmp(rgb, other.rgb, sizeof rgb) == 0;
    }
};

struct CachedColorHash {
    size_t operator()(const CachedColor& key) const {
        uint64_t hash = key.source * 0x9E3779B97F4A7C15ull;
        for (double component : key.rgb) {
            uint64_t bits;
            std::memcpy(&bits, &component, sizeof bits);
            hash = (hash ^ bits) * 0x100000001B3ull;
            // Multiplication carries bits upwards only, and a double such as 0.5 has all its set
            // bits at the top. The shift brings them down to the low bits, where the map can tell
            // the keys apart.
            hash ^= hash >> 29;
        }
        return static_cast<size_t>(hash);
    }
};

// A matrix-shaper profile of CalRGB's parameters: its primaries adapted
// from its white point to the profile connection space's (D50).
Profile calRgbProfile(const CalRgbParameters& parameters) {
    const double* w = parameters.white;
    // A NaN fails each of these comparisons, and an infinity, which passes them, is caught by the
    // isfinite test below.
    bool usable = w[0] > 0.0 && w[1] > 0.0 && w[2] > 0.0;
    for (double value : parameters.matrix) usable = usable && std::isfinite(value);
    for (double value : parameters.white) usable = usable && std::isfinite(value);
    // The two bounds also turn away NaN and infinity. A null profile is how calRgbSource learns
    // that the parameters are unusable.
    for (double gamma : parameters.gamma) usable = usable && gamma > 0.0 && gamma < 100.0;
    if (!usable) return Profile();
    Profile profile(cmsCreateProfilePlaceholder(nullptr));
    if (!profile) return profile;
    cmsHPROFILE p = profile.get();
    cmsSetProfileVersion(p, 4.3);
    cmsSetDeviceClass(p, cmsSigDisplayClass);
    cmsSetColorSpace(p, cmsSigRgbData);
    cmsSetPCS(p, cmsSigXYZData);
    cmsCIEXYZ white{w[0], w[1], w[2]};
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                          cmsSigBlueColorantTag};
    const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    // The colorants written below are adapted to D50, so the white point of the profile has to be
    // D50 as well.
    bool written = cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    for (int i = 0; i < 3 && written; ++i) {
        // The matrix holds X Y Z per primary: i = 1 takes entries 3 to 5, those of green.
        const double* m = parameters.matrix + 3 * i;
        cmsCIEXYZ primary{m[0], m[1], m[2]}, adapted{};
        written = cmsAdaptToIlluminant(&adapted, &white, cmsD50_XYZ(), &primary) &&
                  cmsWriteTag(p, colorants[i], &adapted);
        // cmsWriteTag keeps its own copy of the curve, so this one is freed in every round, also
        // when a write failed.
        cmsToneCurve* curve = cmsBuildGamma(nullptr, parameters.gamma[i]);
        written = written && curve && cmsWriteTag(p, curves[i], curve);
        if (curve) cmsFreeToneCurve(curve);
    }
    // A profile lacking any of its tags is dropped whole, and the caller gets null.
    if (!written) profile.reset();
    return profile;
}

}  // namespace

// On failure `facts` keeps what it held before.
bool readProfileFacts(std::string_view bytes, ProfileFacts& facts) {
    Profile profile = openBytes(bytes);
    if (!profile) return false;
    facts = factsOf(profile.get());
    return true;
}

// Exists only after open() has succeeded, so its methods may count on the output profile, a full
// black ramp and sources[0], the DeviceRGB source. They need that entry as the fallback for
// unknown ids.
struct CmykConversion::State {
    // The two double transforms are made at once, which proves that the source can convert. The
    // row members wait until an image needs them, and the profile is kept because the row
    // transform is made from it.
    struct Source {
        Profile profile;
        Transform exact;                 // doubles to doubles (CMYK in percent)
        Transform rows;                  // 16-bit RGB to 8-bit CMYK, made at the first row
        Transform lab;                   // to L*a*b*, for the lightness of neutral colours
        std::vector<uint8_t> grayBlack;  // black ink byte by grey level, made at the first row
    };

    Profile output;
    Profile labSpace;
    cmsUInt32Number intent = INTENT_RELATIVE_COLORIMETRIC;
    cmsUInt32Number flags = 0;
    bool grayToBlack = true;
    bool blackPointCompensation = true;
    std::vector<double> blackRamp;  // L* of K-only ink, kRampSteps + 1 levels, never rising
    std::vector<Source> sources;
    // A key whose space could not be converted stays here with kDeviceRgb, so it is neither read
    // nor reported again.
    std::unordered_map<uint64_t, ColorSource> byKey;
    std::unordered_map<CachedColor, std::array<double, 4>, CachedColorHash> cache;
    std::vector<uint16_t> row16;

    // The entry of a key not seen before (kDeviceRgb until a source is
    // added); null for a key seen before, and with `problem` when there may
    // be no more sources.
    ColorSource* newSource(uint64_t key, std::string& problem) {
        // Past the limit the key has already been entered with kDeviceRgb, so a second call finds
        // it, leaves `problem` empty and the reason is given once.
        problem.clear();
        auto [found, added] = byKey.try_emplace(key, kDeviceRgb);
        if (!added) return nullptr;
        if (sources.size() >= kMaxSources) {
            problem = "the input has too many colour spaces";
            return nullptr;
        }
        // The pointer outlives later insertions, as a rehash of an unordered_map does not move its
        // elements.
        return &found->second;
    }

    // The new source of a key's `slot`, or kDeviceRgb with why not in `problem`.
    ColorSource adopt(ColorSource& slot, Profile profile, std::string& problem) {
        // addSource appends only on success, so the new source is the last one and its index is
        // the id. On failure the slot keeps kDeviceRgb.
        problem = addSource(std::move(profile));
        if (problem.empty()) slot = static_cast<ColorSource>(sources.size() - 1);
        return slot;
    }

    // Empty when the source can convert; else why not.
    std::string addSource(Profile profile) {
        Source source;
        source.exact.reset(cmsCreateTransform(profile.get(), TYPE_RGB_DBL, output.get(),
                                              TYPE_CMYK_DBL, intent, flags | cmsFLAGS_NOCACHE));
        // Always relative colorimetric and without black point compensation, whatever the settings
        // say: blackFor does that scaling itself and would otherwise apply it twice.
        source.lab.reset(cmsCreateTransform(profile.get(), TYPE_RGB_DBL, labSpace.get(),
                                            TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                            cmsFLAGS_NOCACHE));
        if (!source.exact || !source.lab) return "Little CMS cannot make a transform from it";
        source.profile = std::move(profile);
        // This may move the other sources in memory, so a Source reference must not be held across
        // it.
        sources.push_back(std::move(source));
        return {};
    }

    // L* of the neutral colour with all three components at `gray`: about 0 for black and 100 for
    // white.
    double lightness(Source& source, double gray) {
        double rgb[3] = {gray, gray, gray};
        cmsCIELab lab{};
        cmsDoTransform(source.lab.get(), rgb, &lab, 1);
        return lab.L;
    }

    // The black ink that gives a neutral colour its lightness, the source's
    // black going to full black ink under black point compensation.
    double blackFor(Source& source, double gray) {
        // The ramp runs from bare paper (no ink, the lightest) to full black ink.
        double paper = blackRamp.front(), ink = blackRamp.back();
        double light = lightness(source, gray);
        if (blackPointCompensation) {
            double black = lightness(source, 0.0), white = lightness(source, 1.0);
            // Stretches the source's range onto the ramp's. With source black 0 and white 100, ink
            // 15 and paper 95, a lightness of 50 becomes 15 + 50 * 80 / 100 = 55. A source whose
            // black and white are equally light is left unscaled, as the division would fail.
            if (white - black > 1e-9)
                light = ink + (light - black) * (paper - ink) / (white - black);
        }
        // These two exits also guard the search: past them the lightness lies strictly inside the
        // ramp, so the index found is at least 1 and never past the end.
        if (light >= paper) return 0.0;
        if (light <= ink) return 1.0;
        // The first level at or below the lightness, and the one before it.
        auto below = std::lower_bound(blackRamp.begin(), blackRamp.end(), light,
                                      [](double level, double wanted) { return level > wanted; });
        size_t i = static_cast<size_t>(below - blackRamp.begin());
        double upper = blackRamp[i - 1], lower = blackRamp[i];
        // Interpolates between the two levels. With i = 301, upper 60.0, lower 59.9 and light
        // 59.925, t is 0.75 and the ink 300.75 / 1024, about 0.2937.
        double t = upper > lower ? (upper - light) / (upper - lower) : 0.0;
        return (static_cast<double>(i - 1) + t) / kRampSteps;
    }

    std::array<double, 4> convert(ColorSource id, double r, double g, double b) {
        if (id >= sources.size()) id = kDeviceRgb;
        // The source is part of the key, since the same RGB gives other inks in another space. It
        // is built after the fallback, so unknown ids share the entries of DeviceRGB.
        CachedColor key{id, {r, g, b}};
        auto found = cache.find(key);
        if (found != cache.end()) return found->second;
        Source& source = sources[id];
        std::array<double, 4> ink{};
        // Exact equality is meant: a colour that is off neutral by the least bit goes through the
        // transform. Here the other three inks stay 0.
        if (grayToBlack && r == g && g == b) {
            ink[3] = blackFor(source, r);
        } else {
            double in[3] = {r, g, b}, out[4] = {};
            cmsDoTransform(source.exact.get(), in, out, 1);
            // Little CMS gives CMYK doubles in percent, so 55 becomes 0.55; the clamp holds
            // results slightly outside the range.
            for (int i = 0; i < 4; ++i) ink[i] = std::clamp(out[i] / 100.0, 0.0, 1.0);
        }
        if (cache.size() >= kMaxCachedColors) cache.clear();
        cache.emplace(key, ink);
        return ink;
    }

    void convertRow(ColorSource id, const float* rgb, size_t count, uint8_t* cmyk) {
        if (id >= sources.size()) id = kDeviceRgb;
        Source& source = sources[id];
        // Made once per source and kept. Should it fail, the next row tries again and meanwhile
        // every pixel takes the slower path below, which treats neutral colours by itself.
        if (!source.rows) {
            source.rows.reset(cmsCreateTransform(source.profile.get(), TYPE_RGB_16, output.get(),
                                                 TYPE_CMYK_8, intent, flags));
            if (!source.rows) {  // it made the exact transform; this falls back to that
                for (size_t i = 0; i < count; ++i, rgb += 3, cmyk += 4) {
                    std::array<double, 4> ink = convert(id, unitInterval(rgb[0]),
                                                        unitInterval(rgb[1]), unitInterval(rgb[2]));
                    for (int j = 0; j < 4; ++j)
                        cmyk[j] = static_cast<uint8_t>(std::lround(ink[j] * 255.0));
                }
                return;
            }
        }
        // The buffer is kept between rows, so rows of one width allocate once.
        row16.resize(count * 3);
        for (size_t i = 0; i < count * 3; ++i)
            row16[i] = static_cast<uint16_t>(std::lround(unitInterval(rgb[i]) * 65535.0));
        cmsDoTransform(source.rows.get(), row16.data(), cmyk, static_cast<cmsUInt32Number>(count));
        if (!grayToBlack) return;
        // Built once per source, so a neutral pixel costs a lookup instead of a ramp search.
        if (source.grayBlack.empty()) {
            source.grayBlack.resize(kGraySteps + 1);
            for (int i = 0; i <= kGraySteps; ++i)
                source.grayBlack[i] = static_cast<uint8_t>(
                    std::lround(blackFor(source, double(i) / kGraySteps) * 255.0));
        }
        const uint16_t* in = row16.data();
        for (size_t i = 0; i < count; ++i, in += 3, cmyk += 4) {
            // The test is on the 16-bit values, so components that differ by less than one such
            // step may still count as neutral, unlike in convert. The ink the transform wrote for
            // the pixel is replaced.
            if (in[0] != in[1] || in[1] != in[2]) continue;
            cmyk[0] = cmyk[1] = cmyk[2] = 0;
            // Scales with rounding: 32768 finds entry 2048 and 65535 the last, 4096. The largest
            // product, 65535 * 4096 + 32767, fits in 32 bits.
            cmyk[3] = source.grayBlack[(uint32_t(in[0]) * kGraySteps + 32767) / 65535];
        }
    }
};

// Defined here and not in the header, because the unique_ptr member needs the complete State to
// destroy it.
CmykConversion::CmykConversion() = default;
CmykConversion::~CmykConversion() = default;

std::vector<std::string> CmykConversion::open(const ProfileSettings& settings) {
    // Done first, so that every early return below leaves the formula in use.
    state_.reset();
    std::vector<std::string> problems;
    if (settings.outputPath.empty()) return problems;
    auto state = std::make_unique<State>();
    state->output = openBytes(settings.outputBytes);
    const char* outputPath = settings.outputPath.c_str();
    if (!state->output) {
        problems.push_back(formatText("The output profile is not an ICC profile: %s", outputPath));
    } else {
        ProfileFacts facts = factsOf(state->output.get());
        if (cmsGetColorSpace(state->output.get()) != cmsSigCmykData)
            problems.push_back(
                formatText("The output profile is not a CMYK profile (its colour space is %s): %s",
                           facts.colorSpace.c_str(), outputPath));
        else if (cmsGetDeviceClass(state->output.get()) != cmsSigOutputClass)
            problems.push_back(
                formatText("The output profile is not an output profile (its class is %s): %s",
                           facts.deviceClass.c_str(), outputPath));
    }
    Profile rgb;
    if (settings.rgbPath.empty()) {
        rgb.reset(cmsCreate_sRGBProfile());
    } else {
        rgb = openBytes(settings.rgbBytes);
        const char* rgbPath = settings.rgbPath.c_str();
        if (!rgb)
            problems.push_back(formatText("The RGB profile is not an ICC profile: %s", rgbPath));
        else if (cmsGetColorSpace(rgb.get()) != cmsSigRgbData)
            problems.push_back(
                formatText("The RGB profile is not an RGB profile (its colour space is %s): %s",
                           signatureText(cmsGetColorSpace(rgb.get())).c_str(), rgbPath));
    }
    // Both profiles have been checked by now, so one run reports the problems of each.
    if (!problems.empty()) return problems;
    state->intent = static_cast<cmsUInt32Number>(settings.intent);
    state->blackPointCompensation = settings.blackPointCompensation;
    state->flags = settings.blackPointCompensation ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0;
    state->grayToBlack = settings.grayToBlack;
    state->labSpace.reset(cmsCreateLab4Profile(nullptr));
    // The first source added, which gives it index 0, the value of kDeviceRgb. addSource reads the
    // intent, the flags and the Lab profile, so they are set before it.
    std::string problem = state->addSource(std::move(rgb));
    if (!problem.empty()) {
        problems.push_back(formatText("The profiles cannot convert RGB to CMYK (%s): %s",
                                      problem.c_str(), outputPath));
        return problems;
    }
    // Uses the same intent and no compensation, like the `lab` transform of a source, so that the
    // two lightnesses can be compared.
    Transform ramp(cmsCreateTransform(state->output.get(), TYPE_CMYK_DBL, state->labSpace.get(),
                                      TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                      cmsFLAGS_NOCACHE));
    if (!ramp) {
        problems.push_back(
            formatText("The output profile cannot be proofed (it has no CMYK to L*a*b* table): %s",
                       outputPath));
        return problems;
    }
    state->blackRamp.resize(kRampSteps + 1);
    for (int i = 0; i <= kRampSteps; ++i) {
        // Ink goes in as percent: step 512 of 1024 is 50 percent black and nothing else.
        double ink[4] = {0, 0, 0, 100.0 * i / kRampSteps};
        cmsCIELab lab{};
        cmsDoTransform(ramp.get(), ink, &lab, 1);
        // Never rising, so that the ramp can be searched.
        state->blackRamp[i] = i == 0 ? lab.L : std::min(lab.L, state->blackRamp[i - 1]);
    }
    state_ = std::move(state);
    return problems;
}

ColorSource CmykConversion::iccSource(uint64_t key, const ProfileReader& readProfile,
                                      std::string& problem) {
    ColorSource* found = state_ ? state_->newSource(key, problem) : nullptr;
    // Null with no problem means a known key, whose stored id is returned. Null with a problem
    // means the limit was reached, and without a State there is nothing to look up.
    if (!found) return state_ && problem.empty() ? state_->byKey[key] : kDeviceRgb;
    std::string bytes;
    if (!readProfile(bytes, problem)) return kDeviceRgb;
    Profile profile = openBytes(bytes);
    if (!profile) {
        problem = "Little CMS cannot read its profile";
        return kDeviceRgb;
    }
    // Checked before the transforms are made, since they are asked for with three-component RGB
    // input.
    if (cmsGetColorSpace(profile.get()) != cmsSigRgbData) {
        problem = "its profile is " + signatureText(cmsGetColorSpace(profile.get())) + ", not RGB";
        return kDeviceRgb;
    }
    return state_->adopt(*found, std::move(profile), problem);
}

// Goes the way of iccSource, with a profile built from the parameters in place of one read from
// bytes.
ColorSource CmykConversion::calRgbSource(uint64_t key, const ParameterReader& readParameters,
                                         std::string& problem) {
    ColorSource* found = state_ ? state_->newSource(key, problem) : nullptr;
    if (!found) return state_ && problem.empty() ? state_->byKey[key] : kDeviceRgb;
    CalRgbParameters parameters;
    if (!readParameters(parameters, problem)) return kDeviceRgb;
    Profile profile = calRgbProfile(parameters);
    if (!profile) {
        problem = "its white point, gamma or matrix is out of range";
        return kDeviceRgb;
    }
    return state_->adopt(*found, std::move(profile), problem);
}

std::array<double, 4> CmykConversion::fractions(double red, double green, double blue,
                                                ColorSource source) {
    if (!state_) return cmykFractions(red, green, blue);
    // The components are limited before the lookup, so 1.2 and 1.0 share one cache entry.
    return state_->convert(source, unitInterval(red), unitInterval(green), unitInterval(blue));
}

void CmykConversion::row(const float* rgb, size_t count, uint8_t* cmyk, ColorSource source) {
    if (!state_) return convertRowToCmyk(rgb, count, cmyk);
    state_->convertRow(source, rgb, count, cmyk);
}

std::string CmykConversion::operands(double red, double green, double blue, ColorSource source) {
    return cmykOperands(fractions(red, green, blue, source));
}

std::string CmykConversion::color(double red, double green, double blue, bool stroke,
                                  ColorSource source) {
    return cmykColor(fractions(red, green, blue, source), stroke);
}

}  // namespace tint
