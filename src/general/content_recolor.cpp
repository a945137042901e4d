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
    if (inherited == nullptr) return;
    inherit(state_.fill, inherited->fill, false);
    inherit(state_.stroke, inherited->stroke, true);
    state_.fillOpacity = inherited->fillOpacity;
    state_.textMode = inherited->textMode;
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
    if (operands_.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        const ContentToken& token = operands_[i];
        if (token.kind != TokenKind::Integer && token.kind != TokenKind::Real) return false;
        std::string_view text = content_.substr(token.start, token.end - token.start);
        if (!readPdfReal(text, values[i])) return false;
    }
    return true;
}

std::string ContentRecolor::rewrite() {
    scan();
    std::string out;
    out.reserve(content_.size() + content_.size() / 8);
    assemble([&](std::string_view piece) { out += piece; });
    return out;
}

void ContentRecolor::scan() {
    // Reserved, not touched: a growing vector would fault in twice its size.
    edits_.reserve(content_.size() / 32);
    ContentLexer lexer(content_);
    int depth = 0;  // inside an array or dictionary operand
    bool fresh = true;
    for (ContentToken token = lexer.next(); token.kind != TokenKind::End; token = lexer.next()) {
        if (token.kind == TokenKind::Comment) continue;
        if (fresh) {
            operandsStart_ = token.start;
            fresh = false;
        }
        switch (token.kind) {
            case TokenKind::ArrayOpen:
            case TokenKind::DictOpen:
                if (depth++ == 0) operands_.push_back(token);
                continue;
            case TokenKind::ArrayClose:
            case TokenKind::DictClose:
                if (depth > 0) --depth;
                continue;
            case TokenKind::Operator: {
                if (depth > 0) continue;
                Op op = operatorCode(lexer.text(token));
                dispatch(op, token);
                noteBreak(op, token);
                operands_.clear();
                fresh = true;
                continue;
            }
            default:
                if (depth == 0) operands_.push_back(token);
                continue;
        }
    }
    // Edits mostly come in order; a sort takes a buffer of half their size.
    auto before = [](const Edit& a, const Edit& b) { return a.position < b.position; };
    if (!std::is_sorted(edits_.begin(), edits_.end(), before))
        std::stable_sort(edits_.begin(), edits_.end(), before);
    size_t copied = 0;
    for (const Edit& edit : edits_) {
        if (edit.position < copied) continue;
        std::string_view text = editText(edit);
        if (text.data() == nullptr) continue;
        copied = edit.position + edit.removed;
        changed_ = true;
    }
}

void ContentRecolor::noteBreak(Op op, const ContentToken& word) {
    bool ends = op == Op::Restore || (op >= Op::Fill && op <= Op::EndPath);
    if (!ends) return;
    size_t next = breaks_.empty() ? kBreakSpacing : breaks_.back() + kBreakSpacing;
    if (word.end >= next && pathStart_ == SIZE_MAX && !inText_) breaks_.push_back(word.end);
}

std::vector<size_t> ContentRecolor::breaks(size_t spacing) const {
    std::vector<size_t> chosen;
    size_t reach = 0;  // the furthest end of the changes before the place
    auto edit = edits_.begin();
    for (size_t at : breaks_) {
        for (; edit != edits_.end() && edit->position < at; ++edit)
            reach = std::max(reach, edit->position + edit->removed);
        size_t last = chosen.empty() ? 0 : chosen.back();
        if (reach <= at && at - last >= spacing && content_.size() - at >= spacing / 2)
            chosen.push_back(at);
    }
    return chosen;
}

// What an edit writes; a null view when it leaves the bytes as they are.
std::string_view ContentRecolor::editText(const Edit& edit) {
    std::string_view removed = content_.substr(edit.position, edit.removed);
    if (edit.text == kPending) {
        if (edit.spacePrefix == kNoText) return {};
        scratch_ = texts_[edit.spacePrefix];
        scratch_ += removed;
        return scratch_;
    }
    const std::string& text = texts_[edit.text];
    if (text == removed) return {};
    return text;
}

void ContentRecolor::dispatch(Op op, const ContentToken& word) {
    const bool inPath = pathStart_ != SIZE_MAX;
    double values[3];
    switch (op) {
        case Op::FillRgb:
        case Op::StrokeRgb: {
            Slot& slot = op == Op::FillRgb ? state_.fill : state_.stroke;
            if (operandNumbers(3, values)) {
                slot.space = {};
                setRgb(slot, operandsStart_, word.end, values);
                slot.setterSetsSpace = true;
            }
            break;
        }
        case Op::FillGray:
        case Op::StrokeGray:
        case Op::FillCmyk:
        case Op::StrokeCmyk: {
            bool stroke = op == Op::StrokeGray || op == Op::StrokeCmyk;
            Slot& slot = stroke ? state_.stroke : state_.fill;
            slot = Slot{};
            slot.kind =
                op == Op::FillGray || op == Op::StrokeGray ? SpaceKind::Gray : SpaceKind::Cmyk;
            break;
        }
        case Op::FillSpace:
        case Op::StrokeSpace:
            setSpace(op == Op::FillSpace ? state_.fill : state_.stroke, word.end);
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
            shownSinceMove_ = false;
            break;
        case Op::EndText:
            inText_ = false;
            break;
        case Op::TextMatrix:
            textMoves_.clear();
            textMoves_.push_back(content_.substr(operandsStart_, word.end - operandsStart_));
            shownSinceMove_ = false;
            break;
        case Op::TextMove:
            textMoves_.push_back(content_.substr(operandsStart_, word.end - operandsStart_));
            shownSinceMove_ = false;
            break;
        case Op::ShowText:
        case Op::MoveShowText:
            paintText(op, word);
            if (op == Op::MoveShowText) textMoves_.push_back("T*");
            shownSinceMove_ = true;
            break;
        case Op::Shading:
            if (operands_.size() == 1 && operands_[0].kind == TokenKind::Name &&
                paintsRgb(resources_.resource("/Shading", decodeName(text(operands_[0])))))
                ++counts_.rgbShadings;
            break;
        case Op::XObject:
            paintXObject();
            break;
        case Op::InlineImageBegin:
            imageStart_ = operandsStart_;
            break;
        case Op::InlineImageData:
            inlineImage();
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

void ContentRecolor::setRgb(Slot& slot, size_t start, size_t end, const double* rgb) {
    slot.kind = SpaceKind::Rgb;
    std::copy(rgb, rgb + 3, slot.rgb);
    slot.setter = content_.substr(start, end - start);
    slot.pending = static_cast<int32_t>(edits_.size());
    edits_.push_back({start, end - start, kPending});
    slot.outText = kForeign;
}

void ContentRecolor::setSpace(Slot& slot, size_t end) {
    if (operands_.size() != 1 || operands_[0].kind != TokenKind::Name) return;
    std::string_view operand =
        content_.substr(operands_[0].start, operands_[0].end - operands_[0].start);
    SpaceKind kind = resources_.colorSpace(decodeName(operand));
    slot = Slot{};
    slot.kind = kind;
    slot.space = operand;
    // Selecting an RGB space sets its initial colour, black, which paints as
    // RGB. The operator stays: a later use that needs another colour sets it.
    if (kind == SpaceKind::Rgb) {
        slot.setter = content_.substr(operandsStart_, end - operandsStart_);
        slot.outText = intern(std::string(slot.setter));
    }
}

void ContentRecolor::setComponents(Slot& slot, bool stroke, size_t end) {
    const bool spaceDiffers = !slot.spaceMatches;
    double values[3];
    if (slot.kind == SpaceKind::Rgb && operandNumbers(3, values)) {
        setRgb(slot, operandsStart_, end, values);
        slot.setterSetsSpace = false;
        if (spaceDiffers) edits_.back().spacePrefix = spaceText(slot, stroke);
        return;
    }
    // A colour in any other space: the operator stays, in the space it was written for.
    if (spaceDiffers) insert(operandsStart_, spaceText(slot, stroke));
    SpaceKind kind = slot.kind;
    std::string_view space = slot.space;
    slot = Slot{};
    slot.kind = kind;
    slot.space = space;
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
    if (slot.kind != SpaceKind::Rgb) return result;
    result.rgb = true;
    result.key =
        colorKey(alphaByte(state_.fillOpacity), rgbValue(slot.rgb[0], slot.rgb[1], slot.rgb[2]));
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
    bool prefix = !slot.setterSetsSpace &&
                  (inserted || (slot.pending >= 0 && edits_[slot.pending].spacePrefix != kNoText));
    if (!prefix) return intern(std::string(slot.setter));
    scratch_ = texts_[spaceText(slot, stroke)];
    scratch_ += slot.setter;
    return intern(scratch_);
}

uint32_t ContentRecolor::sideText(const Slot& slot, const Need& need, const ColorSpec* color,
                                  bool stroke, bool inserted) {
    if (color == nullptr && !need.convert) return selfContained(slot, stroke, inserted);
    // A page repeats a few colours many times: each text is formatted once.
    TextKey key{color, need.key, stroke, {}};
    std::memcpy(key.rgb, slot.rgb, sizeof key.rgb);
    if (formatted_.size() > kMaxLookups) formatted_.clear();
    auto [found, added] = formatted_.try_emplace(key, 0);
    if (added) found->second = formatSideText(slot, need, color, stroke);
    return found->second;
}

uint32_t ContentRecolor::formatSideText(const Slot& slot, const Need& need, const ColorSpec* color,
                                        bool stroke) {
    if (color != nullptr) {
        std::string space;
        if (color->kind == ColorKind::Spot)
            space = escapePdfName(resources_.separation(color->name));
        std::string text = outputColorOperators(*color, space, stroke);
        // An ink the configuration lacks, or a kind without operators: the
        // colour is converted instead, as the line engine does.
        if (!text.empty() && !(color->kind == ColorKind::Spot && space.empty()))
            return intern(text);
        return intern(convertedColor(slot.rgb[0], slot.rgb[1], slot.rgb[2], stroke));
    }
    // Converted (sideText keeps the slot's own colour to itself).
    return intern(convertedColor(slot.rgb[0], slot.rgb[1], slot.rgb[2], stroke) +
                  conversionComment(need.key, need.key & 0xFFFFFF) + "\n");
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
    const std::string& written = texts_[text];
    insert(insertAt, written.back() == '\n' ? text : intern(written + "\n"));
    slot.pending = -1;
    slot.outText = text;
    slot.spaceMatches = false;
}

void ContentRecolor::count(const Need& need, bool stroke) {
    if (!need.rgb) return;
    if (recordUses_) {
        KeyUse& use = counts_.uses[need.key];
        ++(stroke ? use.strokes : use.fills);
        use.places.insert("");
    }
    counts_.tally.count(need.colors != nullptr ? Resolution::Mapped
                        : need.convert         ? Resolution::Converted
                                               : Resolution::Left,
                        need.key, need.rgbErrorColor);
}

// A colour no configuration changes here: left as it was.
void ContentRecolor::countPatternRgb(const Slot& slot, bool stroke) {
    if (slot.kind != SpaceKind::Pattern || !slot.rgbPattern) return;
    Need left;
    left.rgb = true;
    left.key =
        colorKey(alphaByte(state_.fillOpacity), rgbValue(slot.rgb[0], slot.rgb[1], slot.rgb[2]));
    count(left, stroke);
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
    if (!need.rgb) return;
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
            if (side.rgb) {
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
    texts_.push_back(std::move(copies));
    edits_.push_back({pathStart_, word.end - pathStart_, static_cast<uint32_t>(texts_.size() - 1)});
}

void ContentRecolor::paintText(Op op, const ContentToken& word) {
    const bool fills = fillsText(state_.textMode);
    const bool strokes = strokesText(state_.textMode);
    Need fill = fills ? need(state_.fill) : Need{};
    Need stroke = strokes ? need(state_.stroke) : Need{};
    count(fill, false);
    count(stroke, true);
    countShadingFill(fills, strokes);
    if (needsCopies(fill, stroke)) {
        // Copies need the text's position again: known while no text was
        // shown since it was last set, and not for text that clips.
        bool positionKnown = inText_ && state_.textMode < 4 && textMoves_.size() <= kMaxTextMoves &&
                             (op == Op::MoveShowText || !shownSinceMove_);
        if (positionKnown) {
            paintTextCopies(fills, strokes, fill, stroke, word);
            return;
        }
        ++counts_.firstColorOnly;
    }
    applyFirst(state_.fill, fill, false, operandsStart_);
    applyFirst(state_.stroke, stroke, true, operandsStart_);
}

// The text object is ended before the text; each colour paints it in a text
// object of its own inside q/Q, at the same position; then the original
// object goes on, the text shown invisibly so the position moves past it.
void ContentRecolor::paintTextCopies(bool fills, bool strokes, const Need& fill, const Need& stroke,
                                     const ContentToken& word) {
    std::string position = "BT\n";
    for (std::string_view move : textMoves_) {
        position += move;
        position += '\n';
    }
    std::string_view show = content_.substr(operandsStart_, word.end - operandsStart_);
    std::string copies = "ET\n";
    auto paintSide = [&](const Need& side, Slot& slot, bool isStroke) {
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
            if (side.rgb) {
                copies += texts_[sideText(slot, side, color, isStroke, true)];
                copies += '\n';
            }
            copies += mode;
            copies += position;
            copies += show;
            copies += "\nET\nQ\n";
        };
        if (side.colors == nullptr) {
            paintOne(nullptr);
            return;
        }
        for (const ColorSpec& color : *side.colors) paintOne(&color);
    };
    if (fills) paintSide(fill, state_.fill, false);
    if (strokes) paintSide(stroke, state_.stroke, true);
    copies += position;
    copies += "3 Tr\n";
    copies += show;
    copies += formatText("\n%d Tr", state_.textMode);
    texts_.push_back(std::move(copies));
    edits_.push_back(
        {operandsStart_, word.end - operandsStart_, static_cast<uint32_t>(texts_.size() - 1)});
}

}  // namespace tint
