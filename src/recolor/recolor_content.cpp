// Rewrites the colours of the page's content stream run by run, recording
// every change as an edit of the content object, then corrects its /Length.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"
#include "recolor/color_run.h"
#include "recolor/color_text.h"
#include "recolor/color_text_cache.h"
#include "recolor/run_collector.h"

namespace {

// Edits of the content object, numbered in the order they are added so that
// edits at one position are applied in that order.
class StreamEdits {
public:
    explicit StreamEdits(ObjectEntry& entry) : entry_(entry) {}

    void add(uint64_t position, uint64_t removed, std::string_view text) {
        add(position, removed, entry_.edits.intern(text), text.size());
    }
    // For a text that hardly ever recurs, such as a repeated body.
    void addOnce(uint64_t position, uint64_t removed, std::string_view text) {
        add(position, removed, entry_.edits.store(text), text.size());
    }
    void add(uint64_t position, uint64_t removed, EditList::TextId text, size_t size) {
        auto sequence = static_cast<int32_t>(entry_.edits.size());
        int64_t delta = static_cast<int64_t>(size) - static_cast<int64_t>(removed);
        if (entry_.edits.insert(position, removed, text, sequence)) lengthDelta_ += delta;
    }

    void replaceDictionary(const ObjectDictionary& dictionary, std::string_view text) {
        entry_.edits.insert(static_cast<uint64_t>(entry_.offset + dictionary.dictOffset),
                            static_cast<uint64_t>(dictionary.dictLength), text, 0);
    }

    int64_t lengthDelta() const { return lengthDelta_; }

private:
    ObjectEntry& entry_;
    int64_t lengthDelta_ = 0;
};

// The stream's new length: the leading decimal integer of the old value (0
// without one; strtoll saturates beyond 64 bits) plus the bytes the edits add.
std::string correctedLength(const std::string& oldValue, int64_t delta) {
    long long value = std::strtoll(oldValue.c_str(), nullptr, 10);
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

// Texts reused from run to run, so a run allocates nothing once they are grown.
struct Scratch {
    std::string text;
    std::string repeat;
};

// Writes a run whose colour the configuration maps to output colours.
void rewriteMappedRun(ColorTextCache& cache, StreamEdits& edits, const ColorRun& run,
                      uint64_t runPosition, std::string_view ownState, std::string_view workingText,
                      const std::vector<ColorSpec>& colors, std::string& previousColorText,
                      Scratch& scratch) {
    const bool ownColorLine = !run.colorLine.empty();
    std::string_view body = run.body;
    std::string_view currentState = ownState;
    bool saveOpen = false;
    std::string& repeat = scratch.repeat;
    repeat.clear();

    for (size_t i = 0; i < colors.size(); ++i) {
        const ColorSpec& color = colors[i];
        if (!cache.output(color, workingText)) continue;
        std::string_view newState = cache.derivedState(ownState, color);
        // No derivable state (unknown or missing base): paint in the run's own.
        if (newState.empty()) newState = ownState;
        bool stateChanged = newState != currentState;
        bool colorChanged = workingText != previousColorText || ownColorLine;
        previousColorText = workingText;
        currentState = newState;

        if (i == 0) {
            if (colorChanged) {
                std::string_view text = workingText;
                if (!ownColorLine) {
                    scratch.text.assign(workingText);
                    scratch.text += '\n';
                    text = scratch.text;
                }
                edits.add(runPosition + run.colorLineOffset, run.colorLine.size(), text);
            }
            if (stateChanged) {
                scratch.text.clear();
                appendSaveWithState(scratch.text, newState);
                edits.add(runPosition + run.bodyStart, 0, scratch.text);
                saveOpen = true;
            }
            continue;
        }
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
        if (!body.empty()) repeat += body.substr(0, body.size() - 1);
    }
    if (saveOpen) repeat += "\nQ";
    if (!repeat.empty()) {
        // Just before the line feed that ends the painting operator.
        uint64_t end = runPosition + run.bodyStart + body.size();
        edits.addOnce(body.empty() ? end : end - 1, 0, repeat);
    }
}

}  // namespace

bool PdfDocument::recolorContent() {
    auto found = objectsByNumber.find(contentsObject);
    if (found == objectsByNumber.end() || found->second == nullptr) return true;
    ObjectEntry& entry = *found->second;

    ObjectDictionary dictionary;
    StreamEdits edits(entry);
    ColorTextCache cache(*this);
    std::string previousColorText;
    std::string converted;
    Scratch scratch;
    forEachColorRun(*this, dictionary, [&](const ColorRun& colorRun) {
        cache.trim();
        const uint64_t runPosition = static_cast<uint64_t>(entry.offset) + colorRun.start;
        std::string_view stateName = colorRun.effectiveStateName();
        std::string_view ownState = stateName.empty() ? stateName : stateName.substr(1);

        const ColorTextCache::Line& line = cache.line(colorRun.effectiveColorLine());
        if (line.cmyk.empty()) {
            // Not an RGB colour line (CMYK, grey, or a path line after a
            // restore): there is no colour to look up, so the run stays as is.
            previousColorText = colorRun.colorLine;
            return;
        }
        const uint32_t rgb = line.rgb;
        const uint32_t key = (static_cast<uint32_t>(colorRun.alpha) << 24) | rgb;

        const std::vector<ColorSpec>* colors = nullptr;
        if (auto argb = run.argbColorMap.find(key); argb != run.argbColorMap.end())
            colors = &argb->second;
        else if (auto plain = run.rgbColorMap.find(rgb); plain != run.rgbColorMap.end())
            colors = &plain->second;

        if (colors != nullptr) {
            rewriteMappedRun(cache, edits, colorRun, runPosition, ownState, line.cmyk, *colors,
                             previousColorText, scratch);
        } else if (!run.cmykConversion) {
            previousColorText = colorRun.colorLine;
        } else if (!colorRun.colorLine.empty()) {
            converted = line.cmyk;
            converted += cache.comment(key);
            edits.add(runPosition + colorRun.colorLineOffset, colorRun.colorLine.size(), converted);
            previousColorText = converted;
        }
    });
    if (dictionary.dictLength <= 0) return true;

    dictionary.set("Length", correctedLength(dictionary.get("Length"), edits.lengthDelta()));
    edits.replaceDictionary(dictionary, dictionary.serialize());
    return true;
}
