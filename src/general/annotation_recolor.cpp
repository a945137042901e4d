// Annotations recoloured once each, however many selected pages show them;
// what a page not selected shows is never changed.
#include "general/annotation_recolor.h"

#include "general/content_lexer.h"
#include "general/form_recolor.h"
#include "general/resource_set.h"
#include "policy/color_operators.h"
#include "run/page_selection.h"
#include "run/run_context.h"
#include "text/number_reading.h"
#include "text/tokenizer.h"

namespace tint {

namespace {

// Recolours annotations in two phases. The constructor first scans every page's /Annots and
// records which objects unselected pages show and which ones selected pages meet repeatedly;
// recolorPage relies on both sets to choose between editing in place, editing a copy and reusing
// an earlier result from done_. For a new annotation, recolor gathers replacement /AP, /DA and /MK
// values without writing them to it, and recolorPage then sets those that changed. Appearance
// streams go through forms_, while the colours in /DA and /MK go through processColor.
constexpr int kMaxFieldDepth = 32;

// The numbers of an array of three, as an RGB colour.
bool rgbArray(QPDFObjectHandle array, double* rgb) {
    if (!array.isArray() || array.getArrayNItems() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        QPDFObjectHandle item = array.getArrayItem(i);
        // A false return can leave rgb partly filled, so callers read it only after true.
        if (!item.isNumber()) return false;
        rgb[i] = item.getNumericValue();
    }
    return true;
}

}  // namespace

AnnotationRecolor::AnnotationRecolor(QPDF& pdf, RunContext& run, FormRecolor& forms,
                                     std::vector<QPDFPageObjectHelper>& pages,
                                     const PageSelection& selection)
    : pdf_(pdf), run_(run), policy_(run.config), forms_(forms) {
    // One pass over every page's annotations: what pages not selected show,
    // and what selected pages show more than once.
    std::set<QPDFObjGen> shownOnce;
    for (size_t i = 0; i < pages.size(); ++i) {
        // The selection counts pages from 1, so index 0 is asked about as page 1.
        bool selected = selection.contains(static_cast<int64_t>(i) + 1);
        QPDFObjectHandle annotations = pages[i].getObjectHandle().getKey("/Annots");
        if (!annotations.isArray()) continue;
        // If selected pages 1 and 3 both show object 12, page 1 puts it in shownOnce, and page 3's
        // failed insert moves it on to shownAgain_. An object listed twice on one selected page
        // counts as shown again too.
        auto note = [&](QPDFObjGen id) {
            if (!selected)
                elsewhere_.insert(id);
            else if (!shownOnce.insert(id).second)
                shownAgain_.insert(id);
        };
        // An annotation written directly in the array has no object id of its own, so the array's
        // id is noted to stand for it.
        if (annotations.isIndirect()) note(annotations.getObjGen());
        for (QPDFObjectHandle annotation : annotations.aitems())
            if (annotation.isIndirect()) note(annotation.getObjGen());
    }
}

void AnnotationRecolor::recolorPage(QPDFPageObjectHelper& page, ResourceSet& resources,
                                    RecolorCounts& counts) {
    QPDFObjectHandle pageObject = page.getObjectHandle();
    QPDFObjectHandle annotations = pageObject.getKey("/Annots");
    if (!annotations.isArray()) return;
    const bool arrayShared = annotations.isIndirect();  // other pages may show it too
    const bool arrayElsewhere = arrayShared && elsewhere_.count(annotations.getObjGen()) > 0;
    // Null means the page still points at a shared array. setItem then copies that array on the
    // first replacement and gives the page the copy, so other pages keep their entries; later
    // replacements go into the same copy. A direct array belongs to this page and is edited in
    // place.
    QPDFObjectHandle ownArray = arrayShared ? QPDFObjectHandle::newNull() : annotations;
    auto setItem = [&](int i, QPDFObjectHandle item) {
        if (ownArray.isNull()) {
            ownArray = annotations.shallowCopy();
            pageObject.replaceKey("/Annots", ownArray);
        }
        ownArray.setArrayItem(i, item);
    };
    int count = annotations.getArrayNItems();
    for (int i = 0; i < count; ++i) {
        QPDFObjectHandle annotation = annotations.getArrayItem(i);
        if (!annotation.isDictionary()) continue;
        std::string place = "annotation " + std::to_string(i + 1);
        // Only what another selected page shows too is kept for it.
        std::pair<QPDFObjGen, int> key = annotation.isIndirect()
                                             ? std::make_pair(annotation.getObjGen(), -1)
                                             : std::make_pair(annotations.getObjGen(), i);
        // Object 12 has the key {12, -1}, and the third direct annotation in array 40 has {40, 2};
        // -1 is no array index, so the two forms cannot collide.
        bool shared = (annotation.isIndirect() || arrayShared) && shownAgain_.count(key.first) > 0;
        if (shared) {
            auto found = done_.find(key);
            if (found != done_.end()) {
                // The counts are added for each showing, even though the recolouring ran once. A
                // null replacement means the annotation was edited in place or needed no change,
                // so this page's entry is already right.
                counts.add(found->second.counts, place);
                if (!found->second.replacement.isNull()) setItem(i, found->second.replacement);
                continue;
            }
        }
        Done done;
        Changes changes = recolor(annotation, resources, done.counts);
        counts.add(done.counts, place);
        if (changes.any()) {
            bool elsewhere = annotation.isIndirect() ? elsewhere_.count(annotation.getObjGen()) > 0
                                                     : arrayElsewhere;
            QPDFObjectHandle target = annotation;
            if (elsewhere) {
                target = annotation.shallowCopy();
                // An indirect annotation's copy becomes a new object, which later selected pages
                // can refer to through done_. A direct one stays direct in the page's own array.
                if (annotation.isIndirect()) target = pdf_.makeIndirectObject(target);
                done.replacement = target;
                setItem(i, target);
            }
            // These edits reach the array even though setItem ran first, because handles to one
            // object share its contents.
            if (!changes.appearances.isNull()) target.replaceKey("/AP", changes.appearances);
            if (!changes.defaultAppearance.empty())
                target.replaceKey("/DA", QPDFObjectHandle::newString(changes.defaultAppearance));
            if (!changes.characteristics.isNull())
                target.replaceKey("/MK", changes.characteristics);
        }
        // Stored even when nothing changed, so that the next page showing it skips the work but
        // still gets its counts.
        if (shared) done_.emplace(key, std::move(done));
    }
}

AnnotationRecolor::Changes AnnotationRecolor::recolor(QPDFObjectHandle annotation,
                                                      ResourceSet& resources,
                                                      RecolorCounts& counts) {
    Changes changes;
    changes.appearances = recolorAppearances(annotation, resources, counts);
    changes.defaultAppearance = recolorDefaultAppearance(annotation);
    changes.characteristics = recolorCharacteristics(annotation);
    return changes;
}

// Every normal appearance (a check box has /On and /Off); only the one shown,
// of an annotation not hidden, is counted.
QPDFObjectHandle AnnotationRecolor::recolorAppearances(QPDFObjectHandle annotation,
                                                       ResourceSet& resources,
                                                       RecolorCounts& counts) {
    QPDFObjectHandle appearances = annotation.getKey("/AP");
    if (!appearances.isDictionary()) return QPDFObjectHandle::newNull();
    QPDFObjectHandle normal = appearances.getKey("/N");
    QPDFObjectHandle flags = annotation.getKey("/F");
    // Tests the bit of value 2: /F 6 is hidden, /F 4 is not, and a missing or non-integer /F
    // counts as not hidden.
    bool hidden = flags.isInteger() && (flags.getIntValue() & 2) != 0;
    QPDFObjectHandle shownState = annotation.getKey("/AS");
    auto recolorOne = [&](QPDFObjectHandle stream, bool shown) {
        FormRecolor::Result result = forms_.recolor(stream, InheritedState{}, resources);
        if (shown && !hidden) counts.add(result.counts);
        return result.copy;
    };
    QPDFObjectHandle newNormal = QPDFObjectHandle::newNull();
    if (normal.isStream()) {
        newNormal = recolorOne(normal, true);
    } else if (normal.isDictionary()) {
        for (const std::string& key : normal.getKeys()) {
            QPDFObjectHandle state = normal.getKey(key);
            if (!state.isStream()) continue;
            // Without a matching /AS name no state counts as shown, yet each stream is still
            // recoloured, since a viewer may switch to it later.
            QPDFObjectHandle copy =
                recolorOne(state, shownState.isName() && shownState.getName() == key);
            if (copy.isNull()) continue;
            // The copy is made at the first changed state. States left alone keep their streams,
            // and the original dictionary stays intact for whatever else refers to it.
            if (newNormal.isNull()) newNormal = normal.shallowCopy();
            newNormal.replaceKey(key, copy);
        }
    }
    if (newNormal.isNull()) return newNormal;
    // Only /N is replaced; other entries, such as the rollover and down appearances, carry over.
    QPDFObjectHandle newAppearances = appearances.shallowCopy();
    newAppearances.replaceKey("/N", newNormal);
    return newAppearances;
}

std::string AnnotationRecolor::processColor(double red, double green, double blue) {
    // The decision is taken for a fully opaque colour, hence the 0xFF alpha.
    ColorDecision decision = policy_.decide(colorKey(0xFF, rgbValue(red, green, blue)));
    if (decision.resolution == Resolution::Left) return {};
    if (decision.resolution == Resolution::Mapped) {
        if (decision.colors->empty()) return "0 0 0 0";  // no ink
        // Only the first mapped colour is used. If it yields no components, control falls through
        // to the general conversion, as for a colour that is neither left nor mapped.
        std::string components =
            processComponents(decision.colors->front(), run_.config.spotColors);
        if (!components.empty()) return components;
    }
    return run_.conversion.operands(red, green, blue);
}

// The /DA in force: the annotation's own, a field widget's from its field or
// the document's form. Its RGB colour operators as the policy has them, set
// on the annotation itself; "" when nothing changes.
std::string AnnotationRecolor::recolorDefaultAppearance(QPDFObjectHandle annotation) {
    QPDFObjectHandle appearance = annotation.getKey("/DA");
    if (annotation.getKey("/Subtype").isNameAndEquals("/Widget")) {
        QPDFObjectHandle field = annotation;
        // The nearest ancestor with a string /DA wins. The depth limit ends the walk when /Parent
        // links form a loop.
        for (int depth = 0; !appearance.isString() && depth < kMaxFieldDepth; ++depth) {
            field = field.getKey("/Parent");
            if (!field.isDictionary()) break;
            appearance = field.getKey("/DA");
        }
        if (!appearance.isString()) appearance = pdf_.getRoot().getKey("/AcroForm").getKey("/DA");
    }
    if (!appearance.isString()) return {};
    std::string text = appearance.getStringValue();
    std::string out;
    size_t copied = 0;
    bool changed = false;
    ContentLexer lexer(text);
    std::vector<ContentToken> operands;
    for (ContentToken token = lexer.next(); token.kind != TokenKind::End; token = lexer.next()) {
        if (token.kind != TokenKind::Operator) {
            // Operands pile up until an operator arrives; comments are dropped so they cannot be
            // taken for one of the three numbers.
            if (token.kind != TokenKind::Comment) operands.push_back(token);
            continue;
        }
        std::string_view word = lexer.text(token);
        double rgb[3];
        bool numbers = (word == "rg" || word == "RG") && operands.size() >= 3;
        for (size_t i = 0; numbers && i < 3; ++i) {
            // The last three operands are the colour, so extra ones before them are ignored and
            // stay in the text.
            const ContentToken& operand = operands[operands.size() - 3 + i];
            numbers = (operand.kind == TokenKind::Integer || operand.kind == TokenKind::Real) &&
                      readPdfReal(lexer.text(operand), rgb[i]);
        }
        std::string components = numbers ? processColor(rgb[0], rgb[1], rgb[2]) : std::string();
        if (!components.empty()) {
            // Four components need the CMYK operator and any other number keeps the RGB one; the
            // upper-case form sets the stroke colour.
            bool cmyk = splitTokens(components, " ").size() == 4;
            bool stroke = word == "RG";
            size_t start = operands[operands.size() - 3].start;
            // Text between replacements is copied byte for byte. In "/Helv 12 Tf 1 0 0 rg" the
            // colour starts at offset 12 and the operator ends at 20, so components "0 1 1 0" give
            // "/Helv 12 Tf 0 1 1 0 k".
            out.append(text, copied, start - copied);
            out += components;
            out += cmyk ? (stroke ? " K" : " k") : (stroke ? " RG" : " rg");
            copied = token.end;
            changed = true;
        }
        // Cleared after every operator, changed or not, so one operator's operands never reach the
        // next.
        operands.clear();
    }
    if (!changed) return {};
    // Adds what follows the last replaced operator.
    out.append(text, copied, std::string::npos);
    return out;
}

// /MK's border and background colours, when RGB, as the policy has them.
QPDFObjectHandle AnnotationRecolor::recolorCharacteristics(QPDFObjectHandle annotation) {
    QPDFObjectHandle characteristics = annotation.getKey("/MK");
    if (!characteristics.isDictionary()) return QPDFObjectHandle::newNull();
    QPDFObjectHandle changed = QPDFObjectHandle::newNull();
    for (const char* key : {"/BC", "/BG"}) {
        double rgb[3];
        // Arrays of another length, such as one grey or four CMYK numbers, are left as they are.
        if (!rgbArray(characteristics.getKey(key), rgb)) continue;
        std::string components = processColor(rgb[0], rgb[1], rgb[2]);
        if (components.empty()) continue;
        if (changed.isNull()) changed = characteristics.shallowCopy();
        // The array's length tells a reader the colour space, so four components turn the entry
        // into CMYK without an operator.
        changed.replaceKey(key, QPDFObjectHandle::parse("[" + components + "]"));
    }
    return changed;
}

}  // namespace tint
