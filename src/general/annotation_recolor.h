// The annotations of the selected pages: their normal appearances recoloured
// like forms painted from the initial graphics state, and the colours of a
// field's default appearance (/DA) and appearance characteristics (/MK /BC,
// /BG), which a reader that rebuilds the appearance paints with.
#pragma once

#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "general/content_recolor.h"
#include "policy/color_policy.h"

namespace tint {

class FormRecolor;
class PageSelection;
class ResourceSet;
class RunContext;

class AnnotationRecolor {
  public:
    AnnotationRecolor(QPDF& pdf, RunContext& run, FormRecolor& forms,
                      std::vector<QPDFPageObjectHelper>& pages, const PageSelection& selection);

    // Recolours what the page's annotations paint; adds what their shown
    // appearances paint to `counts`. An annotation another selected page
    // showed is not recoloured again; one a page not selected shows, or one
    // written inside an /Annots array such a page shows, is changed in a copy
    // of the selected page's own.
    void recolorPage(QPDFPageObjectHelper& page, ResourceSet& resources, RecolorCounts& counts);

  private:
    struct Changes {
        QPDFObjectHandle appearances = QPDFObjectHandle::newNull();      // the new /AP
        std::string defaultAppearance;                                   // the new /DA, or ""
        QPDFObjectHandle characteristics = QPDFObjectHandle::newNull();  // the new /MK
        bool any() {
            return !appearances.isNull() || !defaultAppearance.empty() || !characteristics.isNull();
        }
    };
    struct Done {
        QPDFObjectHandle replacement = QPDFObjectHandle::newNull();  // the copy pages show instead
        RecolorCounts counts;  // what its shown appearance paints
    };

    Changes recolor(QPDFObjectHandle annotation, ResourceSet& resources, RecolorCounts& counts);
    QPDFObjectHandle recolorAppearances(QPDFObjectHandle annotation, ResourceSet& resources,
                                        RecolorCounts& counts);
    std::string recolorDefaultAppearance(QPDFObjectHandle annotation);
    QPDFObjectHandle recolorCharacteristics(QPDFObjectHandle annotation);
    // The process colour an opaque RGB colour gets; empty when it stays.
    std::string processColor(double red, double green, double blue);

    QPDF& pdf_;
    RunContext& run_;
    ColorPolicy policy_;
    FormRecolor& forms_;
    // Annotations, and /Annots arrays, that pages not selected show, and that
    // selected pages show more than once.
    std::set<QPDFObjGen> elsewhere_, shownAgain_;
    // Annotations recoloured so far that a selected page shows again: by
    // object, or for one written inside an /Annots array of its own object, by
    // that array and its place.
    std::map<std::pair<QPDFObjGen, int>, Done> done_;
};

}  // namespace tint
