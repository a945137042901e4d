// The general engine's recolouring of a content stream. Colour operators are
// changed in place where a painting operation uses them, to what their first
// use needs; a later use that needs another colour (another opacity in force,
// say) gets the colour set again just before its path or text. Colours that
// need a derived state or several output colours are painted as copies of
// the path, each inside q/Q, so the state after them is the original's.
#include "general/content_recolor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "general/form_recolor.h"
#include "general/input_profiles.h"
#include "policy/color_operators.h"
#include "run/run_context.h"
#include "text/format_text.h"
#include "text/number_reading.h"
#include "text/pdf_name.h"
#include "text/tokenizer.h"

namespace tint {

namespace {

bool fillsText(int mode) {
    return mode == 0 || mode == 2 || mode == 4 || mode == 6;
}
bool strokesText(int mode) {
    return mode == 1 || mode == 2 || mode == 5 || mode == 6;
}

// The painting operator of a copy that paints only one side of `op`.
const char* fillOnly(Op op) {
    switch (op) {
        case Op::FillEvenOdd:
        case Op::FillStrokeEvenOdd:
            return "f*";
        case Op::CloseFillStroke:
            return "h f";
        case Op::CloseFillStrokeEvenOdd:
            return "h f*";
        default:
            return "f";
    }
}
const char* strokeOnly(Op op) {
    switch (op) {
        case Op::CloseStroke:
        case Op::CloseFillStroke:
        case Op::CloseFillStrokeEvenOdd:
            return "s";
        default:
            return "S";
    }
}

}  // namespace

void RecolorCounts::add(const RecolorCounts& other, const std::string& place) {
    for (const auto& [key, use] : other.uses) {
        KeyUse& mine = uses[key];
        mine.fills += use.fills;
        mine.strokes += use.strokes;
        for (const std::string& where : use.places)
            mine.places.insert(place.empty()   ? where
                               : where.empty() ? place
                                               : place + " > " + where);
    }
    tally.add(other.tally);
    inks.insert(other.inks.begin(), other.inks.end());
    rgbImages += other.rgbImages;
    rgbShadings += other.rgbShadings;
    firstColorOnly += other.firstColorOnly;
}

ContentRecolor::ContentRecolor(RunContext& run, ResourceSet& resources, std::string_view content,
                               FormRecolor* forms, const InheritedState* inherited)
    : run_(run),
      policy_(run.config),
      resources_(resources),
      forms_(forms),
      recordUses_(forms != nullptr && forms->recordUses),
      content_(content) {
    if (inherited == nullptr) {
        setDefaultColor(state_.fill, false);
        setDefaultColor(state_.stroke, true);
        return;
    }
    inherit(state_.fill, inherited->fill, false);
    inherit(state_.stroke, inherited->stroke, true);
    state_.fillOpacity = inherited->fillOpacity;
    state_.textMode = inherited->textMode;
}

uint32_t ContentRecolor::once(std::string text) {
    onceTexts_.push_back(std::move(text));
    return kOnce | static_cast<uint32_t>(onceTexts_.size() - 1);
}

uint32_t ContentRecolor::intern(const std::string& text) {
    // The lookups only save memory when colours repeat; on a page whose
    // colours hardly repeat they are dropped before they grow large.
    if (textIds_.size() > kMaxLookups) textIds_.clear();
    auto [found, added] = textIds_.try_emplace(text, static_cast<uint32_t>(texts_.size()));
    if (added) texts_.push_back(text);
    return found->second;
}

bool ContentRecolor::operandNumbers(size_t count, double* values) const {
    if (operands_.size() != count || count == 0) return false;
    // Equal bytes lex to equal tokens, so they read as the same numbers.
    std::string_view bytes =
        content_.substr(operands_.front().start, operands_.back().end - operands_.front().start);
    if (numbers_.find(bytes, count, values)) return true;
    for (size_t i = 0; i < count; ++i) {
        const ContentToken& token = operands_[i];
        if (token.kind != TokenKind::Integer && token.kind != TokenKind::Real) return false;
        std::string_view text = content_.substr(token.start, token.end - token.start);
        if (!readPdfReal(text, values[i])) return false;
    }
    numbers_.store(bytes, count, values);
    return true;
}

// With conversion on, a colour operator no painting used is written converted
// too: no RGB operator is left in the content.
void ContentRecolor::decideUnused() {
    if (!run_.config.cmykConversion) return;
    for (Edit& edit : edits_)
        if (edit.text == kPending && edit.undecided != kNoText) edit.text = edit.undecided;
}

// What an edit writes; a null view when it leaves the bytes as they are.
std::string_view ContentRecolor::editText(const Edit& edit) {
    std::string_view removed = content_.substr(edit.position, edit.removed);
    if (edit.text == kPending) {
        if (edit.undecided == kNoText) return {};
        scratch_ = texts_[edit.undecided];
        scratch_ += removed;
        return scratch_;
    }
    const std::string& text =
        edit.text & kOnce ? onceTexts_[edit.text & ~kOnce] : texts_[edit.text];
    if (text == removed) return {};
    return text;
}

void ContentRecolor::dispatch(Op op, const ContentToken& word) {
    const bool inPath = pathStart_ != SIZE_MAX;
    double values[4];
    switch (op) {
        case Op::FillRgb:
        case Op::StrokeRgb: {
            Slot& slot = op == Op::FillRgb ? state_.fill : state_.stroke;
            if (operandNumbers(3, values)) {
                slot.kind = SpaceKind::Rgb;
                slot.space = {};
                slot.source = kDeviceRgb;
                slot.rgbShading = false;
                setColor(slot, op == Op::StrokeRgb, operandsStart_, word.end, KeyModel::Rgb,
                         values);
                slot.setterSetsSpace = true;
            }
            break;
        }
        case Op::FillGray:
        case Op::StrokeGray:
        case Op::FillCmyk:
        case Op::StrokeCmyk: {
            bool stroke = op == Op::StrokeGray || op == Op::StrokeCmyk;
            bool gray = op == Op::FillGray || op == Op::StrokeGray;
            Slot& slot = stroke ? state_.stroke : state_.fill;
            slot = Slot{};
            slot.kind = gray ? SpaceKind::Gray : SpaceKind::Cmyk;
            KeyModel model = gray ? KeyModel::Gray : KeyModel::Cmyk;
            if (keysOf(model) && operandNumbers(gray ? 1 : 4, values))
                setColor(slot, stroke, operandsStart_, word.end, model, values);
            break;
        }
        case Op::FillSpace:
        case Op::StrokeSpace:
            setSpace(op == Op::FillSpace ? state_.fill : state_.stroke, op == Op::StrokeSpace,
                     word.end);
            break;
        case Op::FillColor:
        case Op::StrokeColor:
            setComponents(op == Op::FillColor ? state_.fill : state_.stroke, op == Op::StrokeColor,
                          word.end);
            break;
        case Op::Save:
            saved_.push_back(state_);
            break;
        case Op::Restore:
            if (!saved_.empty()) {
                state_ = std::move(saved_.back());
                saved_.pop_back();
            }
            break;
        case Op::State:
            if (operands_.size() == 1 && operands_[0].kind == TokenKind::Name) {
                std::string name = decodeName(
                    content_.substr(operands_[0].start, operands_[0].end - operands_[0].start));
                StateFacts facts = resources_.graphicsState(name);
                if (facts.known) {
                    state_.stateName = name;
                    if (facts.fillOpacity >= 0) state_.fillOpacity = facts.fillOpacity;
                }
            }
            break;
        case Op::TextMode:
            if (operandNumbers(1, values)) state_.textMode = static_cast<int>(values[0]);
            break;
        case Op::PathStart:
        case Op::PathMore:
            if (!inPath) {
                pathStart_ = operandsStart_;
                pathClean_ = true;
                clips_.clear();
            }
            return;
        case Op::Clip:
            clips_.emplace_back(operandsStart_, word.end);
            return;
        case Op::Fill:
        case Op::FillEvenOdd:
            paintPath(true, false, op, word);
            break;
        case Op::Stroke:
        case Op::CloseStroke:
            paintPath(false, true, op, word);
            break;
        case Op::FillStroke:
        case Op::FillStrokeEvenOdd:
        case Op::CloseFillStroke:
        case Op::CloseFillStrokeEvenOdd:
            paintPath(true, true, op, word);
            break;
        case Op::EndPath:
            break;
        case Op::BeginText:
            inText_ = true;
            textMoves_.clear();
            shownSinceMove_ = nextLineMoved_ = leadingChanged_ = clipShown_ = false;
            break;
        case Op::EndText:
            inText_ = false;
            break;
        case Op::TextMatrix:
            textMoves_.clear();
            textMoves_.push_back(content_.substr(operandsStart_, word.end - operandsStart_));
            shownSinceMove_ = nextLineMoved_ = leadingChanged_ = false;
            break;
        case Op::TextMove: {
            std::string_view move = text(word);
            if (move == "TD") leadingChanged_ = leadingChanged_ || nextLineMoved_;
            if (move == "T*") nextLineMoved_ = true;
            textMoves_.push_back(content_.substr(operandsStart_, word.end - operandsStart_));
            shownSinceMove_ = false;
            break;
        }
        case Op::TextFont:
            if (operands_.size() == 2 && operands_[0].kind == TokenKind::Name &&
                (operands_[1].kind == TokenKind::Integer || operands_[1].kind == TokenKind::Real)) {
                state_.font = text(operands_[0]);
                state_.fontSize = text(operands_[1]);
                state_.outFont = kForeign;
            }
            break;
        case Op::TextLeading:
            leadingChanged_ = leadingChanged_ || nextLineMoved_;
            break;
        case Op::ShowText:
        case Op::MoveShowText:
            paintText(op, word);
            if (op == Op::MoveShowText) {
                textMoves_.push_back("T*");
                nextLineMoved_ = true;
            }
            shownSinceMove_ = true;
            clipShown_ = clipShown_ || state_.textMode >= 4;
            break;
        case Op::Shading:
            paintShading();
            break;
        case Op::XObject:
            paintXObject();
            break;
        case Op::InlineImageBegin:
            imageStart_ = operandsStart_;
            break;
        case Op::InlineImageData:
            inlineImage(word);
            break;
        case Op::InlineImageEnd:
            endInlineImage(word);
            break;
        default:
            break;
    }
    if (op == Op::Fill || op == Op::FillEvenOdd || op == Op::Stroke || op == Op::CloseStroke ||
        op == Op::FillStroke || op == Op::FillStrokeEvenOdd || op == Op::CloseFillStroke ||
        op == Op::CloseFillStrokeEvenOdd || op == Op::EndPath) {
        pathStart_ = SIZE_MAX;
    } else if (inPath) {
        // Anything else inside a path is out of place; copies of it would be too.
        pathClean_ = false;
    }
}

bool ContentRecolor::mapsModel(KeyModel model) const {
    switch (model) {
        case KeyModel::Gray:
            return run_.config.grayKeys;
        case KeyModel::Cmyk:
            return run_.config.cmykKeys;
        case KeyModel::Spot:
            return run_.config.inputInks.size() > 1;
        default:
            return true;
    }
}

uint32_t ContentRecolor::inkOf(std::string_view space) {
    QPDFObjectHandle object = resources_.colorSpaceObject(decodeName(space));
    if (!object.isArray() || object.getArrayNItems() < 2 || !object.getArrayItem(1).isName())
        return 0;
    auto found = run_.config.inputInkIndex.find(object.getArrayItem(1).getName().substr(1));
    return found == run_.config.inputInkIndex.end() ? 0 : found->second;
}

void ContentRecolor::noteInks(QPDFObjectHandle object, bool base) {
    if (!recordUses_ || !object.isArray() || object.getArrayNItems() < 2) return;
    QPDFObjectHandle family = object.getArrayItem(0), names = object.getArrayItem(1);
    if (!base && (family.isNameAndEquals("/Indexed") || family.isNameAndEquals("/I"))) {
        noteInks(names, true);
        return;
    }
    if (family.isNameAndEquals("/Separation") && names.isName()) {
        counts_.inks.insert(names.getName().substr(1));
    } else if (family.isNameAndEquals("/DeviceN") && names.isArray()) {
        for (QPDFObjectHandle name : names.aitems())
            if (name.isName()) counts_.inks.insert(name.getName().substr(1));
    }
}

// A page starts with black in DeviceGray, which an entry may map too.
void ContentRecolor::setDefaultColor(Slot& slot, bool stroke) {
    if (!keysOf(KeyModel::Gray)) return;
    slot.keyed = true;
    slot.model = KeyModel::Gray;
    slot.setter = stroke ? "0 G" : "0 g";
    slot.outText = intern(std::string(slot.setter));
}

void ContentRecolor::setColor(Slot& slot, bool stroke, size_t start, size_t end, KeyModel model,
                              const double* values, std::string_view pattern) {
    slot.keyed = true;
    slot.model = model;
    size_t count = model == KeyModel::Gray ? 1 : model == KeyModel::Rgb ? 3 : 4;
    std::fill(std::copy(values, values + count, slot.values), slot.values + 4, 0.0);
    slot.pattern = pattern;
    slot.setter = content_.substr(start, end - start);
    slot.pending = static_cast<int32_t>(edits_.size());
    edits_.push_back({start, end - start, kPending});
    slot.outText = kForeign;
    if (run_.config.cmykConversion && model == KeyModel::Rgb) {
        // Written, should no painting use it, as converted at its own place.
        Need converted = need(slot);
        converted.colors = nullptr;
        converted.convert = true;
        uint32_t text = sideText(slot, converted, nullptr, stroke, false);
        edits_[slot.pending].undecided = text;
    }
}

void ContentRecolor::setSpace(Slot& slot, bool stroke, size_t end) {
    if (operands_.size() != 1 || operands_[0].kind != TokenKind::Name) return;
    std::string_view operand =
        content_.substr(operands_[0].start, operands_[0].end - operands_[0].start);
    std::string name = decodeName(operand);
    SpaceKind kind = resources_.colorSpace(name);
    slot = Slot{};
    slot.kind = kind;
    slot.space = operand;
    if (kind == SpaceKind::Rgb || kind == SpaceKind::IndexedRgb || kind == SpaceKind::Pattern)
        slot.source = colorSourceOf(resources_.colorSpaceObject(name), run_);
    // Selecting a space sets its initial colour, black (an indexed one's:
    // index 0), which has a key like any other.
    double initial[4] = {0, 0, 0, 0};
    if (kind == SpaceKind::Rgb ||
        (kind == SpaceKind::IndexedRgb && resources_.indexedColor(name, 0, initial))) {
        setColor(slot, stroke, operandsStart_, end, KeyModel::Rgb, initial);
    } else if (kind == SpaceKind::Gray && keysOf(KeyModel::Gray)) {
        setColor(slot, stroke, operandsStart_, end, KeyModel::Gray, initial);
    } else if (kind == SpaceKind::Cmyk && keysOf(KeyModel::Cmyk)) {
        initial[3] = 1.0;
        setColor(slot, stroke, operandsStart_, end, KeyModel::Cmyk, initial);
    } else if (kind == SpaceKind::Separation && keysOf(KeyModel::Spot)) {
        // An ink's initial tint is 1.
        slot.ink = inkOf(operand);
        initial[0] = 1.0;
        if (slot.ink != 0) setColor(slot, stroke, operandsStart_, end, KeyModel::Spot, initial);
    }
    if (kind == SpaceKind::Other) renameSpace(name);
    if (kind == SpaceKind::Separation || kind == SpaceKind::Other)
        noteInks(resources_.colorSpaceObject(name));
}

// The RGB colour an sc/scn in the slot's space paints, and the uncoloured
// pattern it paints it with; false for a colour of any other kind.
bool ContentRecolor::rgbComponents(const Slot& slot, double* rgb, std::string_view& pattern) {
    pattern = {};
    if (slot.kind == SpaceKind::Rgb) return operandNumbers(3, rgb);
    if (slot.kind == SpaceKind::IndexedRgb) {
        double index = 0;
        return operandNumbers(1, &index) &&
               resources_.indexedColor(decodeName(slot.space), index, rgb);
    }
    if (slot.kind != SpaceKind::Pattern || operands_.size() != 4 ||
        operands_.back().kind != TokenKind::Name || slot.space.empty())
        return false;
    // [/Pattern base] with an RGB base, and an uncoloured (PaintType 2) pattern.
    QPDFObjectHandle space = resources_.colorSpaceObject(decodeName(slot.space));
    if (!space.isArray() || space.getArrayNItems() < 2 ||
        kindOfSpaceObject(space.getArrayItem(1)) != SpaceKind::Rgb)
        return false;
    const ContentToken name = operands_.back();
    QPDFObjectHandle cell = resources_.resource("/Pattern", decodeName(text(name)));
    QPDFObjectHandle dict = cell.isStream() ? cell.getDict() : cell;
    if (!dict.isDictionary()) return false;
    QPDFObjectHandle paint = dict.getKey("/PaintType");
    if (!paint.isInteger() || paint.getIntValue() != 2) return false;
    operands_.pop_back();
    bool numbers = operandNumbers(3, rgb);
    operands_.push_back(name);
    if (numbers) pattern = text(name);
    return numbers;
}

void ContentRecolor::setComponents(Slot& slot, bool stroke, size_t end) {
    const bool spaceDiffers = !slot.spaceMatches;
    double values[4];
    std::string_view pattern;
    KeyModel model = KeyModel::Rgb;
    bool keyed = rgbComponents(slot, values, pattern);
    if (!keyed && slot.kind == SpaceKind::Gray && keysOf(KeyModel::Gray)) {
        model = KeyModel::Gray;
        keyed = operandNumbers(1, values);
    } else if (!keyed && slot.kind == SpaceKind::Cmyk && keysOf(KeyModel::Cmyk)) {
        model = KeyModel::Cmyk;
        keyed = operandNumbers(4, values);
    } else if (!keyed && slot.kind == SpaceKind::Separation && slot.ink != 0) {
        model = KeyModel::Spot;
        keyed = operandNumbers(1, values);
        // The cs before it painted nothing, and an ink mapped at every alpha
        // is written mapped wherever it paints: the input's ink is never
        // selected, so no reader makes a plate for it.
        const std::vector<ColorSpec>* everywhere = policy_.decide(spotKey(0, slot.ink, 0)).colors;
        if (keyed && slot.pending >= 0 && edits_[slot.pending].text == kPending &&
            slot.setterSetsSpace && everywhere != nullptr && !everywhere->empty())
            edits_[slot.pending].text = intern(" ");  // an empty text keeps the bytes
    }
    if (keyed) {
        setColor(slot, stroke, operandsStart_, end, model, values, pattern);
        slot.setterSetsSpace = false;
        if (spaceDiffers && !(run_.config.cmykConversion && model == KeyModel::Rgb))
            edits_.back().undecided = spaceText(slot, stroke);
        return;
    }
    // A colour in any other space: the operator stays, in the space it was written for.
    if (spaceDiffers) insert(operandsStart_, spaceText(slot, stroke));
    SpaceKind kind = slot.kind;
    std::string_view space = slot.space;
    uint32_t ink = slot.ink;
    slot = Slot{};
    slot.kind = kind;
    slot.space = space;
    slot.ink = ink;
    if (kind == SpaceKind::Pattern) setPattern(slot);
}

// "/CS1 cs\n": selects the slot's input colour space again.
uint32_t ContentRecolor::spaceText(const Slot& slot, bool stroke) {
    scratch_.assign(slot.space.empty() ? std::string_view("/DeviceRGB") : slot.space);
    scratch_ += stroke ? " CS\n" : " cs\n";
    return intern(scratch_);
}

ContentRecolor::Need ContentRecolor::need(const Slot& slot) {
    Need result;
    if (!slot.keyed) return result;
    result.keyed = true;
    const double* v = slot.values;
    uint32_t alpha = alphaByte(state_.fillOpacity);
    switch (slot.model) {
        case KeyModel::Rgb:
            result.key = colorKey(alpha, rgbValue(v[0], v[1], v[2]));
            break;
        case KeyModel::Gray:
            result.key = grayKey(alpha, fractionByte(v[0]));
            break;
        case KeyModel::Cmyk:
            result.key = cmykKey(alpha, (rgbValue(v[0], v[1], v[2]) << 8) | fractionByte(v[3]));
            break;
        case KeyModel::Spot:
            result.key = spotKey(alpha, slot.ink, fractionByte(v[0]));
            break;
    }
    ColorDecision decision = policy_.decide(result.key);
    result.colors = decision.colors;
    result.convert = decision.resolution == Resolution::Converted;
    result.rgbErrorColor = decision.rgbErrorColor;
    return result;
}

// The slot's own RGB colour as the output writes it: the operator's bytes,
// with its colour space selected first where the output no longer has that
// space in force, or wherever the text is inserted.
uint32_t ContentRecolor::selfContained(const Slot& slot, bool stroke, bool inserted) {
    bool prefix =
        !slot.setterSetsSpace && (inserted || (slot.pending >= 0 && !run_.config.cmykConversion &&
                                               edits_[slot.pending].undecided != kNoText));
    if (!prefix) return intern(std::string(slot.setter));
    scratch_ = texts_[spaceText(slot, stroke)];
    scratch_ += slot.setter;
    return intern(scratch_);
}

uint32_t ContentRecolor::sideText(const Slot& slot, const Need& need, const ColorSpec* color,
                                  bool stroke, bool inserted) {
    if (color == nullptr && !need.convert) return selfContained(slot, stroke, inserted);
    // A page repeats a few colours many times: each text is formatted once.
    TextKey key{color, need.key, stroke, {}, std::string(slot.pattern), slot.source};
    std::memcpy(key.values, slot.values, sizeof key.values);
    if (formatted_.size() > kMaxLookups) formatted_.clear();
    auto [found, added] = formatted_.try_emplace(key, 0);
    if (added) found->second = formatSideText(slot, need, color, stroke);
    return found->second;
}

uint32_t ContentRecolor::formatSideText(const Slot& slot, const Need& need, const ColorSpec* color,
                                        bool stroke) {
    if (!slot.pattern.empty()) return intern(patternText(slot, need, color, stroke));
    if (color != nullptr) {
        std::string space;
        if (color->kind == ColorKind::Spot)
            space = escapePdfName(resources_.separation(color->name));
        // An input ink's tint thins the colour it maps to.
        std::string text =
            slot.model == KeyModel::Spot
                ? outputColorOperators(tintedColor(*color, slot.values[0]), space, stroke)
                : outputColorOperators(*color, space, stroke);
        // An ink the configuration lacks, or a kind without operators: an
        // RGB colour is converted instead, as the line engine does; another
        // keeps its own.
        if (!text.empty() && !(color->kind == ColorKind::Spot && space.empty()))
            return intern(text);
        if (slot.model != KeyModel::Rgb) return selfContained(slot, stroke, true);
        return intern(convertedText(slot, stroke));
    }
    // Converted (sideText keeps the slot's own colour to itself).
    return intern(convertedText(slot, stroke) +
                  conversionComment(static_cast<uint32_t>(need.key), keyValue(need.key)) + "\n");
}

// The slot's colour converted, with "K" or "k".
std::string ContentRecolor::convertedText(const Slot& slot, bool stroke) {
    return run_.conversion.color(slot.values[0], slot.values[1], slot.values[2], stroke,
                                 slot.source);
}

// An uncoloured pattern painted in an output colour: the pattern space on the
// colour's base, its components and the same pattern.
std::string ContentRecolor::patternText(const Slot& slot, const Need& need, const ColorSpec* color,
                                        bool stroke) {
    std::string components = color != nullptr ? outputColorComponents(*color) : std::string();
    std::string space;
    if (!components.empty()) space = resources_.patternSpace(color);
    if (space.empty()) {
        // Converted; so are an ink the configuration lacks and a kind without operators.
        components =
            run_.conversion.operands(slot.values[0], slot.values[1], slot.values[2], slot.source);
        space = resources_.patternSpace(nullptr);
        std::string text =
            patternColorOperators(escapePdfName(space), components, slot.pattern, stroke);
        if (color == nullptr)
            text += conversionComment(static_cast<uint32_t>(need.key), keyValue(need.key)) + "\n";
        return text;
    }
    return patternColorOperators(escapePdfName(space), components, slot.pattern, stroke);
}

// Makes the slot's colour in the output what `need` asks for at a painting
// operation: its pending operator takes the text, or the text is inserted.
void ContentRecolor::apply(Slot& slot, const Need& need, const ColorSpec* color, bool stroke,
                           size_t insertAt) {
    const bool original = color == nullptr && !need.convert;
    if (slot.pending >= 0 && edits_[slot.pending].text == kPending) {
        edits_[slot.pending].text = sideText(slot, need, color, stroke, false);
        if (!original) slot.spaceMatches = false;
        return;
    }
    uint32_t text = sideText(slot, need, color, stroke, true);
    uint32_t current = slot.pending >= 0 ? edits_[slot.pending].text : slot.outText;
    if (current == text) return;
    // The operator left as it is keeps the input's colour in force.
    if (original && current == intern(std::string(slot.setter))) return;
    const std::string& written = texts_[text];
    insert(insertAt, written.back() == '\n' ? text : intern(written + "\n"));
    slot.pending = -1;
    slot.outText = text;
    slot.spaceMatches = false;
}

void ContentRecolor::count(const Need& need, bool stroke) {
    if (!need.keyed) return;
    if (recordUses_ && keyModel(need.key) != KeyModel::Spot) {
        KeyUse& use = counts_.uses[need.key];
        ++(stroke ? use.strokes : use.fills);
        use.places.insert("");
    }
    // Grey and CMYK colours no entry maps are the press's own: not "left".
    if (need.colors == nullptr && keyModel(need.key) != KeyModel::Rgb) return;
    counts_.tally.count(need.colors != nullptr ? Resolution::Mapped
                        : need.convert         ? Resolution::Converted
                                               : Resolution::Left,
                        need.key, need.rgbErrorColor);
}

bool ContentRecolor::needsCopies(const Need& fill, const Need& stroke) {
    for (const Need* side : {&fill, &stroke}) {
        if (side->colors == nullptr || side->colors->empty()) continue;
        if (side->colors->size() > 1) return true;
        if (resources_.derivedState(state_.stateName, side->colors->front(), state_.fillOpacity) !=
            state_.stateName)
            return true;
    }
    return false;
}

void ContentRecolor::paintPath(bool fills, bool strokes, Op op, const ContentToken& word) {
    Need fill = fills ? need(state_.fill) : Need{};
    Need stroke = strokes ? need(state_.stroke) : Need{};
    count(fill, false);
    count(stroke, true);
    countShadingFill(fills, strokes);
    size_t start = pathStart_ == SIZE_MAX ? operandsStart_ : pathStart_;
    if (needsCopies(fill, stroke)) {
        // A painting operator without a path paints nothing to copy.
        if (pathStart_ != SIZE_MAX && pathClean_) {
            paintCopies(fills, strokes, fill, stroke, op, word);
            return;
        }
        ++counts_.firstColorOnly;
    }
    applyFirst(state_.fill, fill, false, start);
    applyFirst(state_.stroke, stroke, true, start);
}

// Sets what the side's first output colour needs, without copies.
void ContentRecolor::applyFirst(Slot& slot, const Need& need, bool stroke, size_t insertAt) {
    if (!need.keyed) return;
    if (need.colors != nullptr && need.colors->empty()) return;  // no ink: nothing to set
    const ColorSpec* first = need.colors != nullptr ? &need.colors->front() : nullptr;
    apply(slot, need, first, stroke, insertAt);
}

void ContentRecolor::paintCopies(bool fills, bool strokes, const Need& fill, const Need& stroke,
                                 Op op, const ContentToken& word) {
    // The path without its clipping operators, for the copies.
    std::string path;
    size_t from = pathStart_;
    for (const auto& [clipStart, clipEnd] : clips_) {
        path.append(content_, from, clipStart - from);
        from = clipEnd;
        while (from < operandsStart_ && isWhiteSpace(content_[from])) ++from;
    }
    size_t paintStart = operandsStart_;
    path.append(content_, from, paintStart - from);

    std::string copies;
    auto paintSide = [&](const Need& side, Slot& slot, bool isStroke) {
        const char* paint = isStroke ? strokeOnly(op) : fillOnly(op);
        if (side.colors == nullptr || side.colors->empty()) {
            if (side.colors != nullptr) return;  // no ink
            copies += "q\n";
            if (changes(side)) {
                copies += texts_[sideText(slot, side, nullptr, isStroke, true)];
                copies += '\n';
            }
            copies += path;
            copies += paint;
            copies += "\nQ\n";
            return;
        }
        for (const ColorSpec& color : *side.colors) {
            copies += "q\n";
            std::string state =
                resources_.derivedState(state_.stateName, color, state_.fillOpacity);
            if (state != state_.stateName) {
                copies += pdfNameOperand(state);
                copies += " gs\n";
            }
            copies += texts_[sideText(slot, side, &color, isStroke, true)];
            copies += '\n';
            copies += path;
            copies += paint;
            copies += "\nQ\n";
        }
    };
    if (fills) paintSide(fill, state_.fill, false);
    if (strokes) paintSide(stroke, state_.stroke, true);
    if (!clips_.empty()) {
        // The original path stays, painted by nothing, for its clip.
        copies.append(content_, pathStart_, paintStart - pathStart_);
        copies += "n";
    }
    // Copies hardly ever repeat: stored as they are, not interned.
    edits_.push_back({pathStart_, word.end - pathStart_, once(std::move(copies))});
}

void ContentRecolor::paintText(Op op, const ContentToken& word) {
    const bool fills = fillsText(state_.textMode);
    const bool strokes = strokesText(state_.textMode);
    Need fill = fills ? need(state_.fill) : Need{};
    Need stroke = strokes ? need(state_.stroke) : Need{};
    count(fill, false);
    count(stroke, true);
    countShadingFill(fills, strokes);
    QPDFObjectHandle glyphFont = ownColourFont();
    if (needsCopies(fill, stroke)) {
        // The text itself paints a side in another space over the copies:
        // a fill so painted would cover the stroke's copies. Glyphs of their
        // own colour would paint under the None separation too.
        bool fillOverStroke = fills && strokes && !changes(fill) && changes(stroke);
        if (textPlaceKnown(op) && !fillOverStroke && glyphFont.isNull()) {
            paintTextCopies(fills, strokes, fill, stroke, word);
            return;
        }
        ++counts_.firstColorOnly;
    }
    applyFirst(state_.fill, fill, false, operandsStart_);
    applyFirst(state_.stroke, stroke, true, operandsStart_);
    if (!glyphFont.isNull()) paintGlyphs(glyphFont);
}

// The font in force when it is a Type 3 font with glyphs that paint their own
// colour; null otherwise.
QPDFObjectHandle ContentRecolor::ownColourFont() {
    if (forms_ == nullptr || state_.font.empty()) return QPDFObjectHandle::newNull();
    if (state_.font.data() == fontLookedUp_.data()) return ownColourFont_;
    fontLookedUp_ = state_.font;
    std::string name = decodeName(state_.font);
    QPDFObjectHandle font = resources_.resource("/Font", name);
    bool own = font.isDictionary() && font.getKey("/Subtype").isNameAndEquals("/Type3") &&
               forms_->paintsOwnColours(font, name, resources_);
    ownColourFont_ = own ? font : QPDFObjectHandle::newNull();
    return ownColourFont_;
}

// Glyphs that paint their own colour, recoloured with the text's state: the
// output shows them in a copy of the font where any changes, and counts what
// each glyph shown paints.
void ContentRecolor::paintGlyphs(QPDFObjectHandle font) {
    InheritedState inherited;
    inherited.fill = bequeath(state_.fill, false);
    inherited.stroke = bequeath(state_.stroke, true);
    inherited.fillOpacity = state_.fillOpacity;
    inherited.textMode = state_.textMode;
    std::string name = decodeName(state_.font);
    const FormRecolor::Glyphs& glyphs = forms_->recolorGlyphs(font, name, inherited, resources_);
    auto countShown = [&](std::string_view token) {
        for (char code : decodeString(token)) {
            int32_t glyph = glyphs.glyphOfCode[static_cast<unsigned char>(code)];
            if (glyph >= 0) counts_.add(glyphs.counts[static_cast<size_t>(glyph)], "font " + name);
        }
    };
    for (const ContentToken& operand : operands_) {
        if (operand.kind == TokenKind::LiteralString || operand.kind == TokenKind::HexString) {
            countShown(text(operand));
        } else if (operand.kind == TokenKind::ArrayOpen) {
            // The strings of a TJ array.
            ContentLexer lexer(content_);
            lexer.seek(operand.end);
            for (ContentToken item = lexer.next();
                 item.kind != TokenKind::End && item.kind != TokenKind::ArrayClose;
                 item = lexer.next())
                if (item.kind == TokenKind::LiteralString || item.kind == TokenKind::HexString)
                    countShown(lexer.text(item));
        }
    }
    uint32_t wanted = kForeign;
    QPDFObjectHandle copy = glyphs.copy;
    if (!copy.isNull())
        wanted = intern(pdfNameOperand(resources_.bind("/Font", copy)) + " " +
                        std::string(state_.fontSize) + " Tf\n");
    if (wanted == state_.outFont) return;
    insert(operandsStart_, wanted != kForeign ? wanted
                                              : intern(std::string(state_.font) + " " +
                                                       std::string(state_.fontSize) + " Tf\n"));
    state_.outFont = wanted;
}

// Copies need the text's position again: known while no text was shown since
// it was last set and its moves can be replayed, and not for text that clips
// (nor after such text, whose clip the text object's end applies).
bool ContentRecolor::textPlaceKnown(Op op) const {
    return inText_ && state_.textMode < 4 && !clipShown_ && !leadingChanged_ &&
           textMoves_.size() <= kMaxTextMoves && (op == Op::MoveShowText || !shownSinceMove_);
}

// The text object is ended before the text; each colour paints it in a text
// object of its own inside q/Q, at the same position. Then the original object
// goes on at the text, shown once more with its RGB sides in the None
// separation, which never marks: the position moves past it as every reader
// moves it (invisible text, 3 Tr, does not move it in every reader).
void ContentRecolor::paintTextCopies(bool fills, bool strokes, const Need& fill, const Need& stroke,
                                     const ContentToken& word) {
    std::string position = "BT\n";
    for (std::string_view move : textMoves_) {
        position += move;
        position += '\n';
    }
    std::string_view show = content_.substr(operandsStart_, word.end - operandsStart_);
    std::string copies = "ET\n";
    std::string unmarked;
    auto paintSide = [&](const Need& side, Slot& slot, bool isStroke) {
        // A side in another colour space is painted by the text itself.
        if (!changes(side)) return;
        const char* mode = isStroke ? "1 Tr\n" : "0 Tr\n";
        auto paintOne = [&](const ColorSpec* color) {
            copies += "q\n";
            if (color != nullptr) {
                std::string state =
                    resources_.derivedState(state_.stateName, *color, state_.fillOpacity);
                if (state != state_.stateName) {
                    copies += pdfNameOperand(state);
                    copies += " gs\n";
                }
            }
            copies += texts_[sideText(slot, side, color, isStroke, true)];
            copies += '\n';
            copies += mode;
            copies += position;
            copies += show;
            copies += "\nET\nQ\n";
        };
        if (side.colors == nullptr)
            paintOne(nullptr);
        else
            for (const ColorSpec& color : *side.colors) paintOne(&color);
        uint32_t none =
            intern(pdfNameOperand(resources_.noneSpace()) + (isStroke ? " CS 1 SCN" : " cs 1 scn"));
        unmarked += texts_[none];
        unmarked += '\n';
        // The output's colour is None from here on: the next use sets its own.
        slot.pending = -1;
        slot.outText = none;
        slot.spaceMatches = false;
    };
    if (fills) paintSide(fill, state_.fill, false);
    if (strokes) paintSide(stroke, state_.stroke, true);
    copies += position;
    copies += unmarked;
    copies += show;
    edits_.push_back({operandsStart_, word.end - operandsStart_, once(std::move(copies))});
}

}  // namespace tint
