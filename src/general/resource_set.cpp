// Reading and extending the page's /Resources through qpdf.
#include "general/resource_set.h"

#include "app/run_context.h"
#include "output/derived_state.h"
#include "output/pdf_name.h"

namespace {

// The name a derived state takes its own from when no state was set.
constexpr char kDefaultStateName[] = "GSdefault";

SpaceKind kindOfDeviceName(const std::string& name) {
    if (name == "DeviceRGB" || name == "RGB") return SpaceKind::Rgb;
    if (name == "DeviceGray" || name == "G") return SpaceKind::Gray;
    if (name == "DeviceCMYK" || name == "CMYK") return SpaceKind::Cmyk;
    if (name == "Pattern") return SpaceKind::Pattern;
    return SpaceKind::Other;
}

SpaceKind kindOfSpaceObject(QPDFObjectHandle space) {
    if (space.isName()) return kindOfDeviceName(space.getName().substr(1));
    if (!space.isArray() || space.getArrayNItems() < 1 || !space.getArrayItem(0).isName())
        return SpaceKind::Other;
    std::string family = space.getArrayItem(0).getName();
    if (family == "/CalRGB") return SpaceKind::Rgb;
    if (family == "/CalGray") return SpaceKind::Gray;
    if (family == "/Pattern") return SpaceKind::Pattern;
    if (family == "/ICCBased" && space.getArrayNItems() >= 2) {
        QPDFObjectHandle profile = space.getArrayItem(1);
        if (!profile.isStream()) return SpaceKind::Other;
        QPDFObjectHandle components = profile.getDict().getKey("/N");
        if (!components.isInteger()) return SpaceKind::Other;
        long long n = components.getIntValue();
        return n == 3 ? SpaceKind::Rgb : n == 1 ? SpaceKind::Gray : n == 4 ? SpaceKind::Cmyk
                                                                           : SpaceKind::Other;
    }
    return SpaceKind::Other;
}

bool numberValue(QPDFObjectHandle value, double& number) {
    if (!value.isNumber()) return false;
    number = value.getNumericValue();
    return true;
}

// A dictionary of the page's own that may be changed: shared or indirect
// ones are replaced by a direct copy first.
QPDFObjectHandle ownDictionary(QPDFObjectHandle parent, const char* key) {
    QPDFObjectHandle value = parent.getKey(key);
    if (!value.isDictionary()) {
        value = QPDFObjectHandle::newDictionary();
    } else if (value.isIndirect()) {
        value = value.shallowCopy();
    } else {
        return value;
    }
    parent.replaceKey(key, value);
    return value;
}

}  // namespace

ResourceSet::ResourceSet(QPDF& pdf, QPDFPageObjectHelper page, RunContext& run)
    : pdf_(pdf), page_(page), run_(run), resources_(page.getAttribute("/Resources", false)) {
    QPDFObjectHandle spaces = resourceDictionary("/ColorSpace");
    if (spaces.isDictionary())
        for (const std::string& key : spaces.getKeys()) usedSpaceNames_.insert(key.substr(1));
}

QPDFObjectHandle ResourceSet::resourceDictionary(const char* key) {
    if (!resources_.isDictionary()) return QPDFObjectHandle::newNull();
    return resources_.getKey(key);
}

SpaceKind ResourceSet::colorSpace(const std::string& name) {
    auto found = spaces_.find(name);
    if (found != spaces_.end()) return found->second;
    SpaceKind kind = kindOfDeviceName(name);
    QPDFObjectHandle spaces = resourceDictionary("/ColorSpace");
    if (spaces.isDictionary() && spaces.hasKey("/" + name))
        kind = kindOfSpaceObject(spaces.getKey("/" + name));
    spaces_.emplace(name, kind);
    return kind;
}

StateFacts ResourceSet::graphicsState(const std::string& name) {
    auto found = states_.find(name);
    if (found != states_.end()) return found->second;
    StateFacts facts;
    QPDFObjectHandle states = resourceDictionary("/ExtGState");
    if (states.isDictionary() && states.getKey("/" + name).isDictionary()) {
        facts.known = true;
        double opacity = 0;
        if (numberValue(states.getKey("/" + name).getKey("/ca"), opacity))
            facts.fillOpacity = opacity;
    }
    states_.emplace(name, facts);
    return facts;
}

std::string ResourceSet::separation(const std::string& spotName) {
    auto found = separations_.find(spotName);
    if (found != separations_.end()) return found->second;
    auto spot = run_.spotColors.find(spotName);
    if (spot == run_.spotColors.end()) return {};
    const SpotColor& ink = spot->second;
    std::string body = separationBody(ink.name, ink.cyan, ink.magenta, ink.yellow, ink.black);
    std::string name;
    do {
        name = "CS" + std::to_string(nextSpaceNumber_++);
    } while (usedSpaceNames_.count(name));
    usedSpaceNames_.insert(name);
    newSpaces_[name] = pdf_.makeIndirectObject(QPDFObjectHandle::parse(body));
    separations_.emplace(spotName, name);
    return name;
}

std::string ResourceSet::derivedState(const std::string& baseName, const ColorSpec& color) {
    std::string base = baseName.empty() ? kDefaultStateName : baseName;
    StateFacts facts = baseName.empty() ? StateFacts{} : graphicsState(baseName);
    float baseOpacity = facts.fillOpacity < 0 ? 1.0f : static_cast<float>(facts.fillOpacity);
    DerivedState derived = derivedStateFor(base, baseOpacity, color);
    if (derived.entries.empty()) return baseName;
    if (newStates_.count(derived.name) || graphicsState(derived.name).known) return derived.name;

    QPDFObjectHandle state = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle states = resourceDictionary("/ExtGState");
    if (!baseName.empty() && states.isDictionary() && states.getKey("/" + baseName).isDictionary())
        state = states.getKey("/" + baseName).shallowCopy();
    else
        state.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
    for (const auto& [key, value] : derived.entries)
        state.replaceKey("/" + key, QPDFObjectHandle::parse(value));
    newStates_[derived.name] = pdf_.makeIndirectObject(state);
    return derived.name;
}

void ResourceSet::install() {
    if (newSpaces_.empty() && newStates_.empty()) return;
    QPDFObjectHandle page = page_.getObjectHandle();
    QPDFObjectHandle resources = page_.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Resources", resources);
    }
    if (!newStates_.empty()) {
        QPDFObjectHandle states = ownDictionary(resources, "/ExtGState");
        for (const auto& [name, object] : newStates_) states.replaceKey("/" + name, object);
    }
    if (!newSpaces_.empty()) {
        QPDFObjectHandle spaces = ownDictionary(resources, "/ColorSpace");
        for (const auto& [name, object] : newSpaces_) spaces.replaceKey("/" + name, object);
    }
}
