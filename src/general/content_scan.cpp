// Reading a content's tokens for ContentRecolor: the whole content at once,
// or a window at a time (scanWindow and release), with the numbers and
// path-construction operators that make most of a page read without tokens.
#include <algorithm>
#include <array>
#include <cstdint>

#include "general/content_recolor.h"

namespace tint {

namespace {

// Byte classes for skim(): white space and delimiters end a word.
enum : uint8_t { kOther = 0, kWhite = 1, kDelimiter = 2, kDigit = 4, kPoint = 8, kSign = 16 };

constexpr std::array<uint8_t, 256> makeClasses() {
    std::array<uint8_t, 256> classes{};
    for (unsigned char c : {'\0', '\t', '\n', '\v', '\f', '\r', ' '}) classes[c] = kWhite;
    for (unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'})
        classes[c] = kDelimiter;
    for (unsigned char c = '0'; c <= '9'; ++c) classes[c] = kDigit;
    classes['.'] = kPoint;
    classes['+'] = classes['-'] = kSign;
    return classes;
}

constexpr std::array<uint8_t, 256> kClasses = makeClasses();

inline uint8_t classOf(char c) {
    return kClasses[static_cast<unsigned char>(c)];
}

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
// the tokens would be, without making tokens. Stops before anything else,
// with the operands of the operator that follows it not yet read.
void ContentRecolor::skim() {
    const char* data = content_.data();
    const size_t size = content_.size();
    size_t i = lexPosition_;
    size_t group = SIZE_MAX;  // where the operands of the coming operator begin
    for (;;) {
        while (i < size && classOf(data[i]) == kWhite) ++i;
        const size_t start = i;
        if (i >= size) break;
        char c = data[i];
        uint8_t cls = classOf(c);
        if (cls & (kDigit | kPoint | kSign)) {
            // A number: a sign, then digits with at most one point.
            size_t j = i + (cls == kSign ? 1 : 0);
            size_t digits = 0, points = 0;
            for (; j < size; ++j) {
                uint8_t next = classOf(data[j]);
                if (next & (kWhite | kDelimiter)) break;
                digits += next == kDigit;
                points += next == kPoint;
                if (!(next & (kDigit | kPoint))) points = 2;
            }
            // Not a number, or a word that reaches the end and may go on in
            // bytes not here yet: the tokens read it.
            if (j >= size || digits == 0 || points > 1) break;
            if (group == SIZE_MAX) group = start;
            i = j;
            continue;
        }
        size_t j = i + 1;
        while (j < size && !(classOf(data[j]) & (kWhite | kDelimiter))) ++j;
        if (j >= size) break;
        size_t length = j - i;
        bool builds = length == 1
                          ? c == 'm' || c == 'l' || c == 'c' || c == 'v' || c == 'y' || c == 'h'
                          : length == 2 && c == 'r' && data[i + 1] == 'e';
        if (!builds) break;
        // As dispatch does for PathStart and PathMore.
        if (pathStart_ == SIZE_MAX) {
            pathStart_ = group == SIZE_MAX ? start : group;
            pathClean_ = true;
            clips_.clear();
        }
        group = SIZE_MAX;
        i = j;
        lexPosition_ = i;
    }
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

void ContentRecolor::rehome(Slot& slot, std::deque<std::string>& store) {
    for (std::string_view* view : {&slot.space, &slot.setter}) {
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
    home_ ^= 1;
    homes_[home_].clear();
    rehome(state_.fill, homes_[home_]);
    rehome(state_.stroke, homes_[home_]);
    for (State& saved : saved_) {
        rehome(saved.fill, homes_[home_]);
        rehome(saved.stroke, homes_[home_]);
    }
    homes_[home_ ^ 1].clear();
    textMoves_.clear();
    lexPosition_ -= boundary;
    operandsStart_ = operandsStart_ >= boundary ? operandsStart_ - boundary : 0;
    for (ContentToken& operand : operands_) {
        operand.start -= boundary;
        operand.end -= boundary;
    }
}

}  // namespace tint
