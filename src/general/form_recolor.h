// Forms, tiling-pattern cells and Type 3 glyphs recoloured as they are
// painted: one copy per distinct recolouring, made once for the run; the
// originals never change, so nothing another page shows changes either.
#pragma once

#include <array>
#include <map>
#include <qpdf/QPDF.hh>
#include <string>
#include <vector>

#include "general/content_recolor.h"
#include "pdf/input_bytes.h"

namespace tint {

class ImageRecolor;
class InkNames;
class InkRename;
class ResourceSet;
class ShadingRecolor;
class RunContext;

class FormRecolor {
  public:
    // `inputSize` bounds the recolouring of forms (what it reads, writes and
    // keeps), however often and in however many ways they are painted.
    FormRecolor(QPDF& pdf, RunContext& run, InkNames& inks, size_t inputSize);

    struct Result {
        QPDFObjectHandle copy =
            QPDFObjectHandle::newNull();  // null when the stream paints as it is
        RecolorCounts counts;             // what its content painted
    };
    // `stream` (a form or a coloured pattern's cell) as painted with
    // `inherited` in force from content that reads `painter`.
    Result recolor(QPDFObjectHandle stream, const InheritedState& inherited, ResourceSet& painter);

    // A Type 3 font's glyphs as shown with `inherited` in force from content
    // that reads `painter` (`name` is the font's resource name there): the
    // glyph procedures that set their own colour (d0) are recoloured like
    // forms; those that take the text's (d1) are left as they are.
    struct Glyphs {
        QPDFObjectHandle copy =
            QPDFObjectHandle::newNull();         // the font with its glyphs recoloured, or null
        std::vector<RecolorCounts> counts;       // what each d0 glyph painted
        std::array<int32_t, 256> glyphOfCode{};  // index into counts; -1: no d0 glyph
    };
    const Glyphs& recolorGlyphs(QPDFObjectHandle font, const std::string& name,
                                const InheritedState& inherited, ResourceSet& painter);
    // Whether a Type 3 font has glyph procedures that set their own colour.
    bool paintsOwnColours(QPDFObjectHandle font, const std::string& name, ResourceSet& painter);

    InkNames& inks() { return inks_; }

    // Counts keep where each key paints, for an inventory or a report; grey
    // and CMYK colours then get keys even where no entry maps them.
    bool recordUses = false;
    // Set when the run converts to CMYK: what converts the RGB images and
    // shadings painted; forms' transparency groups then blend in CMYK too.
    ImageRecolor* images = nullptr;
    ShadingRecolor* shadings = nullptr;
    // Set when entries name input inks: what renames them in images,
    // shadings and DeviceN colours.
    InkRename* renames = nullptr;

  private:
    static constexpr size_t kMaxDepth = 32;
    // What one recolouring keeps besides the bytes it reads and writes (its
    // memo, resources and copy); it bounds how many a run makes.
    static constexpr size_t kRecolorCost = 4096;

    bool enter(QPDFObjGen id);
    bool readContent(QPDFObjectHandle stream, InputBytes& data, const char* what);
    void charge(size_t bytes, QPDFObjGen id);
    std::string fontKey(QPDFObjectHandle font, const std::string& name, ResourceSet& painter);

    QPDF& pdf_;
    RunContext& run_;
    InkNames& inks_;
    size_t bytesLeft_;
    std::map<std::string, Result> done_;
    std::map<std::string, Glyphs> glyphsDone_;
    std::map<std::string, bool> ownColours_;
    std::vector<QPDFObjGen> painting_;  // the forms being recoloured, outermost first
    bool toldCycle_ = false, toldDepth_ = false;
};

// A transparency group dictionary that blends in an RGB space, as a copy
// that blends in DeviceCMYK; null when it needs no change.
QPDFObjectHandle cmykGroup(QPDFObjectHandle group);

// Puts `text` into `copy` as its data, compressed when `original`'s was.
void setStreamText(QPDFObjectHandle copy, QPDFObjectHandle original, const std::string& text);

}  // namespace tint
