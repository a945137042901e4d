// Forms and tiling-pattern cells recoloured as they are painted: one copy per
// distinct recolouring, made once for the run; the originals never change, so
// nothing another page shows changes either.
#pragma once

#include <map>
#include <qpdf/QPDF.hh>
#include <string>
#include <vector>

#include "general/content_recolor.h"

namespace tint {

class ImageRecolor;
class InkNames;
class ResourceSet;
class ShadingRecolor;
class RunContext;

class FormRecolor {
  public:
    // `inputSize` bounds the content read for forms, however often they are painted.
    FormRecolor(QPDF& pdf, RunContext& run, InkNames& inks, size_t inputSize);

    struct Result {
        QPDFObjectHandle copy =
            QPDFObjectHandle::newNull();  // null when the stream paints as it is
        RecolorCounts counts;             // what its content painted
    };
    // `stream` (a form or a coloured pattern's cell) as painted with
    // `inherited` in force from content that reads `painter`.
    Result recolor(QPDFObjectHandle stream, const InheritedState& inherited, ResourceSet& painter);

    InkNames& inks() { return inks_; }

    bool recordUses = false;  // counts keep where each key paints, for an inventory
    // Set when the run converts to CMYK: what converts the RGB images and
    // shadings painted; forms' transparency groups then blend in CMYK too.
    ImageRecolor* images = nullptr;
    ShadingRecolor* shadings = nullptr;

  private:
    static constexpr size_t kMaxDepth = 32;

    QPDF& pdf_;
    RunContext& run_;
    InkNames& inks_;
    size_t bytesLeft_;
    std::map<std::string, Result> done_;
    std::vector<QPDFObjGen> painting_;  // the forms being recoloured, outermost first
    bool toldCycle_ = false, toldDepth_ = false;
};

// A transparency group dictionary that blends in an RGB space, as a copy
// that blends in DeviceCMYK; null when it needs no change.
QPDFObjectHandle cmykGroup(QPDFObjectHandle group);

// Puts `text` into `copy` as its data, compressed when `original`'s was.
void setStreamText(QPDFObjectHandle copy, QPDFObjectHandle original, const std::string& text);

}  // namespace tint
