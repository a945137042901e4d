// Reading and extending a page's or form's /Resources through qpdf.
#include "general/resource_set.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <qpdf/Buffer.hh>

#include "general/ink_names.h"
#include "policy/color_policy.h"
#include "policy/derived_state.h"
#include "run/run_context.h"
#include "text/pdf_name.h"

namespace tint {

namespace {

// The name a derived state takes its own from when no state was set.
constexpr char kDefaultStateName[] = "GSdefault";

// Incremented before use, so the first set gets 1. Being atomic, it gives sets made on different
// threads different serials.
std::atomic<uint64_t> nextSerial{0};

// Takes the name without its slash. The short forms are the ones inline images may use.
SpaceKind kindOfDeviceName(const std::string& name) {
    if (name == "DeviceRGB" || name == "RGB") return SpaceKind::Rgb;
    if (name == "DeviceGray" || name == "G") return SpaceKind::Gray;
    if (name == "DeviceCMYK" || name == "CMYK") return SpaceKind::Cmyk;
    if (name == "Pattern") return SpaceKind::Pattern;
    return SpaceKind::Other;
}

// Leaves `number` untouched when the value is not numeric, so the caller can tell a missing entry
// from a zero.
bool numberValue(QPDFObjectHandle value, double& number) {
    if (!value.isNumber()) return false;
    number = value.getNumericValue();
    return true;
}

// A copy of `parent`'s dictionary under `key` (or a new one) put in its
// place, so that what is added changes nothing another owner shows.
QPDFObjectHandle ownCopy(QPDFObjectHandle parent, const char* key, QPDFObjectHandle value) {
    value = value.isDictionary() ? value.shallowCopy() : QPDFObjectHandle::newDictionary();
    parent.replaceKey(key, value);
    return value;
}

// Whether two dictionaries have the same keys with the same values, /Type apart.
bool sameEntries(QPDFObjectHandle a, QPDFObjectHandle b) {
    auto keys = [](QPDFObjectHandle dictionary) {
        std::set<std::string> all = dictionary.getKeys();
        // /Type is optional in such a dictionary, so its absence must not make two equal states
        // differ.
        all.erase("/Type");
        return all;
    };
    std::set<std::string> names = keys(a);
    if (names != keys(b)) return false;
    // Values are compared by their written form, so 0.5 and 0.50 count as different. For a derived
    // state that merely leads to a second state under a fresh name.
    for (const std::string& name : names)
        if (a.getKey(name).unparseResolved() != b.getKey(name).unparseResolved()) return false;
    return true;
}

}  // namespace

// Sorts a space by its structure alone: a name is taken as a device name and is not looked up in
// any resources. Null, malformed and unlisted families come out as Other.
SpaceKind kindOfSpaceObject(QPDFObjectHandle space) {
    if (space.isName()) return kindOfDeviceName(space.getName().substr(1));
    if (!space.isArray() || space.getArrayNItems() < 1 || !space.getArrayItem(0).isName())
        return SpaceKind::Other;
    std::string family = space.getArrayItem(0).getName();
    if (family == "/CalRGB") return SpaceKind::Rgb;
    if (family == "/CalGray") return SpaceKind::Gray;
    if (family == "/Pattern") return SpaceKind::Pattern;
    if (family == "/Separation" && space.getArrayNItems() >= 2 && space.getArrayItem(1).isName())
        return SpaceKind::Separation;
    if ((family == "/Indexed" || family == "/I") && space.getArrayNItems() >= 2) {
        // A base is never itself indexed; one that is (or names the space
        // itself) is not followed.
        QPDFObjectHandle base = space.getArrayItem(1);
        // Checked before the recursive call, because an indexed space whose base is itself would
        // otherwise recurse without end.
        bool indexedBase = base.isArray() && base.getArrayNItems() > 0 &&
                           (base.getArrayItem(0).isNameAndEquals("/Indexed") ||
                            base.getArrayItem(0).isNameAndEquals("/I"));
        // Only an RGB base gives a kind of its own: [/Indexed /DeviceRGB 255 table] is IndexedRgb,
        // while the same over /DeviceGray is Other.
        return !indexedBase && kindOfSpaceObject(base) == SpaceKind::Rgb ? SpaceKind::IndexedRgb
                                                                         : SpaceKind::Other;
    }
    // Judged by the component count /N in the profile stream's dictionary; neither the profile
    // data nor /Alternate is read.
    if (family == "/ICCBased" && space.getArrayNItems() >= 2) {
        QPDFObjectHandle profile = space.getArrayItem(1);
        if (!profile.isStream()) return SpaceKind::Other;
        QPDFObjectHandle components = profile.getDict().getKey("/N");
        if (!components.isInteger()) return SpaceKind::Other;
        long long n = components.getIntValue();
        return n == 3   ? SpaceKind::Rgb
               : n == 1 ? SpaceKind::Gray
               : n == 4 ? SpaceKind::Cmyk
                        : SpaceKind::Other;
    }
    return SpaceKind::Other;
}

// Accepts a stream or a plain dictionary, since shadings come as either. The result is null when
// there is no dictionary or no /ColorSpace in it.
QPDFObjectHandle paintedSpace(QPDFObjectHandle object) {
    if (object.isStream()) object = object.getDict();
    return object.isDictionary() ? object.getKey("/ColorSpace") : QPDFObjectHandle::newNull();
}

// Looks through one indexed level to the base, so a palette over RGB counts as RGB here, where
// kindOfSpaceObject would answer IndexedRgb.
bool paintsRgb(QPDFObjectHandle object) {
    QPDFObjectHandle space = paintedSpace(object);
    if (space.isArray() && space.getArrayNItems() >= 2 && space.getArrayItem(0).isName()) {
        std::string family = space.getArrayItem(0).getName();
        if (family == "/Indexed" || family == "/I") space = space.getArrayItem(1);
    }
    return kindOfSpaceObject(space) == SpaceKind::Rgb;
}

ResourceSet::ResourceSet(QPDF& pdf, InkNames& inks, QPDFObjectHandle owner,
                         QPDFObjectHandle resources)
    : pdf_(pdf), inks_(inks), owner_(owner), resources_(resources), serial_(++nextSerial) {}

// Makes its own InkNames instead of sharing one. ownInks_ has to be declared before inks_ in the
// class, because members are initialised in declaration order and inks_ is set from it. /Resources
// may be inherited from the page tree and is not copied here; install does that before changing
// anything.
ResourceSet::ResourceSet(QPDF& pdf, QPDFPageObjectHelper page, RunContext& run)
    : pdf_(pdf),
      ownInks_(std::make_unique<InkNames>(pdf, run)),
      inks_(*ownInks_),
      owner_(page.getObjectHandle()),
      resources_(page.getAttribute("/Resources", false)),
      serial_(++nextSerial) {}

ResourceSet::~ResourceSet() = default;

// Gives null instead of asking a non-dictionary for a key, so the lookups built on it need only
// test the result.
QPDFObjectHandle ResourceSet::resourceDictionary(const char* key) {
    if (!resources_.isDictionary()) return QPDFObjectHandle::newNull();
    return resources_.getKey(key);
}

QPDFObjectHandle ResourceSet::resource(const char* category, const std::string& name) {
    QPDFObjectHandle entries = resourceDictionary(category);
    if (!entries.isDictionary()) return QPDFObjectHandle::newNull();
    return entries.getKey("/" + name);
}

// Falls back to the name itself, so that a device space, which needs no resource entry, still
// yields an object kindOfSpaceObject can judge.
QPDFObjectHandle ResourceSet::colorSpaceObject(const std::string& name) {
    QPDFObjectHandle space = resource("/ColorSpace", name);
    return space.isNull() ? QPDFObjectHandle::newName("/" + name) : space;
}

// A resource entry under this name wins over the device meaning of the name. runSpace and
// adoptSpace put their new names straight into spaces_, so these are known here even before
// install has written them.
SpaceKind ResourceSet::colorSpace(const std::string& name) {
    auto found = spaces_.find(name);
    if (found != spaces_.end()) return found->second;
    SpaceKind kind = kindOfDeviceName(name);
    QPDFObjectHandle space = resource("/ColorSpace", name);
    if (!space.isNull()) kind = kindOfSpaceObject(space);
    spaces_.emplace(name, kind);
    return kind;
}

// A name without a dictionary is cached too, with `known` left unset. Of the state's entries only
// the fill opacity /ca is read.
StateFacts ResourceSet::graphicsState(const std::string& name) {
    auto found = states_.find(name);
    if (found != states_.end()) return found->second;
    StateFacts facts;
    QPDFObjectHandle state = resource("/ExtGState", name);
    if (state.isDictionary()) {
        facts.known = true;
        double opacity = 0;
        if (numberValue(state.getKey("/ca"), opacity)) facts.fillOpacity = unitInterval(opacity);
    }
    states_.emplace(name, facts);
    return facts;
}

std::set<std::string>& ResourceSet::namesInUse(const char* category) {
    std::set<std::string>& used = usedNames_[category];
    if (used.empty()) {
        // Without this entry a category with no names would look unread and be read again on each
        // call.
        used.insert("");  // marks the category as read
        QPDFObjectHandle entries = resourceDictionary(category);
        if (entries.isDictionary())
            for (const std::string& key : entries.getKeys()) used.insert(key.substr(1));
    }
    return used;
}

// A name that is not in use in `category`, recorded as used from now on.
std::string ResourceSet::freshName(const char* category, const char* prefix) {
    std::set<std::string>& used = namesInUse(category);
    std::string name;
    int number = 0;
    // Numbered names count up from 0, so with Fx0 in use the prefix "Fx" gives Fx1. An empty
    // prefix asks inks_ for a spare name instead, and the loop repeats until one is free in this
    // category.
    do {
        name = prefix[0] != 0 ? prefix + std::to_string(number++) : inks_.spareName();
    } while (used.count(name));
    used.insert(name);
    return name;
}

// An empty result means that inks_ has no space for this spot name, so callers must test it before
// selecting the space.
std::string ResourceSet::separation(const std::string& spotName) {
    const InkNames::Ink* ink = inks_.ink(spotName);
    return ink == nullptr ? std::string() : runSpace(*ink, SpaceKind::Other);
}

std::string ResourceSet::patternSpace(const ColorSpec* color) {
    const InkNames::Ink* made = inks_.patternSpace(color);
    return made == nullptr ? std::string() : runSpace(*made, SpaceKind::Pattern);
}

std::string ResourceSet::noneSpace() {
    return runSpace(inks_.noneSpace(), SpaceKind::Other);
}

// A colour space of the run's under its run-wide name, or a fresh one where
// these resources already use that name.
std::string ResourceSet::runSpace(const InkNames::Ink& made, SpaceKind kind) {
    // Keyed by the run-wide name, so later requests return the same local name even where a clash
    // forced a different one.
    auto found = runSpaces_.find(made.name);
    if (found != runSpaces_.end()) return found->second;
    std::string name = made.name;
    std::set<std::string>& used = namesInUse("/ColorSpace");
    if (used.count(name)) name = freshName("/ColorSpace", "");
    used.insert(name);
    // Only noted here; the dictionary itself changes in install. The kind is recorded as well,
    // because colorSpace could not find the entry in the resources yet.
    added_["/ColorSpace"][name] = made.space;
    spaces_[name] = kind;
    runSpaces_.emplace(made.name, name);
    return name;
}

// Reads the palette on the first call for a name and keeps the outcome, failure included, so an
// unusable space is not decoded again for each colour. `rgb` is written only on success.
bool ResourceSet::indexedColor(const std::string& name, double index, double* rgb) {
    auto [found, added] = palettes_.try_emplace(name);
    Palette& palette = found->second;
    if (added) {
        QPDFObjectHandle space = colorSpaceObject(name);
        if (kindOfSpaceObject(space) != SpaceKind::IndexedRgb || space.getArrayNItems() < 4)
            return false;
        QPDFObjectHandle highest = space.getArrayItem(2);
        QPDFObjectHandle lookup = space.getArrayItem(3);
        // The highest index sizes the table below, so it is held to 0 to 255, the range the PDF
        // format allows.
        if (!highest.isInteger() || highest.getIntValue() < 0 || highest.getIntValue() > 255)
            return false;
        palette.highest = static_cast<int>(highest.getIntValue());
        if (lookup.isString()) {
            palette.table = lookup.getStringValue();
        } else if (lookup.isStream()) {
            try {
                // Decodes all filters. A stream qpdf cannot decode just makes the palette
                // unusable, while running out of memory is passed on.
                std::shared_ptr<Buffer> data = lookup.getStreamData(qpdf_dl_all);
                palette.table.assign(reinterpret_cast<const char*>(data->getBuffer()),
                                     std::min<size_t>(data->getSize(), 3 * 256));
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception&) {
                return false;
            }
        } else {
            return false;
        }
        // A short table paints black where it has no bytes.
        palette.table.resize(3 * (static_cast<size_t>(palette.highest) + 1), '\0');
        // Set only once the table has its full length, three bytes for each index from 0 to the
        // highest, so the lookup below stays within it.
        palette.read = true;
    }
    if (!palette.read) return false;
    double rounded = std::round(index);
    // Written as !(rounded > 0) so that NaN also ends at 0. With a highest index of 3, -1 gives 0,
    // 1.6 gives 2 and 7 gives 3; entry 2 is then bytes 6 to 8 of the table.
    int chosen = !(rounded > 0) ? 0 : rounded > palette.highest ? palette.highest : int(rounded);
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<unsigned char>(palette.table[3 * size_t(chosen) + i]) / 255.0;
    return true;
}

std::string ResourceSet::adoptSpace(const std::string& name, QPDFObjectHandle object) {
    if (!object.isIndirect() && object.isName()) return name;  // a device space
    QPDFObjectHandle own = resource("/ColorSpace", name);
    // The name can stay only if it already stands for this very object here. Otherwise it is
    // missing or means another space, and the object gets a fresh name so that existing uses keep
    // their colour.
    if (!own.isNull() && own.isSameObjectAs(object)) return name;
    std::string adopted = freshName("/ColorSpace", "");
    added_["/ColorSpace"][adopted] = object;
    spaces_[adopted] = kindOfSpaceObject(object);
    return adopted;
}

std::string ResourceSet::bind(const char* category, QPDFObjectHandle object) {
    // One object gets one name per category, found by its object number. The object must therefore
    // be indirect: direct objects all share the number 0 0 and would end up under one name.
    auto [found, added] = bound_.try_emplace({category, object.getObjGen()});
    if (!added) return found->second;
    std::string& name = found->second;
    name = freshName(category, std::string(category) == "/Pattern" ? "Px" : "Fx");
    added_[category][name] = object;
    return name;
}

std::string ResourceSet::derivedState(const std::string& baseName, const ColorSpec& color,
                                      double opacity) {
    // The key joins the base name, a zero byte, the overprint flag and the raw bytes of two
    // opacities. `opacity` matters only without a base state, so it is stored as 0 otherwise and
    // calls differing only in it share an entry. Anything else the derived state comes to depend
    // on must be added to the key.
    std::string key = baseName;
    key.push_back('\0');
    key.push_back(color.overprint ? '1' : '0');
    double opacities[2] = {static_cast<double>(color.opacity), baseName.empty() ? opacity : 0.0};
    key.append(reinterpret_cast<const char*>(opacities), sizeof opacities);
    if (auto found = derivedNames_.find(key); found != derivedNames_.end()) return found->second;
    std::string name = makeDerivedState(baseName, color, opacity);
    derivedNames_.emplace(std::move(key), name);
    return name;
}

// A derived state is selected right after the state it derives from, inside
// q/Q: it sets only what it changes, so the line width, dash, font and the
// like stay as the content set them.
std::string ResourceSet::makeDerivedState(const std::string& baseName, const ColorSpec& color,
                                          double opacity) {
    std::string base = baseName.empty() ? kDefaultStateName : baseName;
    // With no state selected, the caller's opacity stands in for the one a base state would
    // supply. A negative value, from either source, means not set and counts as fully opaque.
    StateFacts facts = baseName.empty() ? StateFacts{true, opacity} : graphicsState(baseName);
    float baseOpacity = facts.fillOpacity < 0 ? 1.0f : static_cast<float>(facts.fillOpacity);
    DerivedState derived = derivedStateFor(base, baseOpacity, color);
    // Nothing needs changing, so the base state itself will do. Without a base this returns an
    // empty name, meaning there is no state to select.
    if (derived.entries.empty()) return baseName;
    auto& states = added_["/ExtGState"];
    // Different colours may lead to the same derived name; the state already added under it is
    // used again.
    if (states.count(derived.name)) return derived.name;

    QPDFObjectHandle state = QPDFObjectHandle::newDictionary();
    state.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
    for (const auto& [key, value] : derived.entries)
        state.replaceKey("/" + key, QPDFObjectHandle::parse(value));
    // A state of that name the resources already have is taken only when it
    // sets exactly these entries (the output of an earlier run).
    std::string name = derived.name;
    QPDFObjectHandle existing = resource("/ExtGState", name);
    if (existing.isDictionary()) {
        if (sameEntries(existing, state)) return name;
        // The name is taken by a state with other entries, so a numbered one is used: a clash on
        // GSa gives GSa_0 if that is free.
        name = freshName("/ExtGState", (name + "_").c_str());
    }
    // Made indirect so that each dictionary that lists it refers to one object instead of holding
    // a copy.
    states[name] = pdf_.makeIndirectObject(state);
    return name;
}

// Writes the collected entries into `owner`, or into the set's own owner when that is null. With
// nothing added it returns early and the owner keeps its /Resources, inherited ones included.
// added_ is not emptied, so a further call writes the same entries again, to another owner if one
// is given.
void ResourceSet::install(QPDFObjectHandle owner) {
    bool any = false;
    for (const auto& [category, entries] : added_) any = any || !entries.empty();
    if (!any) return;
    if (owner.isNull()) owner = owner_;
    QPDFObjectHandle dictionary = owner.isStream() ? owner.getDict() : owner;
    // /Resources may be shared with other pages or forms, and so may each category in it, so both
    // levels are copied before a key is set. Copying only the outer one would still change a
    // shared category dictionary.
    QPDFObjectHandle resources = ownCopy(dictionary, "/Resources", resources_);
    for (const auto& [category, entries] : added_) {
        if (entries.empty()) continue;
        QPDFObjectHandle own = ownCopy(resources, category.c_str(), resources.getKey(category));
        for (const auto& [name, object] : entries) own.replaceKey("/" + name, object);
    }
    // From here on lookups see the added entries, and a later install builds on this dictionary.
    resources_ = resources;
}

}  // namespace tint
