// One Separation space per ink for the whole run.
#include "general/ink_names.h"

#include "policy/ink_space.h"
#include "run/run_context.h"

namespace tint {

const InkNames::Ink* InkNames::ink(const std::string& spotName) {
    auto found = inks_.find(spotName);
    if (found != inks_.end()) return &found->second;
    auto spot = run_.config.spotColors.find(spotName);
    if (spot == run_.config.spotColors.end()) return nullptr;
    const SpotColor& ink = spot->second;
    QPDFObjectHandle space = QPDFObjectHandle::parse(inkSpaceBody(ink));
    // qpdf 11 writes a '#' in a name as it is, which readers take for the
    // start of an escape; the ink's name goes out as the policy's token.
    space.setArrayItem(1, QPDFObjectHandle::newOperator(inkNameToken(ink.name)));
    Ink made{spareName(), pdf_.makeIndirectObject(space)};
    return &inks_.emplace(spotName, std::move(made)).first->second;
}

const InkNames::Ink& InkNames::noneSpace() {
    if (none_.name.empty()) {
        QPDFObjectHandle space =
            QPDFObjectHandle::parse(inkSpaceBody(SpotColor{0, 0, 0, 0, "None"}));
        none_ = {spareName(), pdf_.makeIndirectObject(space)};
    }
    return none_;
}

const InkNames::Ink* InkNames::patternSpace(const ColorSpec* color) {
    PatternBase base = patternBase(color);
    std::pair<PatternBase, std::string> key{base, base == PatternBase::Ink ? color->name : ""};
    auto found = patternSpaces_.find(key);
    if (found != patternSpaces_.end()) return &found->second;
    QPDFObjectHandle space = QPDFObjectHandle::newArray();
    space.appendItem(QPDFObjectHandle::newName("/Pattern"));
    if (base == PatternBase::Ink) {
        const Ink* separation = ink(color->name);
        if (separation == nullptr) return nullptr;
        space.appendItem(separation->space);
    } else {
        space.appendItem(
            QPDFObjectHandle::newName(base == PatternBase::Rgb ? "/DeviceRGB" : "/DeviceCMYK"));
    }
    Ink made{spareName(), pdf_.makeIndirectObject(space)};
    return &patternSpaces_.emplace(key, std::move(made)).first->second;
}

}  // namespace tint
