// Recolouring forms and pattern cells where they are painted.
#include "general/form_recolor.h"

#include <algorithm>
#include <stdexcept>

#include "general/content_source.h"
#include "general/deflated_stream.h"
#include "general/ink_names.h"
#include "general/resource_set.h"
#include "run/run_context.h"

namespace tint {

namespace {

// What a form without resources of its own reads, as a memo key.
std::string resourcesIdentity(ResourceSet& painter) {
    // An indirect dictionary is known by its object and generation number, so every painter that
    // shares it gives the same key. A direct one has no number, and the painter's serial stands
    // in; the # keeps the two kinds apart, as "12 0" against "#12".
    QPDFObjectHandle resources = painter.dictionary();
    if (resources.isIndirect()) return resources.getObjGen().unparse(' ');
    std::string identity = "#";
    return identity.append(std::to_string(painter.serial()));
}

}  // namespace

// The budget shrinks with each charge() and is never refilled: an input of 1 MiB gets 64 + 16 = 80
// MiB for the whole run.
FormRecolor::FormRecolor(QPDF& pdf, RunContext& run, InkNames& inks, size_t inputSize)
    : pdf_(pdf), run_(run), inks_(inks), bytesLeft_((size_t(64) << 20) + 16 * inputSize) {}

// Notes `id` as being recoloured; false (told once) when it paints itself or
// the nesting is too deep.
bool FormRecolor::enter(QPDFObjGen id) {
    // Only recolourings still in progress are listed here, so a form painted twice in a row is no
    // cycle; one met again inside itself is.
    if (std::find(painting_.begin(), painting_.end(), id) != painting_.end()) {
        if (!toldCycle_)
            run_.log.logMessage(Warning,
                                "Form (object %d) paints itself: that painting is left as it is",
                                id.getObj());
        toldCycle_ = true;
        return false;
    }
    if (painting_.size() >= kMaxDepth) {
        if (!toldDepth_)
            run_.log.logMessage(Warning, "Forms nested more than %zu deep are left as they are",
                                kMaxDepth);
        toldDepth_ = true;
        return false;
    }
    // From here the caller owes a pop_back() once the content is done with, or later paintings of
    // this form would pass for cycles.
    painting_.push_back(id);
    return true;
}

// The stream's decoded content; false (with a Warning) when it cannot be read.
bool FormRecolor::readContent(QPDFObjectHandle stream, InputBytes& data, const char* what) {
    try {
        readStreamData(stream, data);
        return true;
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about this stream, so it is passed on and not turned
        // into a warning.
        throw;
    } catch (const std::exception& e) {
        run_.log.logMessage(Warning, "Cannot read the content of %s (object %d), left as it is: %s",
                            what, stream.getObjGen().getObj(), e.what());
        return false;
    }
}

// Forms painted in ever new ways could make the run endless: each
// recolouring costs what it reads, what it writes and its bookkeeping.
void FormRecolor::charge(size_t bytes, QPDFObjGen id) {
    // Compared before subtracting, since the unsigned budget would otherwise wrap round to a huge
    // one. Using up exactly what is left is allowed.
    if (bytes > bytesLeft_)
        throw std::runtime_error("form (object " + std::to_string(id.getObj()) +
                                 ") is painted in too many different ways to recolour");
    bytesLeft_ -= bytes;
}

// Results are memoised by all that can change the outcome: the stream, the inherited state and,
// for a stream without its own resources, the painter's. A null copy in the result tells the
// caller to keep the original.
FormRecolor::Result FormRecolor::recolor(QPDFObjectHandle stream, const InheritedState& inherited,
                                         ResourceSet& painter) {
    QPDFObjGen id = stream.getObjGen();
    QPDFObjectHandle own = stream.getDict().getKey("/Resources");
    // Appended, not joined with '+': g++ 12 misreads that as an overlapping copy.
    std::string key = id.unparse(' ');
    key.append("|").append(inherited.signature());
    if (!own.isDictionary()) key.append("|").append(resourcesIdentity(painter));
    if (auto found = done_.find(key); found != done_.end()) return found->second;
    // A refusal is not memoised: it depends on what is being painted just now, and the same key
    // may succeed from a shallower place.
    if (!enter(id)) return {};

    InputBytes data;
    if (!readContent(stream, data, "form")) {
        painting_.pop_back();
        // An unreadable stream is remembered, so painting it again under the same key neither
        // reads nor warns again.
        done_.emplace(key, Result{});
        return {};
    }
    charge(kRecolorCost + data.size(), id);

    ResourceSet resources(pdf_, inks_, QPDFObjectHandle::newNull(),
                          own.isDictionary() ? own : painter.dictionary());
    std::string_view content = data;
    ContentRecolor recolor(run_, resources, content, this, &inherited);
    recolor.scan();
    // The id stays listed through the scan, so that a nested call for the same form is caught.
    painting_.pop_back();

    Result result;
    result.counts = recolor.counts();
    QPDFObjectHandle group = images != nullptr ? cmykGroup(stream.getDict().getKey("/Group"))
                                               : QPDFObjectHandle::newNull();
    // Any one of the three reasons calls for a copy. With none, the counts are still returned and
    // memoised, beside a null copy.
    if (recolor.changed() || resources.replacedAny() || !group.isNull()) {
        result.copy = stream.copyStream();
        if (recolor.changed()) {
            std::string text;
            text.reserve(content.size() + content.size() / 8);
            recolor.assemble([&](std::string_view piece) { text += piece; });
            charge(text.size(), id);
            setStreamText(result.copy, stream, text);
        }
        if (!group.isNull()) result.copy.getDict().replaceKey("/Group", group);
        resources.install(result.copy);
    }
    done_.emplace(key, result);
    return result;
}

QPDFObjectHandle cmykGroup(QPDFObjectHandle group) {
    if (!group.isDictionary() || !group.getKey("/S").isNameAndEquals("/Transparency") ||
        kindOfSpaceObject(group.getKey("/CS")) != SpaceKind::Rgb)
        return QPDFObjectHandle::newNull();
    // The copy takes the new /CS, so other users of the original group still blend in RGB.
    QPDFObjectHandle copy = group.shallowCopy();
    copy.replaceKey("/CS", QPDFObjectHandle::newName("/DeviceCMYK"));
    return copy;
}

void setStreamText(QPDFObjectHandle copy, QPDFObjectHandle original, const std::string& text) {
    // Unfiltered content stays readable as plain text; any other filter is replaced by Flate,
    // whichever it was.
    if (!isFiltered(original)) {
        copy.replaceStreamData(text, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        return;
    }
    setDeflated(copy, text);
}

}  // namespace tint
