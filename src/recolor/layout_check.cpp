// Reads the content stream as PDF tokens, line by line, and follows the line
// engine's segments alongside, so each place where the two readings part is
// named. One pass; nothing is kept per line but the line's tokens.
#include "recolor/layout_check.h"

#include <array>
#include <bit>
#include <unordered_set>
#include <vector>

#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"
#include "recolor/plain_bytes.h"
#include "text/number_reading.h"

namespace {

// Splits a PDF content stream into tokens and runs a small state machine over its lines; the first
// conflict becomes a one-line message and ends the pass. read() gathers a line's tokens, from bit
// masks where it can and byte by byte otherwise, and endLine() acts on the operators among them.
// Colour, state and restore lines open segments, paint() marks the open one as painted, and
// closeSegment() settles it before the next begins. These methods share the token list and the
// flags, so tokens are cleared after a line, and a segment is closed before its fields are
// overwritten.
enum ByteClass : uint8_t { kRegular, kSpace, kNewline, kDelimiter };

// A compile-time table of one class per byte. kRegular is zero, so bytes not listed here, those
// above 0x7F included, stay regular.
constexpr std::array<uint8_t, 256> kClasses = [] {
    std::array<uint8_t, 256> classes{};
    // The length is given because the list holds a NUL, at which a plain C string would end. The
    // carriage return counts as space here, so only a line feed ends a line.
    for (unsigned char c : std::string_view(" \t\r\f\0", 5)) classes[c] = kSpace;
    classes['\n'] = kNewline;
    for (unsigned char c : std::string_view("()<>[]{}/%")) classes[c] = kDelimiter;
    return classes;
}();

uint8_t classOf(char c) {
    // Without the cast, a byte above 0x7F would be a negative index where char is signed.
    return kClasses[static_cast<unsigned char>(c)];
}

// Looks at the first character alone: "-.5" and "12" count, and so does "1abc". None of the
// operators matched by operatorOf() starts with one of these characters.
bool isNumber(std::string_view token) {
    if (token.empty()) return false;
    char c = token[0];
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Compared as the line engine reads a colour line's numbers.
bool sameNumber(std::string_view a, std::string_view b) {
    return a == b || leadingDecimal(a) == leadingDecimal(b);
}

// Words as the line engine counts them on a colour line: split at blanks.
size_t blankSeparatedWords(std::string_view line) {
    // Splits differently from the tokens: "(a b) Tj" is two tokens but three words here, and a
    // carriage return is part of a word.
    size_t words = 0;
    bool inWord = false;
    for (char c : line) {
        bool blank = c == ' ' || c == '\t';
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    return words;
}

enum class Op : uint8_t {
    None,  // an operand
    Other,
    Fill,
    Stroke,
    State,
    Save,
    Restore,
    BeginText,
    EndText,
    Paint,       // f, f* or S
    OtherColor,  // k, K, g, G, cs, CS, sc, scn, SC, SCN
    OtherPaint,  // B, B*, b, b*, s, F, sh
    XObject,
    InlineImage,
};

// Puts the first character in the lowest byte, so pack('r', 'g') is 0x72 | 0x67 << 8 = 0x6772.
// Being constexpr, it can serve as a case label. The casts keep a negative char from setting the
// higher bytes.
constexpr uint32_t pack(char a, char b, char c = 0) {
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16;
}

// Matched on the packed bytes: comparing text by text cost more than the
// whole rest of the check.
Op operatorOf(std::string_view w) {
    // Switching on the length first keeps every index below in range, and keeps a two-letter word
    // from meeting a three-letter label. An empty word would fall to the default.
    switch (w.size()) {
        case 1:
            switch (w[0]) {
                case 'q':
                    return Op::Save;
                case 'Q':
                    return Op::Restore;
                case 'f':
                case 'S':
                    return Op::Paint;
                case 'k':
                case 'K':
                case 'g':
                case 'G':
                    return Op::OtherColor;
                case 'B':
                case 'b':
                case 's':
                case 'F':
                    return Op::OtherPaint;
                default:
                    return Op::Other;
            }
        case 2:
            switch (pack(w[0], w[1])) {
                case pack('r', 'g'):
                    return Op::Fill;
                case pack('R', 'G'):
                    return Op::Stroke;
                case pack('g', 's'):
                    return Op::State;
                case pack('B', 'T'):
                    return Op::BeginText;
                case pack('E', 'T'):
                    return Op::EndText;
                case pack('f', '*'):
                    return Op::Paint;
                case pack('c', 's'):
                case pack('C', 'S'):
                case pack('s', 'c'):
                case pack('S', 'C'):
                    return Op::OtherColor;
                case pack('B', '*'):
                case pack('b', '*'):
                case pack('s', 'h'):
                    return Op::OtherPaint;
                case pack('D', 'o'):
                    return Op::XObject;
                case pack('B', 'I'):
                case pack('I', 'D'):
                case pack('E', 'I'):
                    return Op::InlineImage;
                default:
                    return Op::Other;
            }
        case 3:
            switch (pack(w[0], w[1], w[2])) {
                case pack('s', 'c', 'n'):
                case pack('S', 'C', 'N'):
                    return Op::OtherColor;
                default:
                    return Op::Other;
            }
        case 4:
        case 5:
            // These words are operands although they are spelt like operators.
            return w == "true" || w == "false" || w == "null" ? Op::None : Op::Other;
        default:
            return Op::Other;
    }
}

// The text is a view into the stream, so a token is valid only as long as the stream's bytes are.
struct Token {
    size_t at = 0;
    std::string_view text;
    Op op = Op::None;
};

// Where a colour in force came from: the offset of the colour line that set
// it, or one of these.
constexpr size_t kNoColor = static_cast<size_t>(-1);
constexpr size_t kNotRgb = static_cast<size_t>(-2);

// The kind of line that opened the current segment; None holds until the first such line. A state
// line directly after a colour line joins the colour's segment and opens none.
enum class Segment { None, Color, State, Restore };

class ContentReader {
  public:
    // Keeps views of the stream and of the map's keys, not copies, so both arguments must outlive
    // the reader.
    ContentReader(std::string_view stream, int32_t object,
                  const std::map<std::string, ResourceRecord>& states, bool skipPlainLines)
        : s_(stream), object_(object), skipPlainLines_(skipPlainLines) {
        for (const auto& entry : states) stateNames_.insert(entry.first);
    }

    std::string read();

  private:
    // Always returns false, so a bool method can record the reason and give up in one statement;
    // read() then returns reason_.
    bool fail(const std::string& what, size_t at, const std::string& why) {
        reason_ = "Content (object " + std::to_string(object_) + ") " + what + " at offset " +
                  std::to_string(at) + ", " + why;
        return false;
    }
    bool unread(const std::string& what, size_t at) {
        return fail(what, at, "which the line engine does not read");
    }
    // Also the starting value of notPlain in read(); as the largest size_t it cannot be the offset
    // of a line.
    static constexpr size_t kNoLine = static_cast<size_t>(-1);
    size_t wordLine(size_t start);
    bool readString(size_t& i);
    bool endLine(size_t lineStart, size_t lineEnd);
    bool colorLine(size_t lineStart, size_t lineEnd) const;
    bool stateLine(size_t index, size_t lineStart, size_t lineEnd);
    bool paint(size_t at);
    bool closeSegment();

    std::string_view s_;
    int32_t object_;
    bool skipPlainLines_;
    std::string reason_;
    std::vector<Token> tokens_;
    std::unordered_set<std::string_view> stateNames_;  // views of the keys of states_

    bool inText_ = false;
    // Tells stateLine() whether a gs line belongs to the colour line directly above it. Any line
    // between the two clears it, an empty one too.
    bool previousWasColorLine = false;
    // Set by a restore that opened a segment and used up by the next line, whose word count
    // endLine() then checks.
    bool firstAfterRestore_ = false;
    // The fill colour in force, and the ones that saves will restore.
    size_t fill_ = kNoColor;
    std::vector<size_t> saved_;
    // The line engine's view: the colour line runs inherit, and the segment
    // being read.
    size_t inherited_ = kNoColor;
    // Stays set after closeSegment(); the caller assigns the new kind right after.
    Segment segment_ = Segment::None;
    size_t segmentColor_ = kNoColor;
    // Saves opened since the segment began and not yet restored. It stops at zero when a restore
    // undoes a save made before the segment.
    size_t segmentDepth_ = 0;
    bool segmentPainted_ = false;
    // The depth at the segment's last paint so far. Saves that follow that paint are not held
    // against the segment.
    size_t openAtPaint_ = 0;
    size_t paintAt_ = 0;
};

// Expects i at the opening parenthesis and leaves it just past the matching one. For "(a(b)c)" the
// depth goes 1, 2, 1, 0, so the inner pair does not end the string.
bool ContentReader::readString(size_t& i) {
    const size_t start = i;
    size_t depth = 0;
    for (; i < s_.size(); ++i) {
        char c = s_[i];
        // The escaped character is stepped over, so "\(" and "\)" leave the depth alone. An
        // escaped line feed is refused like a bare one, because it still splits the line.
        if (c == '\\') {
            ++i;
            if (i < s_.size() && s_[i] == '\n')
                return fail("has a string that spans lines", start,
                            "which the line engine would read as content");
        } else if (c == '\n') {
            return fail("has a string that spans lines", start,
                        "which the line engine would read as content");
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            ++i;
            return true;
        }
    }
    return fail("has a string that does not end", start, "which the line engine does not read");
}

// "r g b rg", or "r g b RG r g b rg", alone on the line.
bool ContentReader::colorLine(size_t lineStart, size_t lineEnd) const {
    const std::vector<Token>& t = tokens_;
    std::string_view raw = s_.substr(lineStart, lineEnd - lineStart);
    // Tested on the raw text because tokens do not show what trails them: "1 0 0 rg" followed by a
    // blank or a carriage return is not a colour line.
    if (!raw.ends_with("rg")) return false;
    auto group = [&](size_t first) {
        return isNumber(t[first].text) && isNumber(t[first + 1].text) &&
               isNumber(t[first + 2].text);
    };
    if (t.size() == 4) return t[3].text == "rg" && group(0);
    if (t.size() == 8) return t[3].text == "RG" && t[7].text == "rg" && group(0) && group(4);
    return false;
}

// Judges the segment that is ending, then resets its counters. Only a painted segment can fail or
// change the inherited colour, so a colour line with no paint after it leaves inherited_ as it
// was.
bool ContentReader::closeSegment() {
    if (segmentPainted_) {
        // With the lines "q" and "f" in a segment, the depth at the paint is 1 and the segment is
        // refused. With "f" first and "q" after it, the depth is 0 and it passes.
        if (openAtPaint_ > 0)
            return fail("has a run body that leaves a save open", paintAt_,
                        "which the line engine repeats unbalanced");
        if (segment_ == Segment::Color) inherited_ = segmentColor_;
        if (segment_ == Segment::Restore) inherited_ = kNotRgb;
    }
    segmentDepth_ = 0;
    segmentPainted_ = false;
    openAtPaint_ = 0;
    return true;
}

bool ContentReader::paint(size_t at) {
    if (segment_ == Segment::Restore)
        return fail("paints after a restore without a state line of its own", at,
                    "which the line engine keys by a state a restore has undone");
    // Each further paint overwrites these values, so closeSegment() judges the segment by its last
    // one.
    segmentPainted_ = true;
    openAtPaint_ = segmentDepth_;
    paintAt_ = at;
    return true;
}

// Accepts exactly "/Name gs" with a single blank. Reads previousWasColorLine, which endLine() must
// have put back to the preceding line's value before the call.
bool ContentReader::stateLine(size_t index, size_t lineStart, size_t lineEnd) {
    const Token& op = tokens_[index];
    std::string_view raw = s_.substr(lineStart, lineEnd - lineStart);
    if (tokens_.size() != 2 || index != 1 || tokens_[0].text.size() < 2 ||
        tokens_[0].text[0] != '/' || raw.size() != tokens_[0].text.size() + 3 ||
        !raw.starts_with(tokens_[0].text) || !raw.ends_with(" gs"))
        return unread("selects a graphics state with gs not on a line of its own", op.at);
    std::string_view name = tokens_[0].text.substr(1);
    bool joined = previousWasColorLine;
    // A name with a '#' escape is refused even if its decoded form is known. A state line that
    // stands alone must also have a name starting with "G"; one joined to a colour line need not.
    if (name.find('#') != std::string_view::npos || stateNames_.count(name) == 0 ||
        (!joined && !name.starts_with("G")))
        return fail("selects the graphics state /" + std::string(name), op.at,
                    "which the line engine does not take as a state name");
    if (inText_) return unread("selects a graphics state inside a text object", op.at);
    // The colour line above has already opened the segment, so there is nothing to close.
    if (joined) return true;
    // Must come before the comparison below, since closing a painted colour segment is what
    // updates inherited_.
    if (!closeSegment()) return false;
    segment_ = Segment::State;
    // The run takes the colour line of the last painting run as its colour.
    if (inherited_ != kNoColor && inherited_ != kNotRgb && fill_ != inherited_)
        return fail("starts a run with its state line after another colour was set", op.at,
                    "which the line engine does not see");
    return true;
}

bool ContentReader::endLine(size_t lineStart, size_t lineEnd) {
    // Taken and cleared before the operators are handled, because a Q on this very line may set
    // the flag again.
    const bool afterRestore = firstAfterRestore_;
    firstAfterRestore_ = false;
    const bool isColorLine = !tokens_.empty() && colorLine(lineStart, lineEnd);
    if (afterRestore && !isColorLine) {
        size_t words = blankSeparatedWords(s_.substr(lineStart, lineEnd - lineStart));
        // "BT /F1 12 Tf" right after a restore has four words and is refused, whatever the words
        // are.
        if (words == 4 || words == 8)
            return fail("has a line of " + std::to_string(words) + " words after a restore",
                        lineStart, "which the line engine reads as a colour line");
    }
    const bool wasColorLine = previousWasColorLine;
    // Cleared for every line; a colour line sets it again below, and the state case restores the
    // old value just for its call.
    previousWasColorLine = false;

    for (size_t index = 0; index < tokens_.size(); ++index) {
        const Token& token = tokens_[index];
        if (token.op == Op::None || token.op == Op::Other) continue;
        std::string_view op = token.text;
        const bool last = index + 1 == tokens_.size();
        switch (token.op) {
            case Op::Fill:
            case Op::Stroke:
                // Comes before the general test so that "1 0 0 RG" gets its own message; that line
                // does not end in rg and would fail there anyway.
                if (token.op == Op::Stroke && tokens_.size() == 4)
                    return unread("sets a stroke colour with RG without rg", token.at);
                if (!isColorLine)
                    return unread(
                        "sets a colour with " + std::string(op) + " not on a line of its own",
                        token.at);
                if (inText_) return unread("sets a colour inside a text object", token.at);
                // On an eight-token line the RG comes first and is passed over here; the closing
                // rg then does the work for both colours.
                if (!last) break;
                if (tokens_.size() == 8 && (!sameNumber(tokens_[0].text, tokens_[4].text) ||
                                            !sameNumber(tokens_[1].text, tokens_[5].text) ||
                                            !sameNumber(tokens_[2].text, tokens_[6].text)))
                    return fail("sets different stroke and fill colours", lineStart,
                                "which the line engine maps as one");
                // Closing copies the old segmentColor_ to inherited_ if the segment was painted,
                // so it has to happen before the assignments below.
                if (!closeSegment()) return false;
                segment_ = Segment::Color;
                // The line's offset stands for the colour, so two lines that set equal colours
                // remain distinct.
                segmentColor_ = fill_ = lineStart;
                previousWasColorLine = true;
                break;
            case Op::State:
                previousWasColorLine = wasColorLine;
                if (!stateLine(index, lineStart, lineEnd)) return false;
                previousWasColorLine = false;
                break;
            case Op::Save:
            case Op::Restore: {
                if (tokens_.size() != 1)
                    return unread("saves or restores the graphics state not on a line of its own",
                                  token.at);
                if (token.op == Op::Save) {
                    saved_.push_back(fill_);
                    ++segmentDepth_;
                    break;
                }
                // A restore with no matching save leaves the fill colour alone.
                if (!saved_.empty()) {
                    fill_ = saved_.back();
                    saved_.pop_back();
                }
                if (segmentDepth_ > 0) --segmentDepth_;
                // lineEnd is the offset of this line's feed, so the test looks for a next line
                // that is exactly "q". In "Q\nq\n" the segment goes on, and the next line gets no
                // word-count check.
                bool saveFollows =
                    lineEnd + 2 < s_.size() && s_[lineEnd + 1] == 'q' && s_[lineEnd + 2] == '\n';
                if (saveFollows) break;
                if (!closeSegment()) return false;
                segment_ = Segment::Restore;
                firstAfterRestore_ = true;
                break;
            }
            case Op::BeginText:
                inText_ = true;
                break;
            case Op::EndText:
            case Op::Paint:
                if (token.op == Op::EndText) inText_ = false;
                // ET counts as a paint just as f, f* and S do, and in each case only as the line's
                // last token.
                if (last && !paint(token.at)) return false;
                break;
            case Op::OtherColor:
                return unread("sets a colour with " + std::string(op), token.at);
            case Op::OtherPaint:
                return unread("paints with " + std::string(op), token.at);
            case Op::XObject:
                return unread("paints an XObject with Do", token.at);
            case Op::InlineImage:
                return unread("has an inline image", token.at);
            default:
                break;
        }
    }
    return true;
}

// A line of bare words, names among them, split at its blanks without
// reading byte by byte: the end of the line, or kNoLine for any other line.
size_t ContentReader::wordLine(size_t start) {
    // Returns the offset of the line feed and adds the words to tokens_. Each refusal comes before
    // the first push, so the caller can fall back to reading byte by byte with tokens_ still
    // empty.
    ByteMasks masks;
    // The masks cover whole 16-byte blocks, at most 64 bytes. A longer line, or one whose feed
    // lies in a shorter remainder at the end of the stream, yields no feed and is left to the
    // slower path.
    if (!lineByteMasks(s_.data() + start, s_.size() - start, masks) || masks.feeds == 0)
        return kNoLine;
    const auto length = static_cast<unsigned>(std::countr_zero(masks.feeds));
    const uint64_t line = (uint64_t{1} << length) - 1;  // a feed was found: length < 64
    // For "0 rg" the line mask is 1111 and the blanks are 0010, so words is 1101. The starts are
    // then bits 0 and 2, and the ends bits 0 and 3. Masking with the line drops what follows the
    // feed.
    const uint64_t words = line & ~masks.blanks;
    const uint64_t starts = words & ~(words << 1);
    // A '/' only begins a name.
    if ((masks.others & line) != 0 || (masks.slashes & line & ~starts) != 0) return kNoLine;
    uint64_t ends = words & ~(words >> 1);
    // Clearing the lowest set bit of both masks keeps them in step: the nth start belongs to the
    // nth end.
    for (uint64_t rest = starts; rest != 0; rest &= rest - 1, ends &= ends - 1) {
        const auto first = static_cast<size_t>(std::countr_zero(rest));
        const auto last = static_cast<size_t>(std::countr_zero(ends));
        std::string_view word = s_.substr(start + first, last - first + 1);
        // Must classify words as the byte-by-byte path in read() does, or the two paths would give
        // different results for the same line.
        Op op = word[0] == '/' || isNumber(word) ? Op::None : operatorOf(word);
        tokens_.push_back({start + first, word, op});
    }
    return start + length;
}

std::string ContentReader::read() {
    const size_t n = s_.size();
    size_t lineStart = 0;
    size_t i = 0;
    size_t notPlain = kNoLine;  // a line known to hold a byte that is not plain
    tokens_.clear();
    while (i < n) {
        // plainLinesEnd() needs a line start. The line after a restore is not skipped, because one
        // such as "1 0 12 Td" is all plain bytes yet has the four words that endLine() looks for.
        if (skipPlainLines_ && i == lineStart && i != notPlain && !firstAfterRestore_) {
            // Whole plain lines only end a colour line's hold on a state line.
            notPlain = plainLinesEnd(s_, i);
            // When lines were skipped, notPlain equals the new i, so the next turn does not search
            // the same line again.
            if (notPlain != i) {
                previousWasColorLine = false;
                lineStart = i = notPlain;
                continue;
            }
        }
        if (skipPlainLines_ && i == lineStart) {
            size_t end = wordLine(i);
            if (end != kNoLine) {
                // An empty line arrives here too, with no tokens; endLine() must still run to
                // clear the flags.
                if (!endLine(i, end)) return reason_;
                tokens_.clear();
                lineStart = i = end + 1;
                continue;
            }
        }
        char c = s_[i];
        if (c == '\n') {
            if (!endLine(lineStart, i)) return reason_;
            tokens_.clear();
            lineStart = ++i;
            continue;
        }
        if (classOf(c) == kSpace) {
            ++i;
            continue;
        }
        const size_t start = i;
        // Comments give no token, and the feed is left for the next turn to end the line. Their
        // text remains in the raw line, so "1 0 0 rg % x" is not a colour line.
        if (c == '%') {
            while (i < n && s_[i] != '\n') ++i;
            continue;
        }
        if (c == '(') {
            if (!readString(i)) return reason_;
        } else if (c == '<' && i + 1 < n && s_[i + 1] == '<') {
            i += 2;
        } else if (c == '<') {
            while (i < n && s_[i] != '>' && s_[i] != '\n') ++i;
            // The loop above stops at '>', at a line feed or at the end of the stream; only the
            // first closes the string.
            if (i >= n || s_[i] != '>') {
                fail("has a hexadecimal string that spans lines", start,
                     "which the line engine would read as content");
                return reason_;
            }
            ++i;
        } else if (c == '>') {
            i += i + 1 < n && s_[i + 1] == '>' ? 2 : 1;
        } else if (c == '/') {
            // Steps over the slash first, as it is a delimiter itself and would stop the loop at
            // once. A lone "/" becomes a one-character token.
            ++i;
            while (i < n && classOf(s_[i]) == kRegular) ++i;
        } else if (classOf(c) == kDelimiter) {
            ++i;
        } else {
            while (i < n && classOf(s_[i]) == kRegular) ++i;
            // The word has at least one character, since c is neither space, feed nor delimiter.
            std::string_view word = s_.substr(start, i - start);
            tokens_.push_back({start, word, isNumber(word) ? Op::None : operatorOf(word)});
            continue;
        }
        // Strings, names and brackets are operands, so letters inside them cannot be taken for
        // operators.
        tokens_.push_back({start, s_.substr(start, i - start), Op::None});
    }
    // Handles a last line without a feed; if the stream ends in a feed, this is an empty line. The
    // last segment has no successor to close it, so its open saves are checked here.
    if (!endLine(lineStart, n) || !closeSegment()) return reason_;
    return {};
}

}  // namespace

std::string contentMisreading(std::string_view stream, int32_t objectNumber,
                              const std::map<std::string, ResourceRecord>& states,
                              bool skipPlainLines) {
    // The reader is a temporary and its result an owned string, so no view of the arguments
    // outlives the call.
    return ContentReader(stream, objectNumber, states, skipPlainLines).read();
}

std::string_view contentStreamData(const PdfDocument& document) {
    std::string_view text = document.objectText(document.contentsObject);
    ObjectDictionary dictionary;
    if (text.empty() || !dictionary.load(document, document.contentsObject) ||
        dictionary.dictOffset < 0 || dictionary.dictLength <= 0)
        return {};
    // Searching from behind the dictionary keeps a "stream" inside it from being taken for the
    // keyword.
    size_t from = static_cast<size_t>(dictionary.dictOffset + dictionary.dictLength);
    size_t keyword = text.find("stream", from);
    // Searched from the back, so the same word within the data does not cut it short. If the
    // opening keyword is absent, find() can hit the tail of "endstream" itself; keyword then lies
    // after end, and the result is empty.
    size_t end = text.rfind("endstream");
    if (keyword == std::string_view::npos || end == std::string_view::npos || end < keyword)
        return {};
    size_t start = text.find('\n', keyword);
    if (start == std::string_view::npos || start + 1 > end) return {};
    // The view starts after the first feed behind the keyword and runs up to "endstream", so a
    // line ending before that word is part of it.
    return text.substr(start + 1, end - start - 1);
}

std::string lineLayoutMisreading(PdfDocument& document) {
    std::string_view stream = contentStreamData(document);
    // With no stream data the result is empty, the same as when nothing would be misread.
    if (stream.empty()) return {};
    return contentMisreading(stream, document.contentsObject, document.graphicsStates);
}
