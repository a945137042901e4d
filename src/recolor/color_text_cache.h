// Colour texts computed once per distinct input and shared by every run that
// needs them: converted colour lines, output colour operators and derived
// graphics-state names. A dense page repeats a handful of colours many
// thousand times, so each text is also interned into the content object's
// edits once, and a run adds its edits by number.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/color_records.h"
#include "pdf/edit_list.h"

namespace tint {

class PdfDocument;

// A reference into the cache, valid until a trim() that drops entries: test
// builds (assertions on) stop at a use after that instead of reading freed
// memory.
template <typename T>
class CacheRef {
  public:
    CacheRef(T& item, const uint64_t& generation)
        : item_(&item), generation_(&generation), taken_(generation) {}
    T& operator*() const {
        check();
        return *item_;
    }
    T* operator->() const {
        check();
        return item_;
    }
    // A part of the entry, valid as long as the entry is.
    template <typename U>
    CacheRef<U> part(U T::*member) const {
        check();
        return CacheRef<U>(item_->*member, *generation_, taken_);
    }

  private:
    template <typename>
    friend class CacheRef;
    CacheRef(T& item, const uint64_t& generation, uint64_t taken)
        : item_(&item), generation_(&generation), taken_(taken) {}
    void check() const { assert(*generation_ == taken_ && "colour text used after trim()"); }

    T* item_;
    const uint64_t* generation_;
    uint64_t taken_;
};

class ColorTextCache {
  public:
    ColorTextCache(PdfDocument& document, EditList& edits) : document_(document), edits_(edits) {}

    // Colour operators, with their numbers in the edits once first used: as
    // they replace a colour line, and with a line feed, as they are inserted
    // into a run that has no colour line of its own.
    struct Operators {
        std::string text;
        EditList::TextId replacing = EditList::kNoText;
        EditList::TextId inserted = EditList::kNoText;
    };
    EditList::TextId replacing(Operators& operators);
    EditList::TextId inserted(Operators& operators);

    struct Line {
        Operators cmyk;  // empty text: not an RGB colour line
        uint32_t rgb = 0;
        // The converted line with its comment, by colour key.
        std::vector<std::pair<uint32_t, EditList::TextId>> converted;
    };
    // The CMYK operators and RGB value of a colour line (a view into the input).
    CacheRef<Line> line(std::string_view colorLine);

    // The line's CMYK operators followed by the comment of `key` (whose low
    // 24 bits are the line's RGB value), as interned text.
    EditList::TextId converted(Line& line, uint32_t key);

    // The operators of an output colour, as formatOutputColor writes them, in
    // `operators`. False for kinds that have none; `operators` is left as it
    // is for a spot colour the configuration does not define.
    bool output(const ColorSpec& color, CacheRef<Operators>& operators);

    // deriveGraphicsState of a base state name (a view into the input), and
    // the interned "q\n/<name> gs\n" that saves and sets it.
    struct State {
        std::string name;
        EditList::TextId save = EditList::kNoText;
    };
    CacheRef<State> derivedState(std::string_view baseName, const ColorSpec& color);

    // Drops everything once the caches hold many entries, which bounds their
    // memory on pages whose colours hardly repeat. References handed out
    // before are invalid afterwards (CacheRef checks); interned numbers stay valid.
    void trim();

  private:
    struct StateKey {
        std::string_view base;
        const ColorSpec* color;
        bool operator==(const StateKey& other) const {
            return base == other.base && color == other.color;
        }
    };
    struct StateKeyHash {
        size_t operator()(const StateKey& key) const {
            return std::hash<std::string_view>()(key.base) ^
                   (std::hash<const void*>()(key.color) * 31);
        }
    };
    struct Output {
        bool writes = false;
        bool keepsText = false;
        Operators operators;
    };

    PdfDocument& document_;
    EditList& edits_;
    std::unordered_map<std::string_view, Line> lines_;
    size_t convertedCount_ = 0;
    // Recently used lines by quick slot, checked before the hash map.
    std::array<std::pair<std::string_view, Line*>, 1024> recentLines_{};
    std::unordered_map<const ColorSpec*, Output> outputs_;
    std::unordered_map<StateKey, State, StateKeyHash> states_;
    uint64_t generation_ = 0;  // trims that dropped entries
};

}  // namespace tint
