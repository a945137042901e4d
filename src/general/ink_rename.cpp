// Renaming input inks in the colour spaces of images, shadings and DeviceN colours.
#include "general/ink_rename.h"

#include "general/ink_names.h"
#include "policy/color_policy.h"
#include "policy/ink_space.h"
#include "run/run_context.h"

namespace tint {

namespace {

// The length test lets callers read item 1 without a check of their own. A space given as a bare
// name, such as /DeviceRGB, belongs to no family here.
bool isFamily(QPDFObjectHandle space, const char* family) {
    return space.isArray() && space.getArrayNItems() >= 2 &&
           space.getArrayItem(0).isNameAndEquals(family);
}

}  // namespace

// A list that holds only entry 0 counts as naming no input ink.
bool InkRename::wanted(const RunContext& run) {
    return run.config.inputInks.size() > 1;
}

// A decision other than Mapped gives null, which target takes as no entry: the ink stays and no
// warning follows.
const std::vector<ColorSpec>* InkRename::entryColors(uint32_t ink) const {
    ColorDecision decision = ColorPolicy(run_.config).decide(spotKey(0, ink, 255));
    return decision.resolution == Resolution::Mapped ? decision.colors : nullptr;
}

// An empty return has two meanings, told apart by `reason`. If it is still empty, no entry maps
// the ink; if it is set, an entry exists but asks for something a renamed space cannot express,
// and the ink's index is in `kept`.
std::string InkRename::target(const std::string& ink, std::string& reason, Result& result) {
    auto index = run_.config.inputInkIndex.find(ink);
    if (index == run_.config.inputInkIndex.end()) return {};
    const std::vector<ColorSpec>* entry = entryColors(index->second);
    if (entry == nullptr) return {};
    const std::vector<ColorSpec>& colors = *entry;
    // Calling ink() here also makes the space on first use, so renamedSpace and deviceN can later
    // dereference ink(to) without testing for null.
    if (colors.size() == 1 && colors[0].kind == ColorKind::Spot && colors[0].tint == 1.0f &&
        !colors[0].overprint && colors[0].opacity < 0 && inks_.ink(colors[0].name) != nullptr)
        return colors[0].name;
    result.kept.push_back(index->second);
    reason = "its entry for input ink \"" + ink +
             "\" asks for more than another ink at full tint, which only colour operators can "
             "paint";
    return {};
}

// The inks are renamed all together or not at all. Names keep their positions, so the number and
// order of tints in the image or shading data still fit, and the alternate space and tint
// transform stay as they were.
InkRename::Result InkRename::deviceN(QPDFObjectHandle space, std::string& reason) {
    Result result;
    QPDFObjectHandle names = space.getArrayItem(1);
    if (!names.isArray()) return result;
    QPDFObjectHandle newNames = QPDFObjectHandle::newArray();
    std::set<std::string> seen;
    std::map<std::string, std::string> renamed;  // input ink -> configured ink
    for (QPDFObjectHandle name : names.aitems()) {
        std::string ink = name.isName() ? name.getName().substr(1) : std::string();
        std::string to = ink.empty() ? std::string() : target(ink, reason, result);
        std::string written = to.empty() ? ink : to;
        // A DeviceN space may not name an ink twice, except None. If /Red maps to Gold in [/Red
        // /Gold], the first name is written as Gold, the second insert fails, and the reason is
        // set. The loop still goes on, so that the remaining mapped inks are collected for `kept`.
        if (reason.empty() && !written.empty() && written != "None" && !seen.insert(written).second)
            reason = "two of its inks would both be \"" + written + "\"";
        if (to.empty()) {
            newNames.appendItem(name);
        } else {
            // A name as qpdf writes it would leave a '#' unescaped.
            newNames.appendItem(QPDFObjectHandle::newOperator(inkNameToken(to)));
            renamed.emplace(ink, to);
            result.inks.push_back(run_.config.inputInkIndex.at(ink));
        }
    }
    if (!reason.empty()) {
        // None of them is renamed, so every one named stays.
        result.kept.insert(result.kept.end(), result.inks.begin(), result.inks.end());
        result.inks.clear();
        return result;
    }
    // No reason and nothing renamed means no entry concerned these inks, so the result stays empty
    // and nothing is logged.
    if (renamed.empty()) return result;
    // The original array may be shared by other objects, so only a copy is changed.
    result.copy = space.shallowCopy();
    result.copy.setArrayItem(1, newNames);
    // An NChannel space describes its inks again under /Colorants.
    QPDFObjectHandle attributes =
        space.getArrayNItems() >= 5 ? space.getArrayItem(4) : QPDFObjectHandle::newNull();
    if (attributes.isDictionary() && attributes.getKey("/Colorants").isDictionary()) {
        QPDFObjectHandle colorants = attributes.getKey("/Colorants").shallowCopy();
        for (const auto& [from, to] : renamed) {
            colorants.removeKey("/" + from);
            // qpdf writes a key's '#' unescaped: such an ink goes without its entry.
            if (to.find('#') == std::string::npos)
                colorants.replaceKey("/" + to, inks_.ink(to)->space);
        }
        // A shallow copy still shares its nested dictionaries with the original. The attributes
        // are therefore copied as well as /Colorants before either is put into the new space.
        QPDFObjectHandle newAttributes = attributes.shallowCopy();
        newAttributes.replaceKey("/Colorants", colorants);
        result.copy.setArrayItem(4, newAttributes);
    }
    return result;
}

// A Separation space is replaced whole by the configured ink's shared object, with that object's
// alternate colour and tint transform, while a DeviceN space only has its names changed. An
// indexed space is rebuilt on its renamed base; its lookup table stays valid because the base
// keeps its number of components.
InkRename::Result InkRename::renamedSpace(QPDFObjectHandle space, std::string& reason, int depth) {
    if (isFamily(space, "/Separation")) {
        QPDFObjectHandle name = space.getArrayItem(1);
        if (!name.isName()) return {};
        std::string ink = name.getName().substr(1);
        Result result;
        std::string to = target(ink, reason, result);
        if (!to.empty()) {
            result.copy = inks_.ink(to)->space;
            result.inks.push_back(run_.config.inputInkIndex.at(ink));
        }
        return result;
    }
    if (isFamily(space, "/DeviceN")) return deviceN(space, reason);
    // The depth test lets one indexed level be opened and no more, since an indexed space cannot
    // be based on another. It also bounds the recursion on a malformed file.
    if (depth == 0 && (isFamily(space, "/Indexed") || isFamily(space, "/I"))) {
        Result base = renamedSpace(space.getArrayItem(1), reason, depth + 1);
        // The base's `kept` goes back with it, so the ink that stays is still reported for the
        // indexed space.
        if (base.copy.isNull()) return base;
        QPDFObjectHandle copy = space.shallowCopy();
        copy.setArrayItem(1, base.copy);
        base.copy = copy;
        return base;
    }
    return {};
}

// Direct spaces have no object number to be remembered by, so they are worked out at each use. The
// reason is stored with the result, which lets a second image on the same space give its own
// warning.
InkRename::Result InkRename::lookup(QPDFObjectHandle space) {
    auto found = space.isIndirect() ? done_.find(space.getObjGen()) : done_.end();
    if (found != done_.end()) return found->second;
    std::string why;
    Result result = renamedSpace(space, why, 0);
    result.why = why;
    if (space.isIndirect()) done_.emplace(space.getObjGen(), result);
    return result;
}

// Each object that keeps them is named once, however many share the space.
void InkRename::warnKept(const std::string& what, const Result& result) {
    // The name is added to `warned_` only when there is a reason, because the test before && comes
    // first. Only the first reason for a given name is logged.
    if (!result.why.empty() && warned_.insert(what).second)
        run_.log.logMessage(Warning, "%s keeps its input inks: %s", what.c_str(),
                            result.why.c_str());
}

InkRename::Result InkRename::space(QPDFObjectHandle space, const std::string& what) {
    Result result = lookup(space);
    warnKept(what, result);
    return result;
}

// The copy has the renamed space; a Separation image or shading whose entry
// asks for another colour gets `other`'s copy instead.
InkRename::Result InkRename::painted(QPDFObjectHandle object, const std::string& what,
                                     Converter other) {
    // One map serves spaces, shadings, images and patterns, which works because an object number
    // belongs to one object. A repeated object returns before warnKept, having been reported the
    // first time.
    if (object.isIndirect())
        if (auto found = done_.find(object.getObjGen()); found != done_.end()) return found->second;
    QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
    Result result;
    if (dict.isDictionary()) {
        QPDFObjectHandle space = dict.getKey("/ColorSpace");
        result = lookup(space);
        if (!result.copy.isNull()) {
            QPDFObjectHandle renamed = result.copy;
            // Both forms end up as indirect objects: copyStream makes one itself, while a
            // dictionary has to be registered. The handle from getDict refers to the copy's own
            // dictionary, so the key set through it lands in the copy.
            result.copy = object.isStream() ? object.copyStream()
                                            : pdf_.makeIndirectObject(object.shallowCopy());
            (result.copy.isStream() ? result.copy.getDict() : result.copy)
                .replaceKey("/ColorSpace", renamed);
        } else if (result.kept.size() == 1 && isFamily(space, "/Separation")) {
            // `result` is a copy of what lookup remembered, so the changes below do not reach the
            // space's own entry, and another image on that space still gets its own conversion. On
            // failure the converter's more exact reason replaces the one from target; on success
            // `kept` and `why` are empty and no warning is given.
            std::string why;
            QPDFObjectHandle copy = (this->*other)(object, result.kept[0], why);
            if (copy.isNull())
                result.why = why;
            else
                result = Result{copy, {result.kept[0]}, {}, ""};
        }
        warnKept(what, result);
    }
    if (object.isIndirect()) done_.emplace(object.getObjGen(), result);
    return result;
}

InkRename::Result InkRename::shading(QPDFObjectHandle shading, const std::string& what) {
    return painted(shading, what, &InkRename::convertedShading);
}

InkRename::Result InkRename::image(QPDFObjectHandle image, const std::string& what) {
    return image.isStream() ? painted(image, what, &InkRename::indexedImage) : Result{};
}

InkRename::Result InkRename::pattern(QPDFObjectHandle pattern, const std::string& what) {
    if (pattern.isIndirect())
        if (auto found = done_.find(pattern.getObjGen()); found != done_.end())
            return found->second;
    // A shading pattern is a dictionary; anything else paints nothing to rename.
    if (!pattern.isDictionary()) return {};
    // A pattern without /Shading passes null on, and painted returns an empty result for it.
    Result result = shading(pattern.getKey("/Shading"), what);
    if (!result.copy.isNull()) {
        QPDFObjectHandle copy = pattern.shallowCopy();
        copy.replaceKey("/Shading", result.copy);
        // The pattern's copy points to the shading's copy, and the original pattern stays as it
        // was for anything else that refers to it.
        result.copy = pdf_.makeIndirectObject(copy);
    }
    if (pattern.isIndirect()) done_.emplace(pattern.getObjGen(), result);
    return result;
}

}  // namespace tint
