// RGB shadings made DeviceCMYK: their functions converted (a sampled
// function sample by sample, any other sampled finely enough that the
// conversion between samples stays within 1/255), mesh vertices one by one,
// /Background too; each shading once for the run.
#pragma once

#include <map>
#include <qpdf/QPDF.hh>
#include <string>

#include "general/function_sampling.h"
#include "policy/cmyk_conversion.h"

namespace tint {

class PdfFunction;
class RunContext;

class ShadingRecolor {
  public:
    ShadingRecolor(QPDF& pdf, RunContext& run) : pdf_(pdf), run_(run) {}

    // The CMYK copy of a shading in an RGB space; null (with a warning)
    // when it is left as it is.
    QPDFObjectHandle convert(QPDFObjectHandle shading);
    // The same for a shading pattern: a copy that paints the CMYK shading.
    QPDFObjectHandle convertPattern(QPDFObjectHandle pattern);

  private:
    QPDFObjectHandle convertNew(QPDFObjectHandle shading, std::string& error);
    QPDFObjectHandle cmykFunction(QPDFObjectHandle function, size_t inputs, std::string& error);
    QPDFObjectHandle stitchedCmyk(const PdfFunction& function, std::string& error, int depth = 0);
    QPDFObjectHandle sampledCmyk(const RgbAt& rgb, const PdfFunction& first, std::string& error);
    bool convertMesh(QPDFObjectHandle shading, int type, QPDFObjectHandle copy, std::string& error);

    QPDF& pdf_;
    RunContext& run_;
    std::map<QPDFObjGen, QPDFObjectHandle> done_, patterns_;
    ColorSource source_ = kDeviceRgb;  // of the shading being converted
};

}  // namespace tint
