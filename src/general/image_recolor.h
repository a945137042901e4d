// RGB images made DeviceCMYK for the plates: samples converted row by row
// through the colour policy, an Indexed image's lookup table alone, each
// image once for the run; the converted data waits in a store until qpdf
// writes it, so no more than one image is held decoded at a time.
#pragma once

#include <map>
#include <memory>
#include <qpdf/QPDF.hh>
#include <string>

namespace tint {

class PieceStore;
class RunContext;

// Whether `filter` (a name, or an array of names) names the filter `name`.
bool hasFilter(QPDFObjectHandle filter, const char* name);

class ImageRecolor {
  public:
    ImageRecolor(QPDF& pdf, RunContext& run, std::shared_ptr<PieceStore> store);

    enum class Outcome { NotRgb, Converted, Left };
    struct Result {
        Outcome outcome = Outcome::NotRgb;
        QPDFObjectHandle copy = QPDFObjectHandle::newNull();  // the CMYK image, when converted
    };

    // An image XObject (not a stencil mask), converted once for the run.
    Result convert(QPDFObjectHandle image);
    // An inline image: its dictionary with full key and filter names and
    // its colour space resolved, and its data as it is in the content.
    Result convertInline(QPDFObjectHandle dictionary, const std::string& data);

  private:
    Result convertStream(QPDFObjectHandle image, const std::string& what);
    Result leave(const std::string& what, const std::string& reason);

    QPDF& pdf_;
    RunContext& run_;
    std::shared_ptr<PieceStore> store_;
    std::map<QPDFObjGen, Result> done_;
};

}  // namespace tint
