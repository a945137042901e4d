// ContentRecolor's part for the RGB images and shadings a content paints:
// converted to CMYK when the run converts, counted as still RGB otherwise.
#include "general/content_recolor.h"
#include "general/form_recolor.h"
#include "general/image_recolor.h"
#include "general/inline_image.h"
#include "general/shading_recolor.h"
#include "text/pdf_name.h"

namespace tint {

void ContentRecolor::paintImage(QPDFObjectHandle image) {
    ImageRecolor* images = forms_ != nullptr ? forms_->images : nullptr;
    if (images == nullptr) {
        ++counts_.rgbImages;
        return;
    }
    ImageRecolor::Result result = images->convert(image);
    if (result.outcome != ImageRecolor::Outcome::Converted) {
        ++counts_.rgbImages;
        return;
    }
    // The copy paints the same wherever the name is painted.
    resources_.replace("/XObject", decodeName(text(operands_[0])), result.copy);
}

// At EI: the image's data is the one operand; an RGB image becomes an
// image XObject of its own, painted where the inline image was.
void ContentRecolor::endInlineImage(const ContentToken& word) {
    if (imageInk_) renameInlineImage(word);
    if (!imageRgb_) return;
    imageRgb_ = false;
    ImageRecolor* images = forms_ != nullptr ? forms_->images : nullptr;
    if (images == nullptr || operands_.size() != 1 || operands_[0].kind != TokenKind::InlineImage) {
        ++counts_.rgbImages;
        return;
    }
    QPDFObjectHandle dict = inlineImageDictionary(
        content_.substr(imageDictStart_, imageDictEnd_ - imageDictStart_), resources_);
    ImageRecolor::Result result =
        dict.isNull() ? ImageRecolor::Result{ImageRecolor::Outcome::Left}
                      : images->convertInline(dict, std::string(text(operands_[0])));
    if (result.outcome != ImageRecolor::Outcome::Converted) {
        ++counts_.rgbImages;
        return;
    }
    std::string name = resources_.bind("/XObject", result.copy);
    edits_.push_back({imageStart_, word.end - imageStart_, intern(pdfNameOperand(name) + " Do")});
}

void ContentRecolor::paintShading() {
    if (operands_.size() != 1 || operands_[0].kind != TokenKind::Name) return;
    std::string name = decodeName(text(operands_[0]));
    QPDFObjectHandle shading = resources_.resource("/Shading", name);
    if (!paintsRgb(shading)) {
        noteInks(paintedSpace(shading));
        renameInks("/Shading", name, shading);
        return;
    }
    ShadingRecolor* shadings = forms_ != nullptr ? forms_->shadings : nullptr;
    QPDFObjectHandle copy =
        shadings != nullptr ? shadings->convert(shading) : QPDFObjectHandle::newNull();
    if (copy.isNull()) {
        ++counts_.rgbShadings;
        return;
    }
    resources_.replace("/Shading", name, copy);
}

// True when the shading pattern `name` now paints in CMYK.
bool ContentRecolor::convertShadingPattern(const std::string& name, QPDFObjectHandle pattern) {
    ShadingRecolor* shadings = forms_ != nullptr ? forms_->shadings : nullptr;
    if (shadings == nullptr) return false;
    QPDFObjectHandle copy = shadings->convertPattern(pattern);
    if (copy.isNull()) return false;
    resources_.replace("/Pattern", name, copy);
    return true;
}

// The copy paints the configured inks wherever the name is painted.
void ContentRecolor::renameInks(const char* category, const std::string& name,
                                QPDFObjectHandle object) {
    InkRename* renames = forms_ != nullptr ? forms_->renames : nullptr;
    if (renames == nullptr || object.isNull()) return;
    std::string kind = std::string(category) == "/XObject"   ? "Image"
                       : std::string(category) == "/Pattern" ? "Pattern"
                                                             : "Shading";
    std::string what = object.isIndirect()
                           ? kind + " (object " + std::to_string(object.getObjectID()) + ")"
                           : kind + " /" + name;
    InkRename::Result result = kind == "Pattern" ? renames->pattern(object, what)
                               : kind == "Image" ? renames->image(object, what)
                                                 : renames->shading(object, what);
    if (!result.copy.isNull()) resources_.replace(category, name, result.copy);
    countRenamed(result);
}

// A DeviceN space (or one indexed on input inks) selected by cs or CS.
void ContentRecolor::renameSpace(const std::string& name) {
    InkRename* renames = forms_ != nullptr ? forms_->renames : nullptr;
    if (renames == nullptr) return;
    auto [seen, first] = renamedSpaces_.try_emplace(name);
    if (first) {
        QPDFObjectHandle space = resources_.resource("/ColorSpace", name);
        if (space.isNull()) return;
        std::string what = space.isIndirect()
                               ? "Colour space (object " + std::to_string(space.getObjectID()) + ")"
                               : "Colour space /" + name;
        seen->second = renames->space(space, what);
        if (!seen->second.copy.isNull()) resources_.replace("/ColorSpace", name, seen->second.copy);
    }
    countRenamed(seen->second);
}

// An inline image in a Separation space an entry names becomes an image
// XObject of its own when its ink is renamed or indexed.
void ContentRecolor::renameInlineImage(const ContentToken& word) {
    imageInk_ = false;
    InkRename* renames = forms_ != nullptr ? forms_->renames : nullptr;
    if (renames == nullptr || operands_.size() != 1 || operands_[0].kind != TokenKind::InlineImage)
        return;
    QPDFObjectHandle dict = inlineImageDictionary(
        content_.substr(imageDictStart_, imageDictEnd_ - imageDictStart_), resources_);
    if (dict.isNull()) return;
    InkRename::Result result = renames->inlineImage(dict, std::string(text(operands_[0])));
    countRenamed(result);
    if (result.copy.isNull()) return;
    std::string name = resources_.bind("/XObject", result.copy);
    edits_.push_back({imageStart_, word.end - imageStart_, intern(pdfNameOperand(name) + " Do")});
}

// Each renamed ink counts as mapped, at full tint, where it is painted; one
// kept still uses its entry.
void ContentRecolor::countRenamed(const InkRename::Result& result) {
    uint32_t alpha = alphaByte(state_.fillOpacity);
    for (uint32_t ink : result.inks)
        counts_.tally.count(Resolution::Mapped, spotKey(alpha, ink, 255), false);
    for (uint32_t ink : result.kept) counts_.tally.meet(spotKey(alpha, ink, 255));
}

}  // namespace tint
