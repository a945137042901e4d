// The resources of a page or form as the general engine reads and extends
// them: colour spaces, graphics states and XObjects by name, new Separation
// spaces, derived states and recoloured copies of forms and patterns.
#pragma once

#include <map>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <string>
#include <unordered_map>

#include "config/color_records.h"
#include "general/ink_names.h"

namespace tint {

class RunContext;

// IndexedRgb: an /Indexed space on an RGB base, whose every index paints an RGB colour.
enum class SpaceKind : uint8_t { Gray, Rgb, Cmyk, Pattern, IndexedRgb, Separation, Other };

// What a colour space object selects.
SpaceKind kindOfSpaceObject(QPDFObjectHandle space);
// Whether an image or shading (its dictionary or stream) paints in an RGB
// space, an indexed one on an RGB base included.
bool paintsRgb(QPDFObjectHandle object);
// The /ColorSpace of an image or shading; null when it has none.
QPDFObjectHandle paintedSpace(QPDFObjectHandle object);

struct StateFacts {
    bool known = false;       // the name is in the resources' /ExtGState
    double fillOpacity = -1;  // its /ca clamped to 0..1, or -1 when it sets none
};

class ResourceSet {
  public:
    // `owner` is the page dictionary or the form's stream, whose own
    // /Resources (or, when it has none, `resources`) are read.
    ResourceSet(QPDF& pdf, InkNames& inks, QPDFObjectHandle owner, QPDFObjectHandle resources);
    // A page's, with its inherited resources and inks of its own.
    ResourceSet(QPDF& pdf, QPDFPageObjectHelper page, RunContext& run);
    ~ResourceSet();
    ResourceSet(const ResourceSet&) = delete;
    ResourceSet& operator=(const ResourceSet&) = delete;

    // What a colour-space operand (a name without "/") selects.
    SpaceKind colorSpace(const std::string& name);
    QPDFObjectHandle colorSpaceObject(const std::string& name);
    StateFacts graphicsState(const std::string& name);
    // An /XObject, /Pattern or /Shading resource by name; null when missing.
    QPDFObjectHandle resource(const char* category, const std::string& name);

    // The resource name of a spot colour's Separation space, made on first
    // use; empty when the configuration does not define the ink.
    std::string separation(const std::string& spotName);
    // The resource name of the pattern space an uncoloured pattern is painted
    // in with `color` (null: converted to CMYK); empty for an ink the
    // configuration does not define.
    std::string patternSpace(const ColorSpec* color);
    // The resource name of the None separation, which paints nothing.
    std::string noneSpace();

    // The RGB colour (components 0..1) that `index` selects in the indexed
    // space `name` on an RGB base; false when its table cannot be read. The
    // index is rounded and kept within the table, as readers do.
    bool indexedColor(const std::string& name, double index, double* rgb);

    // The state to paint `color` in when `baseName` is in force (empty: no
    // state was set here; `opacity` is then the fill opacity in force); the
    // base name itself when the colour asks for nothing new.
    std::string derivedState(const std::string& baseName, const ColorSpec& color,
                             double opacity = 1.0);

    // A name for another resources' colour space `object` in these resources.
    std::string adoptSpace(const std::string& name, QPDFObjectHandle object);
    // A new name under which `object` (a recoloured copy) is in `category`.
    std::string bind(const char* category, QPDFObjectHandle object);
    // `object` (a converted copy that paints the same wherever it is
    // painted) in place of the resource `name` of `category`.
    void replace(const char* category, const std::string& name, QPDFObjectHandle object) {
        added_[category][name] = object;
        replaced_ = true;
    }
    // Whether a resource was replaced: the owner then needs its copy even
    // when its content is unchanged.
    bool replacedAny() const { return replaced_; }

    // Puts what was made into the owner's own resources (or `owner`'s); the
    // resource dictionaries changed are copies, so nothing shared changes.
    void install(QPDFObjectHandle owner = QPDFObjectHandle::newNull());

    // The resources read; identifies what a form without its own inherits.
    QPDFObjectHandle dictionary() const { return resources_; }
    // Distinguishes resource sets that live at the same time or one after another.
    uint64_t serial() const { return serial_; }

  private:
    QPDFObjectHandle resourceDictionary(const char* key);
    std::set<std::string>& namesInUse(const char* category);
    std::string freshName(const char* category, const char* prefix);
    std::string runSpace(const InkNames::Ink& made, SpaceKind kind);
    std::string makeDerivedState(const std::string& baseName, const ColorSpec& color,
                                 double opacity);

    QPDF& pdf_;
    std::unique_ptr<InkNames> ownInks_;
    InkNames& inks_;
    QPDFObjectHandle owner_;
    QPDFObjectHandle resources_;
    std::map<std::string, SpaceKind> spaces_;
    std::map<std::string, StateFacts> states_;
    std::map<std::string, std::string> separations_;  // ink name -> resource name
    std::map<std::string, std::string> runSpaces_;    // InkNames' name -> resource name
    struct Palette {
        bool read = false;
        int highest = 0;
        std::string table;  // three bytes per index
    };
    std::map<std::string, Palette> palettes_;
    // Category (/ColorSpace, /ExtGState, /XObject, /Pattern) -> name -> object.
    std::map<std::string, std::map<std::string, QPDFObjectHandle>> added_;
    bool replaced_ = false;  // by replace()
    std::map<std::string, std::set<std::string>> usedNames_;
    std::map<std::pair<std::string, QPDFObjGen>, std::string> bound_;
    // Derived state names by what decides them: painting asks again and
    // again for the same few, and naming one means formatting numbers.
    std::unordered_map<std::string, std::string> derivedNames_;
    uint64_t serial_;
};

}  // namespace tint
