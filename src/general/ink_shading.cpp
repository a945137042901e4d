// Separation shadings whose ink an entry maps to one CMYK colour: the
// shading's function is sampled into one that gives that colour at each tint.
#include <cmath>

#include "general/function_sampling.h"
#include "general/ink_rename.h"
#include "general/pdf_function.h"
#include "policy/color_operators.h"
#include "policy/color_policy.h"
#include "run/run_context.h"

namespace tint {

// painted calls this when a Separation shading's ink has an entry that renaming cannot express.
// The tint function is read, sampled, and replaced by one with four outputs; null with `why` set
// leaves the shading in its ink.
QPDFObjectHandle InkRename::convertedShading(QPDFObjectHandle shading, uint32_t ink,
                                             std::string& why) {
    const QPDFObjectHandle none = QPDFObjectHandle::newNull();
    const std::string& name = run_.config.inputInks.at(ink);
    const std::vector<ColorSpec>* colors = entryColors(ink);
    const ColorSpec* color = colors != nullptr && colors->size() == 1 ? &colors->front() : nullptr;
    if (color == nullptr || color->kind != ColorKind::Cmyk || color->overprint ||
        color->opacity >= 0) {
        why = "its entry for input ink \"" + name +
              "\" asks for other than one CMYK colour, which is all a shading in it can take";
        return none;
    }
    std::vector<double> values = outputColorValues(*color);
    if (values.size() != 4) {
        why = "its entry's colour cannot be used";
        return none;
    }
    std::array<double, 4> full{};
    for (size_t i = 0; i < 4; ++i) full[i] = unitInterval(values[i]);
    // The four components scale together with the tint: a full colour of 0.2 0.8 0 0 at tint 0.5
    // gives 0.1 0.4 0 0.
    auto atTint = [&full](double tint) {
        tint = unitInterval(tint);
        return std::array<double, 4>{full[0] * tint, full[1] * tint, full[2] * tint,
                                     full[3] * tint};
    };

    QPDFObjectHandle dict = shading.isStream() ? shading.getDict() : shading;
    QPDFObjectHandle type = dict.getKey("/ShadingType");
    const long long kind = type.isInteger() ? type.getIntValue() : 0;
    // Types 1 to 3 are dictionaries and types 4 to 7 are streams, so a type 2 shading given as a
    // stream is refused, as is a type 4 one given as a dictionary. A missing type counts as 0 and
    // fails too.
    if (kind < 1 || kind > 7 || (kind >= 4) != shading.isStream()) {
        why = "it has no valid /ShadingType";
        return none;
    }
    QPDFObjectHandle function = dict.getKey("/Function");
    // An array of one function means the same as the function alone. It is unwrapped first so that
    // the checks below see a single form.
    if (function.isArray() && function.getArrayNItems() == 1) function = function.getArrayItem(0);
    if (function.isNull()) {
        why = "its tints are given vertex by vertex, which are not converted";
        return none;
    }
    std::string error;
    std::unique_ptr<PdfFunction> tints = PdfFunction::read(function, error);
    // A type 1 function takes a point's x and y; the other types feed it one parametric value.
    const size_t inputs = kind == 1 ? 2 : 1;
    if (!tints || tints->outputs() != 1 || tints->inputs() != inputs) {
        why = tints ? "its function does not give one tint" : error;
        return none;
    }
    // The tint goes through the sampling in the place of red.
    RgbAt tintAt = [&tints](const double* point, double* out) {
        // The function has one output and writes only out[0]. The other two places are set to zero
        // so that the sampling does not read leftover values.
        out[1] = out[2] = 0;
        return tints->evaluate(point, out);
    };
    CmykAt cmykAt = [&atTint](const double* tint) { return atTint(tint[0]); };
    CmykSamples samples;
    if (!sampleFunctionCmyk(tintAt, cmykAt, *tints, samples)) {
        why = "its function cannot be evaluated";
        return none;
    }
    // In a mesh with a function, the vertex data holds the function's input and not a colour, so
    // the stream's data can be copied unchanged.
    QPDFObjectHandle copy = shading.isStream() ? shading.copyStream() : shading.shallowCopy();
    QPDFObjectHandle copyDict = copy.isStream() ? copy.getDict() : copy;
    // The space and the function must change together, as /DeviceCMYK needs four values where the
    // old function gave one.
    copyDict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceCMYK"));
    copyDict.replaceKey("/Function", sampledFunction(pdf_, samples));
    // /Background is written in the shading's own space, so its single tint has to become four
    // CMYK values by the same scaling as the function's.
    QPDFObjectHandle background = dict.getKey("/Background");
    if (!background.isNull()) {
        if (!background.isArray() || background.getArrayNItems() != 1 ||
            !background.getArrayItem(0).isNumber()) {
            why = "its /Background is not one tint";
            return none;
        }
        QPDFObjectHandle values = QPDFObjectHandle::newArray();
        for (double value : atTint(background.getArrayItem(0).getNumericValue()))
            values.appendItem(QPDFObjectHandle::newReal(value, 4, true));
        copyDict.replaceKey("/Background", values);
    }
    // The copied stream is already an indirect object; a copied dictionary has to be made one.
    return copy.isStream() ? copy : pdf_.makeIndirectObject(copy);
}

}  // namespace tint
