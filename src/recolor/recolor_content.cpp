// Rewrites the colours of the page's content stream run by run, recording
// every change as an edit of the content object, then corrects its /Length.
#include <array>
#include <climits>
#include <cstdio>

#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"
#include "recolor/color_run.h"
#include "recolor/color_text.h"
#include "recolor/color_text_cache.h"
#include "recolor/run_collector.h"
#include "recolor/run_refusal.h"
#include "text/line_feed.h"
#include "text/number_reading.h"
#include "text/quick_slot.h"

namespace tint {

namespace {

// Edits of the content object, numbered in the order they are added so that
// edits at one position are applied in that order.
class StreamEdits {
  public:
    StreamEdits(ObjectEntry& entry, std::string_view input) : entry_(entry), input_(input) {
        for (auto& slot : recent_) slot.second = EditList::kNoText;
    }

    // For a text that hardly ever recurs, such as one holding a copied body.
    void addOnce(uint64_t position, uint64_t removed, std::string_view text) {
        add(position, removed, entry_.edits.store(text));
    }
    // For a text that recurs from run to run, such as a closing restore.
    void addCommon(uint64_t position, std::string_view text) { add(position, 0, intern(text)); }
    void add(uint64_t position, uint64_t removed, EditList::TextId text) {
        size_t size = entry_.edits.text(text).size();
        auto sequence = static_cast<int32_t>(entry_.edits.size());
        int64_t delta = static_cast<int64_t>(size) - static_cast<int64_t>(removed);
        if (entry_.edits.insert(position, removed, text, sequence)) lengthDelta_ += delta;
    }
    // Inserts `before`, the `copied` input bytes just before `position`, and
    // `after`: a repeated body costs a record, not a copy.
    void addRepeat(uint64_t position, std::string_view before, uint64_t copied,
                   std::string_view after) {
        EditList::TextId first = intern(before);
        EditList::TextId last = intern(after);
        auto sequence = static_cast<int32_t>(entry_.edits.size());
        if (entry_.edits.insertRepeat(position, first, copied, last, sequence))
            lengthDelta_ += static_cast<int64_t>(before.size() + copied + after.size());
    }
    // True when `bytes` are the input's own, starting at `position`, and short
    // enough for a repeat to name.
    bool inInput(std::string_view bytes, uint64_t position) const {
        return position <= input_.size() && bytes.size() <= input_.size() - position &&
               bytes.data() == input_.data() + position && bytes.size() <= EditList::kMaxCopied;
    }

    void replaceDictionary(const ObjectDictionary& dictionary, std::string_view text) {
        entry_.edits.insert(static_cast<uint64_t>(entry_.offset + dictionary.dictOffset),
                            static_cast<uint64_t>(dictionary.dictLength), text, 0);
    }

    int64_t lengthDelta() const { return lengthDelta_; }

  private:
    // A page repeats bodies around a handful of texts: a direct-mapped memo
    // spares hashing them for every repeat.
    EditList::TextId intern(std::string_view text) {
        auto& [known, id] = recent_[quickSlot<6>(text)];
        if (id != EditList::kNoText && known == text) return id;
        id = entry_.edits.intern(text);
        known = text;
        return id;
    }

    ObjectEntry& entry_;
    std::string_view input_;
    std::array<std::pair<std::string, EditList::TextId>, 64> recent_{};
    int64_t lengthDelta_ = 0;
};

// The stream's new length: the leading decimal integer of the old value (0
// without one, saturated beyond 64 bits) plus the bytes the edits add.
std::string correctedLength(const std::string& oldValue, int64_t delta) {
    long long value = readLeadingInteger(oldValue).value;
    long long sum = 0;
    if (__builtin_add_overflow(value, static_cast<long long>(delta), &sum))
        sum = delta < 0 ? LLONG_MIN : LLONG_MAX;
    char text[32];
    std::snprintf(text, sizeof text, "%lld", sum);
    return text;
}

void appendSaveWithState(std::string& text, std::string_view name) {
    text += "q\n/";
    text += name;
    text += " gs\n";
}

// The saves a body opens and does not close: a q line adds one, a Q line
// takes one away but never below zero.
size_t openSaves(std::string_view body) {
    size_t open = 0;
    for (size_t from = 0; from < body.size();) {
        size_t feed = nextLineFeed(body, from);
        std::string_view line =
            body.substr(from, feed == std::string_view::npos ? body.size() - from : feed - from);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line == "q")
            ++open;
        else if (line == "Q" && open > 0)
            --open;
        if (feed == std::string_view::npos) break;
        from = feed + 1;
    }
    return open;
}

// Writes a run whose colour the configuration maps to output colours.
// `previousColorText` is the colour the stream sets last before this run.
// False, part way, for a run inside a text object that would need a save or
// a repeated body there.
bool rewriteMappedRun(ColorTextCache& cache, StreamEdits& edits, const ColorRun& run,
                      uint64_t runPosition, std::string_view ownState,
                      CacheRef<ColorTextCache::Line> line, const std::vector<ColorSpec>& colors,
                      std::string& previousColorText, std::string& repeat,
                      std::vector<size_t>& copies) {
    const bool ownColorLine = !run.colorLine.empty();
    std::string_view body = run.body;
    std::string_view currentState = ownState;
    CacheRef<ColorTextCache::Operators> working = line.part(&ColorTextCache::Line::cmyk);
    bool saveOpen = false;
    // Each copy closes the saves its body leaves open, or every copy would
    // leave one more and the content's own restores would undo the wrong ones.
    size_t bodySaves = colors.size() > 1 ? openSaves(body) : 0;
    // Read only for runs that need a save or a repeat.
    int insideText = -1;
    auto mayNotSave = [&] {
        if (insideText < 0) insideText = bodyInsideTextObject(body) ? 1 : 0;
        return insideText == 1;
    };
    repeat.clear();
    copies.clear();  // where in `repeat` a copy of the body goes
    const uint64_t bodyPosition = runPosition + run.bodyStart;
    const bool bodyInInput = !body.empty() && edits.inInput(body, bodyPosition);
    bool bodyCopied = false;  // into `repeat`, for a body the input does not hold

    for (size_t i = 0; i < colors.size(); ++i) {
        const ColorSpec& color = colors[i];
        if (!cache.output(color, working)) continue;
        const std::string& workingText = working->text;
        const CacheRef<ColorTextCache::State> derived = cache.derivedState(ownState, color);
        // No derivable state (unknown or missing base): paint in the run's own.
        std::string_view newState = derived->name.empty() ? ownState : derived->name;
        bool stateChanged = newState != currentState;
        bool colorChanged = workingText != previousColorText || ownColorLine;
        previousColorText = workingText;
        currentState = newState;

        if (i == 0) {
            if (colorChanged) {
                if (ownColorLine)
                    edits.add(runPosition + run.colorLineOffset, run.colorLine.size(),
                              cache.replacing(*working));
                else
                    edits.add(runPosition + run.colorLineOffset, 0, cache.inserted(*working));
            }
            if (stateChanged) {
                if (mayNotSave()) return false;
                if (!body.empty() || run.bodyStart == 0) {
                    edits.add(runPosition + run.bodyStart, 0, derived->save);
                } else {
                    // The repeat of an empty body goes before the line feed
                    // that ends the line before it; the save must come first.
                    std::string save = "\nq\n/" + std::string(newState) + " gs";
                    edits.addCommon(runPosition + run.bodyStart - 1, save);
                }
                saveOpen = true;
            }
            continue;
        }
        if (mayNotSave()) return false;
        // Each repeated body is painted in its own colour's state; a save
        // from the colour before is closed first.
        if (saveOpen) {
            repeat += "\nQ";
            saveOpen = false;
        }
        repeat += '\n';
        if (colorChanged) {
            repeat += workingText;
            repeat += '\n';
        }
        if (newState != ownState) {
            appendSaveWithState(repeat, newState);
            saveOpen = true;
        }
        if (bodyInInput) {
            copies.push_back(repeat.size());
        } else if (!body.empty()) {
            repeat += body.substr(0, body.size() - 1);
            bodyCopied = true;
        }
        for (size_t k = 0; k < bodySaves; ++k) repeat += "\nQ";
    }
    if (saveOpen) repeat += "\nQ";
    if (repeat.empty()) return true;
    // Just before the line feed that ends the painting operator, or for an
    // empty body the one that ends the line before it, so that the repeat
    // never joins the next line.
    if (!copies.empty()) {
        std::string_view text = repeat;
        const uint64_t at = bodyPosition + body.size() - 1;
        for (size_t k = 0; k < copies.size(); ++k) {
            size_t from = k == 0 ? 0 : copies[k - 1];
            std::string_view after =
                k + 1 < copies.size() ? std::string_view() : text.substr(copies[k]);
            edits.addRepeat(at, text.substr(from, copies[k] - from), body.size() - 1, after);
        }
    } else if (bodyCopied) {
        edits.addOnce(bodyPosition + body.size() - 1, 0, repeat);
    } else if (!body.empty()) {
        edits.addCommon(bodyPosition + body.size() - 1, repeat);
    } else if (run.bodyStart > 0) {
        edits.addCommon(bodyPosition - 1, repeat);
    } else {
        repeat += '\n';
        edits.addCommon(runPosition, repeat);
    }
    return true;
}

// The data of the page's content stream (a view into the input), empty
// when it cannot be found.
std::string_view contentStreamData(const PdfDocument& document) {
    std::string_view text = document.objectText(document.contentsObject);
    ObjectDictionary dictionary;
    if (text.empty() || !dictionary.load(document, document.contentsObject) ||
        dictionary.dictOffset < 0 || dictionary.dictLength <= 0)
        return {};
    size_t from = static_cast<size_t>(dictionary.dictOffset + dictionary.dictLength);
    size_t keyword = text.find("stream", from);
    size_t end = text.rfind("endstream");
    if (keyword == std::string_view::npos || end == std::string_view::npos || end < keyword)
        return {};
    size_t start = text.find('\n', keyword);
    if (start == std::string_view::npos || start + 1 > end) return {};
    return text.substr(start + 1, end - start - 1);
}

}  // namespace

bool PdfDocument::recolorContent() {
    auto found = objectsByNumber.find(contentsObject);
    if (found == objectsByNumber.end() || found->second == nullptr) return true;
    ObjectEntry& entry = *found->second;

    // Content that the rewrite would turn into a wrong page is refused.
    std::string_view stream = contentStreamData(*this);
    std::string refusal = stringAcrossReadLines(stream, contentsObject);
    std::string_view text = objectText(contentsObject);
    const uint64_t streamStart =
        stream.empty() ? 0 : static_cast<uint64_t>(stream.data() - text.data());
    auto refuse = [&](const ColorRun& colorRun, const char* what, const char* why) {
        uint64_t at = colorRun.start > streamStart ? colorRun.start - streamStart : 0;
        refusal = "Content (object " + std::to_string(contentsObject) + ") " + what +
                  " at offset " + std::to_string(at) + ", " + why;
    };
    if (!refusal.empty()) {
        run.log.logMessage(Error, "%s", refusal.c_str());
        return false;
    }
    InheritedColorCheck inherited(text);
    const ColorPolicy policy(run.config);

    ObjectDictionary dictionary;
    StreamEdits edits(entry, input);
    ColorTextCache cache(*this, entry.edits);
    std::string previousColorText;
    std::string repeat;
    std::vector<size_t> copies;
    forEachColorRun(*this, dictionary, [&](const ColorRun& colorRun) {
        if (!refusal.empty()) return;
        inherited.ownColorLine(colorRun);
        cache.trim();
        const uint64_t runPosition = static_cast<uint64_t>(entry.offset) + colorRun.start;
        std::string_view stateName = colorRun.effectiveStateName();
        std::string_view ownState = stateName.empty() ? stateName : stateName.substr(1);

        CacheRef<ColorTextCache::Line> line = cache.line(colorRun.effectiveColorLine());
        if (line->cmyk.text.empty()) {
            // Not an RGB colour line (CMYK, grey, or a path line after a
            // restore): there is no colour to look up, so the run stays as is.
            previousColorText = colorRun.colorLine;
            return;
        }
        const uint32_t rgb = line->rgb;
        const uint32_t key = colorKey(static_cast<uint32_t>(colorRun.alpha), rgb);
        const ColorDecision decision = policy.decide(key);
        tally.count(decision, key);
        if (const std::vector<ColorSpec>* colors = decision.colors) {
            if (colorRun.colorLine.empty() && !inherited.stillInForce(colorRun))
                return refuse(colorRun,
                              "starts a run with its state line after another colour was set",
                              "which the line engine does not see");
            if (!rewriteMappedRun(cache, edits, colorRun, runPosition, ownState, line, *colors,
                                  previousColorText, repeat, copies))
                return refuse(colorRun, "sets a colour inside a text object",
                              "which the line engine does not read");
        } else if (decision.resolution == Resolution::Left) {
            previousColorText = colorRun.colorLine;
        } else if (!colorRun.colorLine.empty()) {
            EditList::TextId converted = cache.converted(*line, key);
            edits.add(runPosition + colorRun.colorLineOffset, colorRun.colorLine.size(), converted);
            previousColorText = entry.edits.text(converted);
        }
    });
    if (!refusal.empty()) {
        run.log.logMessage(Error, "%s", refusal.c_str());
        return false;
    }
    if (dictionary.dictLength <= 0) return true;

    dictionary.set("Length", correctedLength(dictionary.get("Length"), edits.lengthDelta()));
    edits.replaceDictionary(dictionary, dictionary.serialize());
    return true;
}

}  // namespace tint
