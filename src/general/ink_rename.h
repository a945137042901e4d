// Input inks renamed where a page paints them without a colour operator:
// the Separation or DeviceN space of an image, a shading or a DeviceN colour
// takes the ink a spotName entry maps it to, each object once for the run.
// A Separation image whose entry asks for one other colour (CMYK, RGB, a
// spot at a tint, no ink) paints it through an indexed space instead, and a
// Separation shading whose entry asks for CMYK is converted to it.
#pragma once

#include <map>
#include <qpdf/QPDF.hh>
#include <set>
#include <string>
#include <vector>

#include "config/color_records.h"

namespace tint {

class InkNames;
class RunContext;

class InkRename {
  public:
    InkRename(QPDF& pdf, RunContext& run, InkNames& inks) : pdf_(pdf), run_(run), inks_(inks) {}

    // Whether the configuration names any input ink.
    static bool wanted(const RunContext& run);

    struct Result {
        QPDFObjectHandle copy = QPDFObjectHandle::newNull();  // null: unchanged
        std::vector<uint32_t> inks;  // the input inks renamed, by the configuration's index
        std::vector<uint32_t> kept;  // those an entry names but that stay
        std::string why;             // why they stay
    };
    // `space` (a Separation, DeviceN or Indexed space on one of them) with
    // its inks renamed; unchanged when none is, or when it cannot be (a
    // warning then names `what`).
    Result space(QPDFObjectHandle space, const std::string& what);
    // A shading, stream or dictionary, whose /ColorSpace has renamed inks: a
    // copy that paints them; a Separation one converted when its ink's
    // entry asks for CMYK.
    Result shading(QPDFObjectHandle shading, const std::string& what);
    // An image XObject whose /ColorSpace has renamed inks, or a Separation
    // image indexed on its entry's colour (ink_indexed.cpp).
    Result image(QPDFObjectHandle image, const std::string& what);
    // An inline image (its dictionary as inlineImageDictionary gives it, its
    // data as in the content) the same way: the copy is an image XObject.
    Result inlineImage(QPDFObjectHandle dictionary, const std::string& data);
    // A shading pattern whose shading has renamed inks: a copy.
    Result pattern(QPDFObjectHandle pattern, const std::string& what);

  private:
    // The configured ink that `ink` is painted in instead; empty when no
    // entry names it, or when its entry asks for more than another ink at
    // full tint (`reason` then says what).
    std::string target(const std::string& ink, std::string& reason, Result& result);
    // The output colours the entry for input ink `ink` (its index) maps it
    // to at any alpha; null when no entry maps it.
    const std::vector<ColorSpec>* entryColors(uint32_t ink) const;
    // What renaming does to `space`, once for an indirect one; no warning.
    Result lookup(QPDFObjectHandle space);
    using Converter = QPDFObjectHandle (InkRename::*)(QPDFObjectHandle, uint32_t, std::string&);
    Result painted(QPDFObjectHandle object, const std::string& what, Converter other);
    void warnKept(const std::string& what, const Result& result);
    // A copy of a Separation image whose samples index its ink's entry
    // colour at each tint; null (with `why`) when it cannot be.
    QPDFObjectHandle indexedImage(QPDFObjectHandle image, uint32_t ink, std::string& why);
    // A copy of a Separation shading in the CMYK colour its ink's entry
    // asks for, at each tint (ink_shading.cpp); null (with `why`) when it cannot be.
    QPDFObjectHandle convertedShading(QPDFObjectHandle shading, uint32_t ink, std::string& why);
    Result renamedSpace(QPDFObjectHandle space, std::string& reason, int depth);
    Result deviceN(QPDFObjectHandle space, std::string& reason);

    QPDF& pdf_;
    RunContext& run_;
    InkNames& inks_;
    std::map<QPDFObjGen, Result> done_;
    std::set<std::string> warned_;
};

}  // namespace tint
