// Recolouring one content stream: the real graphics state is kept through
// q/Q, and every painting operation takes the colour in force when it paints.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/color_records.h"
#include "general/content_lexer.h"
#include "general/content_ops.h"
#include "general/content_splice.h"
#include "general/ink_rename.h"
#include "general/operand_memo.h"
#include "general/resource_set.h"
#include "pdf/large_memory.h"
#include "policy/cmyk_conversion.h"
#include "policy/color_policy.h"

namespace tint {

class RunContext;
class FormRecolor;

// How often a colour key paints, and where ("" for the content itself,
// "form Fm1", "form Fm1 > form Fm2", "pattern P1", "annotation 2").
struct KeyUse {
    size_t fills = 0, strokes = 0;
    std::set<std::string> places;
};

struct RecolorCounts {
    // Painting operations (a side each) and their keys, by resolution.
    ColorTally tally;
    size_t rgbImages = 0, rgbShadings = 0;  // their painting operations
    size_t firstColorOnly = 0;              // painted with the first of several colours only
    std::map<ColorKey, KeyUse> uses;        // kept only for an inventory
    std::set<std::string> inks;             // the input's inks; kept only for an inventory
    // Adds what content painted at `place` (its uses' places are within it).
    void add(const RecolorCounts& other, const std::string& place = "");
};

// One colour of the graphics state where a form is painted.
struct InheritedSlot {
    SpaceKind kind = SpaceKind::Gray;
    bool keyed = false;  // the rest is known only then
    KeyModel model = KeyModel::Rgb;
    uint32_t ink = 0;  // a spot key's ink
    double values[4] = {0, 0, 0, 0};
    ColorSource source = kDeviceRgb;  // the conversion an RGB colour's space takes
    std::string setter;               // the colour operator, operands included
    std::string space;  // its colour space's name in the painter's resources; empty: device
    QPDFObjectHandle spaceObject = QPDFObjectHandle::newNull();
    bool setterSetsSpace = true;
    bool original = true;  // the output has the input's colour in force
    std::string output;    // otherwise the output's colour text
};

// What a form's content starts with: the state where it is painted.
struct InheritedState {
    InheritedSlot fill, stroke;
    double fillOpacity = 1.0;
    int textMode = 0;
    // Equal for states under which a form is recoloured the same way.
    std::string signature() const;
};

class ContentRecolor {
  public:
    // `forms` recolours what the content paints besides itself (none: left
    // as it is); `inherited` is the state a form's content starts with.
    ContentRecolor(RunContext& run, ResourceSet& resources, std::string_view content,
                   FormRecolor* forms = nullptr, const InheritedState* inherited = nullptr);

    // Numbers and path-construction operators are read without making
    // tokens; false reads every token (for tests that hold the one to the other).
    bool skimPaths = true;

    // Reads the content and decides every change.
    void scan();
    bool changed() const { return changed_; }

    // Hands the rewritten content, after scan(), to `put` piece by piece.
    template <typename Sink>
    void assemble(Sink&& put) {
        assemble(0, content_.size(), put);
    }

    // The same for the input range [from, to): edits at or after `to` wait.
    template <typename Sink>
    void assemble(size_t from, size_t to, Sink&& put) {
        spliceEdits(
            content_, edits_.begin(), edits_.end(), from, to,
            from > 0 ? content_[from - 1] : lastByte_,
            [this](const Edit& edit) { return editText(edit); }, put);
    }

    // A page's content a window at a time, for content too large to hold
    // whole: `window` holds the content's next bytes from where the last
    // release() left off (`finished` once it holds all of them). Reads what it
    // can and returns where the output may be divided at or after `target`
    // (after a painting operator or a restore, outside paths and text
    // objects), or 0 when it needs more bytes or the content is read.
    size_t scanWindow(std::string_view window, bool finished, size_t target);
    // Hands the output for the window's first `boundary` bytes to `put` and
    // forgets them: the next window starts at that boundary. What the
    // content set before and uses after it is settled as it stands.
    template <typename Sink>
    void release(size_t boundary, Sink&& put) {
        settle();
        sortEdits();
        assemble(0, boundary, put);
        forget(boundary);
    }

    // scan() and assemble() into one text.
    std::string rewrite();
    const RecolorCounts& counts() const { return counts_; }

  private:
    static constexpr uint32_t kPending = 0xFFFFFFFFu;  // decided by its first use
    static constexpr uint32_t kForeign = 0xFFFFFFFEu;  // not an RGB colour of ours
    static constexpr uint32_t kNoText = 0xFFFFFFFDu;
    static constexpr uint32_t kOnce = 0x80000000u;  // marks an index into onceTexts_
    static constexpr size_t kMaxLookups = 1 << 16;

    // The fill or the stroke colour, as the input sets it and as the output has it.
    struct Slot {
        SpaceKind kind = SpaceKind::Gray;
        // It paints a colour with a key, its `values` in `model`: RGB in an
        // RGB space, an indexed space on an RGB base, or as an uncoloured
        // pattern given an RGB colour; grey or CMYK when the configuration
        // maps such colours.
        bool keyed = false;
        KeyModel model = KeyModel::Rgb;
        double values[4] = {0, 0, 0, 0};
        ColorSource source = kDeviceRgb;  // the conversion an RGB colour's space takes
        // The input ink of a Separation space an entry names (its index in
        // the configuration's inputInks); 0 for any other space.
        uint32_t ink = 0;
        std::string_view space;    // operand of the last cs/CS ("/CS1"); empty for device operators
        std::string_view pattern;  // the uncoloured pattern's operand ("/P0"), when it is one
        std::string_view setter;   // bytes of the colour operator, operands included
        int32_t pending = -1;      // edit of that operator, while its text follows its first use
        uint32_t outText = kForeign;
        bool spaceMatches = true;     // the output's colour space is the input's
        bool setterSetsSpace = true;  // rg, RG, cs, CS; false for sc/scn after a cs
        bool rgbShading = false;      // a shading pattern in an RGB space
    };
    struct State {
        Slot fill, stroke;
        double fillOpacity = 1.0;
        std::string stateName;  // last gs, without "/" and decoded
        int textMode = 0;
        std::string_view font, fontSize;  // operands of the last Tf
        uint32_t outFont = kForeign;      // the output's own Tf where it differs from the input's
    };
    struct Edit {
        size_t position;
        size_t removed;
        uint32_t text;
        // For a setter no painting decided. With conversion on: its colour
        // converted, so that no RGB operator is left. Otherwise, for an sc/scn
        // whose space the output no longer has in force: its cs/CS, written
        // before it again.
        uint32_t undecided = kNoText;
    };
    // What one side of a painting operation needs in force.
    struct Need {
        bool keyed = false;
        ColorKey key = 0;
        const std::vector<ColorSpec>* colors = nullptr;  // configured colours
        bool convert = false;
        bool rgbErrorColor = false;  // the colours are the RGB error colour
    };

    std::string_view text(const ContentToken& token) const {
        return content_.substr(token.start, token.end - token.start);
    }
    std::string_view editText(const Edit& edit);
    // Reads tokens from where the last call stopped; with `target`, stops
    // after the first break at or after it and returns that place.
    size_t scanTokens(bool finished, size_t target);
    void skim();
    void dispatch(Op op, const ContentToken& word);
    bool atBreak(Op op) const;
    // For release(): the texts of colours set before the boundary become
    // final, views into the window move into storage of their own, and
    // every position moves back by the boundary.
    void settle();
    void sortEdits();
    void forget(size_t boundary);
    void rehome(State& state, std::deque<std::string>& store);
    void setColor(Slot& slot, bool stroke, size_t start, size_t end, KeyModel model,
                  const double* values, std::string_view pattern = {});
    // Whether the configuration maps colours of the model (RGB: always).
    bool mapsModel(KeyModel model) const;
    // Whether colours of the model get keys: those it maps, and every grey
    // and CMYK one for an inventory or a report.
    bool keysOf(KeyModel model) const {
        return mapsModel(model) || (recordUses_ && model != KeyModel::Spot);
    }
    // The input ink of a Separation space an entry names; 0 for none.
    uint32_t inkOf(std::string_view space);
    // An inventory's note of the inks a space paints with (`base`: the base
    // of an indexed space, which is not followed further).
    void noteInks(QPDFObjectHandle space, bool base = false);
    // Whether the output may paint the side otherwise than the input: a
    // colour only an inventory keys stays as it is.
    bool changes(const Need& side) const { return side.keyed && mapsModel(keyModel(side.key)); }
    void setDefaultColor(Slot& slot, bool stroke);
    void setSpace(Slot& slot, bool stroke, size_t end);
    void setComponents(Slot& slot, bool stroke, size_t end);
    bool rgbComponents(const Slot& slot, double* rgb, std::string_view& pattern);
    void decideUnused();
    void paintPath(bool fills, bool strokes, Op op, const ContentToken& word);
    void paintText(Op op, const ContentToken& word);
    void paintTextCopies(bool fills, bool strokes, const Need& fill, const Need& stroke,
                         const ContentToken& word);
    bool textPlaceKnown(Op op) const;
    QPDFObjectHandle ownColourFont();
    void paintGlyphs(QPDFObjectHandle font);

    Need need(const Slot& slot);
    uint32_t sideText(const Slot& slot, const Need& need, const ColorSpec* color, bool stroke,
                      bool inserted);
    uint32_t formatSideText(const Slot& slot, const Need& need, const ColorSpec* color,
                            bool stroke);
    std::string convertedText(const Slot& slot, bool stroke);
    std::string patternText(const Slot& slot, const Need& need, const ColorSpec* color,
                            bool stroke);
    uint32_t selfContained(const Slot& slot, bool stroke, bool inserted);
    uint32_t spaceText(const Slot& slot, bool stroke);
    void apply(Slot& slot, const Need& need, const ColorSpec* color, bool stroke, size_t insertAt);
    bool needsCopies(const Need& fill, const Need& stroke);
    void paintCopies(bool fills, bool strokes, const Need& fill, const Need& stroke, Op op,
                     const ContentToken& word);
    void count(const Need& need, bool stroke);
    void applyFirst(Slot& slot, const Need& need, bool stroke, size_t insertAt);
    void inherit(Slot& slot, const InheritedSlot& from, bool stroke);
    InheritedSlot bequeath(Slot& slot, bool stroke);
    void paintXObject();
    void paintForm(QPDFObjectHandle form);
    void setPattern(Slot& slot);
    void countShadingFill(bool fills, bool strokes);
    void inlineImage(const ContentToken& word);
    // Painted images and shadings in RGB spaces: converted when the run
    // converts (content_conversions.cpp), else counted.
    void paintImage(QPDFObjectHandle image);
    void endInlineImage(const ContentToken& word);
    void paintShading();
    bool convertShadingPattern(const std::string& name, QPDFObjectHandle pattern);
    // Images, shadings and colour spaces in input inks that entries rename
    // (content_conversions.cpp).
    void renameInks(const char* category, const std::string& name, QPDFObjectHandle object);
    void renameSpace(const std::string& name);
    void renameInlineImage(const ContentToken& word);
    void countRenamed(const InkRename::Result& result);
    void paintStencil(size_t start);

    uint32_t intern(const std::string& text);
    // A text used once (a path's copies): dropped with the window it belongs to.
    uint32_t once(std::string text);
    void insert(size_t position, uint32_t text) { edits_.push_back({position, 0, text}); }
    bool operandNumbers(size_t count, double* values) const;

    RunContext& run_;
    ColorPolicy policy_;
    ResourceSet& resources_;
    FormRecolor* forms_;
    bool recordUses_;
    std::string_view content_;
    // Where reading goes on: the lexer's place, inside an array or
    // dictionary operand, and whether the next token begins the operands.
    size_t lexPosition_ = 0;
    bool lexAfterImage_ = false;
    int depth_ = 0;
    bool fresh_ = true;
    // Texts that views into an earlier window moved to; the older half is
    // dropped once nothing points at it.
    std::deque<std::string> homes_[2];
    int home_ = 0;
    char lastByte_ = ' ';    // the last byte of the windows released before this one
    size_t imageStart_ = 0;  // where the last BI begins
    size_t imageDictStart_ = 0, imageDictEnd_ = 0;  // its dictionary, up to ID
    bool imageRgb_ = false;                         // it paints an RGB image
    bool imageInk_ = false;                         // or one in an input ink
    // Colour spaces renameSpace saw, and what it did with their input inks.
    std::map<std::string, InkRename::Result> renamedSpaces_;
    std::string inheritedTexts_[4];  // a form's inherited setters and spaces
    std::vector<ContentToken> operands_;
    mutable OperandMemo numbers_;
    size_t operandsStart_ = 0;
    State state_;
    std::vector<State> saved_;
    // The current path: where it starts, and its clipping operators.
    size_t pathStart_ = SIZE_MAX;
    bool pathClean_ = true;
    std::vector<std::pair<size_t, size_t>> clips_;
    // The current text object: the operators that placed its line since BT
    // or its last Tm, and whether text was shown since the last of them.
    static constexpr size_t kMaxTextMoves = 64;
    bool inText_ = false;
    std::vector<std::string_view> textMoves_;
    bool shownSinceMove_ = false;
    // A T* among the moves, and the leading changed after it: replaying the
    // moves would place the line elsewhere.
    bool nextLineMoved_ = false, leadingChanged_ = false;
    bool clipShown_ = false;  // text that clips was shown: ET would apply that clip
    // The last font looked up, and whether it is a Type 3 font with glyphs of their own colour.
    std::string_view fontLookedUp_;
    QPDFObjectHandle ownColourFont_ = QPDFObjectHandle::newNull();
    std::vector<Edit, LargeAllocator<Edit>> edits_;
    std::vector<std::string, LargeAllocator<std::string>> texts_;
    std::vector<std::string> onceTexts_;
    std::unordered_map<std::string, uint32_t> textIds_;
    std::string scratch_;
    // Formatted colour texts by what they depend on.
    struct TextKey {
        const ColorSpec* color;
        ColorKey key;
        bool stroke;
        uint64_t values[4];   // the components' bits
        std::string pattern;  // an uncoloured pattern's operand
        ColorSource source;
        bool operator==(const TextKey& other) const {
            return color == other.color && key == other.key && stroke == other.stroke &&
                   source == other.source && std::equal(values, values + 4, other.values) &&
                   pattern == other.pattern;
        }
    };
    struct TextKeyHash {
        size_t operator()(const TextKey& k) const {
            size_t h = std::hash<const void*>()(k.color) ^ (size_t(k.key) * 0x9E3779B97F4A7C15ull);
            for (uint64_t part : k.values) h = (h ^ part) * 0x100000001B3ull;
            h ^= size_t(k.source) << 7;
            h ^= std::hash<std::string>()(k.pattern);
            return h ^ size_t(k.stroke);
        }
    };
    std::unordered_map<TextKey, uint32_t, TextKeyHash> formatted_;
    RecolorCounts counts_;
    bool changed_ = false;
};

}  // namespace tint
