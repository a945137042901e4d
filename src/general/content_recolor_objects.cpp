// ContentRecolor's part for what a content paints besides its own paths and
// text: forms, tiling-pattern cells, images and shadings, and the state a
// form inherits from where it is painted.
#include <algorithm>
#include <cstring>

#include "general/content_recolor.h"
#include "general/form_recolor.h"
#include "text/format_text.h"
#include "text/pdf_name.h"

namespace tint {

namespace {

// Appends the raw bytes of the double, not a decimal text, so two values give the same key only
// when they are bit for bit equal and nothing is lost to rounding.
void appendBits(std::string& to, double value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    to.append(bytes, sizeof bytes);
}

void appendSlot(std::string& to, const InheritedSlot& slot) {
    to += static_cast<char>(slot.kind);
    // A slot without a keyed colour adds its kind alone; the fields below count only when keyed is
    // set, as inherit and bequeath also treat them.
    if (!slot.keyed) return;
    to += static_cast<char>(slot.model);
    to += std::to_string(slot.ink);
    for (double component : slot.values) appendBits(to, component);
    to += slot.setterSetsSpace ? 'S' : 's';
    to += slot.original ? 'O' : 'o';
    // Each text goes in behind its length, so the borders stay clear whatever the texts hold: "ab"
    // and "c" give 2:ab1:c, while "a" and "bc" give 1:a2:bc.
    for (const std::string* part : {&slot.setter, &slot.space, &slot.output}) {
        to += std::to_string(part->size());
        to += ':';
        to += *part;
    }
    if (slot.spaceObject.isIndirect()) to += slot.spaceObject.getObjGen().unparse(' ');
}

}  // namespace

// Joins everything a form inherits into one string that serves for comparison, not for display: it
// holds raw bytes, NULs included. A field added to InheritedState that changes how a form is
// painted has to be added here too, or differing states would look alike.
std::string InheritedState::signature() const {
    std::string text;
    appendSlot(text, fill);
    text += '|';
    appendSlot(text, stroke);
    appendBits(text, fillOpacity);
    text += std::to_string(textMode);
    return text;
}

// A form's colour as the painter left it, with names of the painter's
// resources made names of the form's.
void ContentRecolor::inherit(Slot& slot, const InheritedSlot& from, bool stroke) {
    // Starts from an empty slot, so nothing of an earlier colour survives; an unkeyed colour then
    // carries over its kind only.
    slot = Slot{};
    slot.kind = from.kind;
    if (!from.keyed) return;
    slot.keyed = true;
    slot.model = from.model;
    slot.ink = from.ink;
    std::copy(from.values, from.values + 4, slot.values);
    slot.source = from.source;
    slot.setterSetsSpace = from.setterSetsSpace;
    // The slot holds views, so these strings own the bytes: 0 and 1 are the setters of fill and
    // stroke, 2 and 3 their spaces. They must outlive the slot and get their final values before
    // the views are taken below.
    std::string& setter = inheritedTexts_[stroke ? 1 : 0];
    std::string& space = inheritedTexts_[stroke ? 3 : 2];
    setter = from.setter;
    if (!from.space.empty()) {
        space = pdfNameOperand(resources_.adoptSpace(from.space, from.spaceObject));
        // Here the setter is the space operator itself and names the painter's resource, so it is
        // built anew: with the space adopted as /B, a fill gets "/B cs". Any other setter stays as
        // it was.
        if (from.setterSetsSpace) setter = space + (stroke ? " CS" : " cs");
    }
    slot.setter = setter;
    slot.space = space;
    // The output is in the input's space only if the painter left the colour unconverted;
    // otherwise the text in force is the painter's output.
    slot.spaceMatches = from.original;
    slot.outText = from.original ? selfContained(slot, stroke, true) : intern(from.output);
}

InheritedSlot ContentRecolor::bequeath(Slot& slot, bool stroke) {
    InheritedSlot out;
    out.kind = slot.kind;
    // An uncoloured pattern's colour is not passed on: the pattern is a
    // resource of the painter's. The form paints with the output's colour.
    if (!slot.keyed || !slot.pattern.empty()) return out;
    out.keyed = true;
    out.model = slot.model;
    out.ink = slot.ink;
    // The operator's text is decided here, before the form that uses it.
    if (slot.pending >= 0 && edits_[slot.pending].text == kPending)
        edits_[slot.pending].text = selfContained(slot, stroke, false);
    std::copy(slot.values, slot.values + 4, out.values);
    out.source = slot.source;
    out.setter = slot.setter;
    out.setterSetsSpace = slot.setterSetsSpace;
    if (!slot.space.empty()) {
        // The name means something only in the painter's resources, so the object goes with it for
        // inherit to adopt.
        out.space = decodeName(slot.space);
        out.spaceObject = resources_.colorSpaceObject(out.space);
    }
    // The text in force is that of the edit still open for this colour, or else the last one
    // written.
    uint32_t current = slot.pending >= 0 ? edits_[slot.pending].text : slot.outText;
    // Texts are compared by index, which relies on intern giving equal texts the same index. The
    // colour counts as original whether its setter stands alone or in the self-contained form.
    out.original =
        current == intern(std::string(slot.setter)) || current == selfContained(slot, stroke, true);
    if (!out.original && current < texts_.size()) out.output = texts_[current];
    return out;
}

void ContentRecolor::paintXObject() {
    if (operands_.size() != 1 || operands_[0].kind != TokenKind::Name) return;
    QPDFObjectHandle object = resources_.resource("/XObject", decodeName(text(operands_[0])));
    if (!object.isStream()) return;
    QPDFObjectHandle dict = object.getDict();
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    if (subtype.isNameAndEquals("/Form")) {
        paintForm(object);
        return;
    }
    if (!subtype.isNameAndEquals("/Image")) return;
    QPDFObjectHandle mask = dict.getKey("/ImageMask");
    // The mask is tested before any colour space, because a stencil has no colours of its own and
    // takes the fill colour.
    if (mask.isBool() && mask.getBoolValue())
        paintStencil(operandsStart_);
    else if (paintsRgb(dict))
        paintImage(object);
    else {
        noteInks(paintedSpace(object));
        renameInks("/XObject", decodeName(text(operands_[0])), object);
    }
}

void ContentRecolor::paintForm(QPDFObjectHandle form) {
    if (forms_ == nullptr) return;
    // The form paints with the colours in force: the output has them set here.
    applyFirst(state_.fill, need(state_.fill), false, operandsStart_);
    applyFirst(state_.stroke, need(state_.stroke), true, operandsStart_);
    InheritedState inherited;
    // Runs after both applyFirst calls, since bequeath reads the text they leave in force.
    inherited.fill = bequeath(state_.fill, false);
    inherited.stroke = bequeath(state_.stroke, true);
    inherited.fillOpacity = state_.fillOpacity;
    inherited.textMode = state_.textMode;
    FormRecolor::Result result = forms_->recolor(form, inherited, resources_);
    counts_.add(result.counts, "form " + decodeName(text(operands_[0])));
    // Without a copy the operand keeps its name and the form is painted as it is.
    if (result.copy.isNull()) return;
    std::string name = resources_.bind("/XObject", result.copy);
    const ContentToken& operand = operands_[0];
    // Only the name is replaced, the operator stays: for "/Fm1 Do" the edit removes the four bytes
    // of /Fm1.
    edits_.push_back({operand.start, operand.end - operand.start, intern(pdfNameOperand(name))});
}

void ContentRecolor::setPattern(Slot& slot) {
    if (operands_.empty() || operands_.back().kind != TokenKind::Name) return;
    const ContentToken operand = operands_.back();
    QPDFObjectHandle pattern = resources_.resource("/Pattern", decodeName(text(operand)));
    // A tiling pattern is a stream, a shading pattern a plain dictionary; both are read through
    // dict.
    QPDFObjectHandle dict = pattern.isStream() ? pattern.getDict() : pattern;
    if (!dict.isDictionary()) return;
    QPDFObjectHandle type = dict.getKey("/PatternType");
    if (type.isInteger() && type.getIntValue() == 2) {
        std::string name = decodeName(text(operand));
        if (!paintsRgb(dict.getKey("/Shading"))) {
            slot.rgbShading = false;
            noteInks(paintedSpace(dict.getKey("/Shading")));
            renameInks("/Pattern", name, pattern);
            return;
        }
        // Stays true when the conversion fails, so that countShadingFill can report the RGB
        // shading once something is painted with it.
        slot.rgbShading = !convertShadingPattern(name, pattern);
        return;
    }
    QPDFObjectHandle paint = dict.getKey("/PaintType");
    if (!pattern.isStream() || forms_ == nullptr || !paint.isInteger() || paint.getIntValue() != 1)
        return;
    // A coloured cell starts from the initial graphics state.
    FormRecolor::Result result = forms_->recolor(pattern, InheritedState{}, resources_);
    counts_.add(result.counts, "pattern " + decodeName(text(operand)));
    if (result.copy.isNull()) return;
    std::string name = resources_.bind("/Pattern", result.copy);
    edits_.push_back({operand.start, operand.end - operand.start, intern(pdfNameOperand(name))});
}

// Counts at each painting, not when the pattern is set, so an unused pattern adds nothing and one
// that both fills and strokes adds two. The kind is checked as well, as the flag alone doesn't
// show that a pattern is still the current colour.
void ContentRecolor::countShadingFill(bool fills, bool strokes) {
    if (fills && state_.fill.kind == SpaceKind::Pattern && state_.fill.rgbShading)
        ++counts_.rgbShadings;
    if (strokes && state_.stroke.kind == SpaceKind::Pattern && state_.stroke.rgbShading)
        ++counts_.rgbShadings;
}

// At ID: the inline image's dictionary is in the operands.
void ContentRecolor::inlineImage(const ContentToken& word) {
    imageDictStart_ = operandsStart_;
    imageDictEnd_ = word.start;
    bool mask = false;
    SpaceKind kind = SpaceKind::Other;
    uint32_t ink = 0;  // of a Separation space an entry names
    // Keys and values alternate. An array is a single operand, its opening token, so it doesn't
    // upset the pairs; a last key without a value is ignored.
    for (size_t i = 0; i + 1 < operands_.size(); i += 2) {
        std::string_view key = text(operands_[i]);
        const ContentToken& value = operands_[i + 1];
        if (key == "/IM" || key == "/ImageMask") {
            mask = text(value) == "true";
        } else if (key == "/CS" || key == "/ColorSpace") {
            ContentToken name = value;
            if (value.kind == TokenKind::ArrayOpen) {
                // [/Indexed base ...]: the base tells.
                ContentLexer lexer(content_.substr(0, operandsStart_));
                lexer.seek(value.end);
                ContentToken family = lexer.next();
                std::string_view word = lexer.text(family);
                if (word != "/I" && word != "/Indexed") continue;
                name = lexer.next();
            }
            if (name.kind == TokenKind::Name) {
                kind = resources_.colorSpace(decodeName(text(name)));
                if (kind == SpaceKind::Separation) ink = inkOf(text(name));
            }
        }
    }
    // Decided after the loop because the entries may come in any order, and a mask overrules
    // whatever space was named.
    imageRgb_ = !mask && (kind == SpaceKind::Rgb || kind == SpaceKind::IndexedRgb);
    imageInk_ = !mask && ink != 0;
    // The colour has to be set at imageStart_: operandsStart_ lies inside the image's dictionary,
    // where no operator may stand.
    if (mask) paintStencil(imageStart_);
}

// An image mask paints the fill colour through its stencil.
void ContentRecolor::paintStencil(size_t start) {
    Need fill = need(state_.fill);
    count(fill, false);
    // A stencil is painted once, so a fill that would need several copies gets its first colour
    // only, and that is counted.
    if (needsCopies(fill, Need{})) ++counts_.firstColorOnly;
    applyFirst(state_.fill, fill, false, start);
}

}  // namespace tint
