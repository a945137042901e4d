// Reading a content's tokens for ContentRecolor: the whole content at once,
// or a window at a time (scanWindow and release), with the numbers and
// path-construction operators that make most of a page read without tokens.
#include <algorithm>
#include <array>
#include <cstdint>

#include "general/content_recolor.h"

namespace tint {

namespace {

// skim() reads bytes with a small automaton: the kind of each byte, the
// state it leads to, and what happens on the way.
enum Kind : uint8_t { kWhite, kDigit, kPoint, kSign, kLetter, kR, kE, kOther, kKinds };
enum State : uint8_t {
    kBetween,
    kSigned,
    kWhole,
    kBarePoint,
    kFraction,
    kOperator,
    kAfterR,
    kStop
};
// Flags on a transition: a number or an operator begins, an operator ends.
constexpr uint8_t kNumberStarts = 0x10, kOperatorStarts = 0x20, kOperatorEnds = 0x40;
constexpr uint8_t kStateBits = 0x0F;

constexpr std::array<uint8_t, 256> makeKinds() {
    std::array<uint8_t, 256> kinds{};
    for (auto& kind : kinds) kind = kOther;
    for (unsigned char c : {'\0', '\t', '\n', '\v', '\f', '\r', ' '}) kinds[c] = kWhite;
    for (unsigned char c = '0'; c <= '9'; ++c) kinds[c] = kDigit;
    kinds['.'] = kPoint;
    kinds['+'] = kinds['-'] = kSign;
    for (unsigned char c : {'m', 'l', 'c', 'v', 'y', 'h'}) kinds[c] = kLetter;
    kinds['r'] = kR;
    kinds['e'] = kE;
    return kinds;
}

// A number: a sign, then digits with at most one point and at least one
// digit; an operator: one of m l c v y h, or re; each ended by white space.
// Anything else stops the reading (delimiters too: the tokens read them).
constexpr std::array<std::array<uint8_t, kKinds>, kStop> makeMoves() {
    std::array<std::array<uint8_t, kKinds>, kStop> moves{};
    for (auto& row : moves)
        for (auto& move : row) move = kStop;
    moves[kBetween][kWhite] = kBetween;
    moves[kBetween][kDigit] = kWhole | kNumberStarts;
    moves[kBetween][kPoint] = kBarePoint | kNumberStarts;
    moves[kBetween][kSign] = kSigned | kNumberStarts;
    moves[kBetween][kLetter] = kOperator | kOperatorStarts;
    moves[kBetween][kR] = kAfterR | kOperatorStarts;
    moves[kSigned][kDigit] = kWhole;
    moves[kSigned][kPoint] = kBarePoint;
    moves[kWhole][kDigit] = kWhole;
    moves[kWhole][kPoint] = kFraction;
    moves[kWhole][kWhite] = kBetween;
    moves[kBarePoint][kDigit] = kFraction;
    moves[kFraction][kDigit] = kFraction;
    moves[kFraction][kWhite] = kBetween;
    moves[kOperator][kWhite] = kBetween | kOperatorEnds;
    moves[kAfterR][kE] = kOperator;
    return moves;
}

constexpr std::array<uint8_t, 256> kKindOf = makeKinds();
constexpr std::array<std::array<uint8_t, kKinds>, kStop> kMoves = makeMoves();

}  // namespace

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
    scanTokens(true, SIZE_MAX);
    decideUnused();
    sortEdits();
    size_t copied = 0;
    for (const Edit& edit : edits_) {
        if (edit.position < copied) continue;
        std::string_view text = editText(edit);
        if (text.data() == nullptr) continue;
        copied = edit.position + edit.removed;
        changed_ = true;
    }
}

size_t ContentRecolor::scanWindow(std::string_view window, bool finished, size_t target) {
    content_ = window;
    return scanTokens(finished, target);
}

// Numbers and the operators that only build a path (m re l c v y h) change
// nothing but where the path starts: a run of them is read byte by byte, as
// the tokens would be, without making tokens. Stops after the last such
// operator, before anything else and the operands that come with it.
void ContentRecolor::skim() {
    const auto* data = reinterpret_cast<const unsigned char*>(content_.data());
    const size_t size = content_.size();
    size_t group = SIZE_MAX;  // where the operands of the coming operator begin
    size_t word = 0;          // where the operator being read begins
    uint8_t state = kBetween;
    for (size_t i = lexPosition_; i < size; ++i) {
        uint8_t move = kMoves[state][kKindOf[data[i]]];
        if (move & (kNumberStarts | kOperatorStarts | kOperatorEnds)) {
            if (move & kNumberStarts) {
                if (group == SIZE_MAX) group = i;
            } else if (move & kOperatorStarts) {
                word = i;
            } else {
                // As dispatch does for PathStart and PathMore.
                if (pathStart_ == SIZE_MAX) {
                    pathStart_ = group == SIZE_MAX ? word : group;
                    pathClean_ = true;
                    clips_.clear();
                }
                group = SIZE_MAX;
                lexPosition_ = i;
            }
        }
        state = move & kStateBits;
        if (state == kStop) return;
    }
    // What reaches the end may go on in bytes not here yet: the tokens read it.
}

size_t ContentRecolor::scanTokens(bool finished, size_t target) {
    ContentLexer lexer(content_);
    lexer.seek(lexPosition_, lexAfterImage_);
    for (;;) {
        if (skimPaths && fresh_ && depth_ == 0 && !lexAfterImage_) {
            size_t from = lexPosition_;
            skim();
            if (lexPosition_ != from) lexer.seek(lexPosition_);
        }
        const size_t before = lexPosition_;
        const bool imageNext = lexAfterImage_;
        ContentToken token = lexer.next();
        // A token that reaches the window's end may go on in the next bytes.
        if (!finished && (token.kind == TokenKind::End || token.end == content_.size())) {
            lexPosition_ = before;
            lexAfterImage_ = imageNext;
            return 0;
        }
        lexPosition_ = token.end;
        lexAfterImage_ = lexer.expectsImageData();
        if (token.kind == TokenKind::End) return 0;
        if (token.kind == TokenKind::Comment) continue;
        if (fresh_) {
            operandsStart_ = token.start;
            fresh_ = false;
        }
        switch (token.kind) {
            case TokenKind::ArrayOpen:
            case TokenKind::DictOpen:
                if (depth_++ == 0) operands_.push_back(token);
                continue;
            case TokenKind::ArrayClose:
            case TokenKind::DictClose:
                if (depth_ > 0) --depth_;
                continue;
            case TokenKind::Operator: {
                if (depth_ > 0) continue;
                Op op = operatorCode(lexer.text(token));
                dispatch(op, token);
                operands_.clear();
                fresh_ = true;
                if (token.end >= target && atBreak(op)) return token.end;
                continue;
            }
            default:
                if (depth_ == 0) operands_.push_back(token);
                continue;
        }
    }
}

void ContentRecolor::sortEdits() {
    // Edits mostly come in order; a sort takes a buffer of half their size.
    auto before = [](const Edit& a, const Edit& b) { return a.position < b.position; };
    if (!std::is_sorted(edits_.begin(), edits_.end(), before))
        std::stable_sort(edits_.begin(), edits_.end(), before);
}

// After a painting operator or a restore, outside paths and text objects:
// a place where the output may be divided.
bool ContentRecolor::atBreak(Op op) const {
    bool ends = op == Op::Restore || (op >= Op::Fill && op <= Op::EndPath);
    return ends && pathStart_ == SIZE_MAX && !inText_;
}

void ContentRecolor::settle() {
    decideUnused();
    // A colour set before the boundary and first used after it keeps the
    // text it has now; a later use that needs another sets it again.
    auto settleSlot = [&](Slot& slot, bool stroke) {
        if (slot.pending < 0) return;
        uint32_t text = edits_[slot.pending].text;
        slot.outText = text == kPending ? selfContained(slot, stroke, false) : text;
        slot.pending = -1;
    };
    settleSlot(state_.fill, false);
    settleSlot(state_.stroke, true);
    for (State& saved : saved_) {
        settleSlot(saved.fill, false);
        settleSlot(saved.stroke, true);
    }
}

void ContentRecolor::rehome(State& state, std::deque<std::string>& store) {
    for (std::string_view* view :
         {&state.fill.space, &state.fill.pattern, &state.fill.setter, &state.stroke.space,
          &state.stroke.pattern, &state.stroke.setter, &state.font, &state.fontSize}) {
        if (view->empty()) continue;
        *view = store.emplace_back(*view);
    }
}

void ContentRecolor::forget(size_t boundary) {
    size_t copied = 0;
    for (const Edit& edit : edits_) {
        if (edit.position >= boundary) break;
        if (edit.position < copied || editText(edit).data() == nullptr) continue;
        copied = edit.position + edit.removed;
        changed_ = true;
    }
    auto kept =
        std::lower_bound(edits_.begin(), edits_.end(), boundary,
                         [](const Edit& e, size_t position) { return e.position < position; });
    edits_.erase(edits_.begin(), kept);
    for (Edit& edit : edits_) edit.position -= boundary;
    if (edits_.empty()) onceTexts_.clear();
    // Views into the window move out before its bytes go.
    if (boundary > 0) lastByte_ = content_[boundary - 1];
    home_ ^= 1;
    homes_[home_].clear();
    rehome(state_, homes_[home_]);
    for (State& saved : saved_) rehome(saved, homes_[home_]);
    homes_[home_ ^ 1].clear();
    fontLookedUp_ = {};
    textMoves_.clear();
    lexPosition_ -= boundary;
    operandsStart_ = operandsStart_ >= boundary ? operandsStart_ - boundary : 0;
    for (ContentToken& operand : operands_) {
        operand.start -= boundary;
        operand.end -= boundary;
    }
}

}  // namespace tint
