// The content lexer held to qpdf's tokenizer: a table of named forms, then
// many random content streams compared token by token (kind and byte range).
#include "general/content_lexer.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#ifndef POINTERHOLDER_TRANSITION
// Must be set before the qpdf headers, which read it. At 4 they do without PointerHolder and use
// std::shared_ptr, as compareWithQpdf does. A value given by the build wins.
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

using namespace tint;

using namespace std::string_literals;

namespace {

// The switch has no default, so a compiler can warn when a new kind is not named here.
const char* kindName(TokenKind kind) {
    switch (kind) {
        case TokenKind::Integer:
            return "Integer";
        case TokenKind::Real:
            return "Real";
        case TokenKind::Bool:
            return "Bool";
        case TokenKind::Null:
            return "Null";
        case TokenKind::Name:
            return "Name";
        case TokenKind::LiteralString:
            return "LiteralString";
        case TokenKind::HexString:
            return "HexString";
        case TokenKind::ArrayOpen:
            return "ArrayOpen";
        case TokenKind::ArrayClose:
            return "ArrayClose";
        case TokenKind::DictOpen:
            return "DictOpen";
        case TokenKind::DictClose:
            return "DictClose";
        case TokenKind::Operator:
            return "Operator";
        case TokenKind::InlineImage:
            return "InlineImage";
        case TokenKind::Comment:
            return "Comment";
        case TokenKind::Bad:
            return "Bad";
        case TokenKind::End:
            return "End";
    }
    return "?";
}

// NUL and the vertical tab count too, as qpdf reads them so. The table has a row for each of the
// two.
bool isWhite(char c) {
    return c == 0 || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}
// A byte that can carry on a word. Bytes above 127 belong here, so the \xff behind "EIa\x00" in
// the table is plain image data.
bool isRegular(char c) {
    return !isWhite(c) && std::string_view("()<>[]{}/%").find(c) == std::string_view::npos;
}

// The range is half open: for "12 -3" the first token prints as Integer[0,2)'12'.
std::string describe(std::string_view content, TokenKind kind, size_t start, size_t end) {
    return std::string(kindName(kind)) + "[" + std::to_string(start) + "," + std::to_string(end) +
           ")'" + std::string(content.substr(start, end - start)) + "'";
}

// Every token up to End; stops early if the lexer fails to advance.
std::vector<ContentToken> lexAll(std::string_view content) {
    ContentLexer lexer(content);
    std::vector<ContentToken> tokens;
    // A content of n bytes holds at most n tokens before End. An empty inline image takes no byte,
    // but it follows an ID that takes two. The bound therefore cuts off no honest reading and
    // still ends a lexer that stands still.
    for (size_t guard = 0; guard <= content.size() + 1; ++guard) {
        ContentToken token = lexer.next();
        if (token.kind == TokenKind::End) break;
        tokens.push_back(token);
    }
    return tokens;
}

// Where an inline image starting at `start` ends by our rule, found the slow
// way: white space, EI, then white space, a delimiter or the end.
size_t referenceImageEnd(std::string_view content, size_t start) {
    // Starting one byte in keeps content[e - 1] inside the image, so an EI right at the data start
    // does not end it. In "ID a EI(x)Tj" the data starts at 3, the E is at 5 with a space before
    // it and a delimiter after the I. The result is 4, the position of the space, and the image is
    // the "a" in [3,4).
    for (size_t e = start + 1; e + 1 < content.size(); ++e) {
        if (content[e] == 'E' && content[e + 1] == 'I' && isWhite(content[e - 1]) &&
            (e + 2 == content.size() || !isRegular(content[e + 2])))
            return e - 1;
    }
    // No end found. The caller then expects one bad token that reaches to the end of the content.
    return std::string_view::npos;
}

// A comparison ends in one of three ways: a mismatch with its text, a stop at a known difference,
// or both fields untouched, which means agreement up to End.
struct Agreement {
    std::string mismatch;  // empty when every compared token agreed
    // Comparison ended where qpdf deliberately differs: its inline-image end
    // search, or a byte after ID that is no white space.
    bool stopped = false;
};

// Compares our tokens with qpdf's until End. qpdf's white-space tokens are
// skipped (we return none); its braces are our Bad; its inline image keeps
// the white space before EI, which ours leaves out.
Agreement compareWithQpdf(const std::string& content) {
    using Q = QPDFTokenizer;
    Agreement result;
    auto input = std::make_shared<BufferInputSource>("content", content);
    Q tokenizer;
    // Makes the end of the input a token of its own, which the loop needs in order to finish.
    tokenizer.allowEOF();
    // Comments would otherwise be skipped, and ours have to be compared. White space comes along
    // with them and is dropped below.
    tokenizer.includeIgnorable();
    ContentLexer lexer(content);
    bool imageNext = false;
    // Wider than the bound in lexAll because qpdf's white-space tokens take rounds of their own.
    for (size_t guard = 0; guard <= 2 * content.size() + 4; ++guard) {
        // The last argument allows bad tokens, so malformed content gives a token to compare
        // instead of an exception.
        Q::Token qpdf = tokenizer.readToken(input, "content", true);
        size_t start = static_cast<size_t>(input->getLastOffset());
        size_t end = static_cast<size_t>(input->tell());
        Q::token_type_e type = qpdf.getType();
        // Our lexer has not been asked yet in this round, so skipping here keeps the two in step.
        if (type == Q::tt_space) continue;
        // qpdf reports a missing image after a final ID as an empty bad token.
        if (imageNext && type == Q::tt_bad && start == content.size()) continue;
        // Stays in place for token types that have no kind of ours.
        TokenKind kind = TokenKind::Bad;
        switch (type) {
            case Q::tt_array_close:
                kind = TokenKind::ArrayClose;
                break;
            case Q::tt_array_open:
                kind = TokenKind::ArrayOpen;
                break;
            case Q::tt_dict_close:
                kind = TokenKind::DictClose;
                break;
            case Q::tt_dict_open:
                kind = TokenKind::DictOpen;
                break;
            case Q::tt_integer:
                kind = TokenKind::Integer;
                break;
            case Q::tt_real:
                kind = TokenKind::Real;
                break;
            case Q::tt_name:
                kind = TokenKind::Name;
                break;
            case Q::tt_null:
                kind = TokenKind::Null;
                break;
            case Q::tt_bool:
                kind = TokenKind::Bool;
                break;
            case Q::tt_word:
                kind = TokenKind::Operator;
                break;
            case Q::tt_comment:
                kind = TokenKind::Comment;
                break;
            case Q::tt_inline_image:
                kind = TokenKind::InlineImage;
                break;
            case Q::tt_eof:
                kind = TokenKind::End;
                break;
            case Q::tt_string:
                // qpdf has one type for both forms of string, so the first byte has to tell them
                // apart.
                kind = content[start] == '(' ? TokenKind::LiteralString : TokenKind::HexString;
                break;
            default:
                kind = TokenKind::Bad;
                break;  // tt_bad and both braces
        }
        // The end has no text, so its range is set to the empty one at the end of the content.
        // Ours must report the same, even after trailing white space.
        if (kind == TokenKind::End) start = end = content.size();
        // True for other tokens, so that it affects the comparison of images alone.
        bool qpdfImageHasWhite = true;
        if (kind == TokenKind::InlineImage) {
            // Checking that the image is not empty comes first, as content[end - 1] would
            // otherwise lie before it. If the last byte is no white space, qpdf stopped at an EI
            // that our rule refuses, and the result must not count as the same.
            qpdfImageHasWhite = end > start && isWhite(content[end - 1]);
            if (qpdfImageHasWhite) --end;
        }
        ContentToken ours = lexer.next();
        bool same =
            ours.kind == kind && ours.start == start && ours.end == end && qpdfImageHasWhite;
        // A difference is excused just for the token right after ID, and then only if ours is what
        // the slow search finds.
        if (!same && imageNext) {
            // qpdf also ends an image at an EI without white space before it,
            // and checks the ten tokens after EI; ours must then follow our rule.
            size_t expected = referenceImageEnd(content, ours.start);
            // In "ID abc" there is no EI, so ours must be the bad token "abc" up to the end. In
            // "ID aEI b EI" the search passes the first EI and ours must be the image "aEI b".
            bool ruleHolds = expected == std::string_view::npos
                                 ? ours.kind == TokenKind::Bad && ours.end == content.size()
                                 : ours.kind == TokenKind::InlineImage && ours.end == expected;
            // From here the two stand at different places in the content, so later tokens cannot
            // be compared. If the rule does not hold, the difference is reported as a mismatch
            // below.
            if (ruleHolds) {
                result.stopped = true;
                return result;
            }
        }
        if (!same) {
            result.mismatch = "ours " + describe(content, ours.kind, ours.start, ours.end) +
                              ", qpdf " + describe(content, kind, start, end);
            return result;
        }
        // Reached only when both gave End at the same place, which is the one way to full
        // agreement.
        if (kind == TokenKind::End) return result;
        // The flag covers a single token. The skips above do not clear it, so it is still set when
        // qpdf gives its empty bad token for "BI ID ".
        imageNext = false;
        // With ID as the very last bytes there is no data to expect, and content[end] would lie
        // past the end.
        if (qpdf.isWord("ID") && end < content.size()) {
            // Data starts after the single white-space byte; qpdf would skip
            // any byte there, we keep a non-white one as data.
            if (!isWhite(content[end])) {
                result.stopped = true;
                return result;
            }
            // qpdf has to stand on the first data byte before it is told to expect an image, since
            // it searches for the EI from its current position. The order of these two calls
            // matters.
            input->seek(static_cast<qpdf_offset_t>(end + 1), SEEK_SET);
            tokenizer.expectInlineImage(input);
            imageNext = true;
        }
    }
    // Reached when the rounds run out, so a reader that never gets to the end fails the test
    // instead of hanging it.
    result.mismatch = "no End token";
    return result;
}

// The text is the token as it stands in the content, with its delimiters and escapes: "/a#41" and
// not "/aA".
struct Expected {
    TokenKind kind;
    std::string text;
};

// Content with a NUL byte needs the `s` suffix, or the string would end at that byte.
struct LexCase {
    const char* name;
    std::string content;
    std::vector<Expected> tokens;
    // Null demands full agreement with qpdf. A text demands a difference, so a row cannot keep an
    // excuse that no longer applies.
    const char* qpdfDiffers = nullptr;  // why qpdf reads this differently
};

using K = TokenKind;

// Some rows turn on a single byte. In EmptyImage, "ID  EI ", the first space belongs to ID and the
// second is the white space before EI, which leaves an image of no bytes. A string or hex string
// still open at the end is one bad token up to there, while a name, number or comment may simply
// end with the content.
const LexCase kCases[] = {
    {"Empty", "", {}},
    {"OnlyWhiteSpace", "\0\t\n\f\r "s, {}},
    {"ColourLine",
     "0.2 0.4 .6 rg",
     {{K::Real, "0.2"}, {K::Real, "0.4"}, {K::Real, ".6"}, {K::Operator, "rg"}}},
    {"NumberForms",
     "12 -3 +4 -3. +.2 .5 007",
     {{K::Integer, "12"},
      {K::Integer, "-3"},
      {K::Integer, "+4"},
      {K::Real, "-3."},
      {K::Real, "+.2"},
      {K::Real, ".5"},
      {K::Integer, "007"}}},
    // qpdf takes the whole run of regular bytes and calls it a word.
    {"OddNumbersAreOperators",
     "1.2.3 --1 +-1 - + . -. .. 1e5 1-2 12abc",
     {{K::Operator, "1.2.3"},
      {K::Operator, "--1"},
      {K::Operator, "+-1"},
      {K::Operator, "-"},
      {K::Operator, "+"},
      {K::Operator, "."},
      {K::Operator, "-."},
      {K::Operator, ".."},
      {K::Operator, "1e5"},
      {K::Operator, "1-2"},
      {K::Operator, "12abc"}}},
    {"Keywords",
     "true false null truex nul",
     {{K::Bool, "true"},
      {K::Bool, "false"},
      {K::Null, "null"},
      {K::Operator, "truex"},
      {K::Operator, "nul"}}},
    {"QuoteOperators",
     "(a)' 1 2(b)\"",
     {{K::LiteralString, "(a)"},
      {K::Operator, "'"},
      {K::Integer, "1"},
      {K::Integer, "2"},
      {K::LiteralString, "(b)"},
      {K::Operator, "\""}}},
    {"TokensWithoutWhiteSpace",
     "/A/B[1]<<>>(x)<41>q",
     {{K::Name, "/A"},
      {K::Name, "/B"},
      {K::ArrayOpen, "["},
      {K::Integer, "1"},
      {K::ArrayClose, "]"},
      {K::DictOpen, "<<"},
      {K::DictClose, ">>"},
      {K::LiteralString, "(x)"},
      {K::HexString, "<41>"},
      {K::Operator, "q"}}},
    {"NamesKeepEscapes",
     "/a#41 /a#4 /a# /a#zz / /b",
     {{K::Name, "/a#41"},
      {K::Name, "/a#4"},
      {K::Name, "/a#"},
      {K::Name, "/a#zz"},
      {K::Name, "/"},
      {K::Name, "/b"}}},
    {"NameDecodingToNulIsBad", "/a#00bc d", {{K::Bad, "/a#00bc"}, {K::Operator, "d"}}},
    {"NestedString", "(a(b)c)x", {{K::LiteralString, "(a(b)c)"}, {K::Operator, "x"}}},
    {"EscapedParensDoNotCount",
     "(a\\)b) (\\() (\\\\) (\\053)",
     {{K::LiteralString, "(a\\)b)"},
      {K::LiteralString, "(\\()"},
      {K::LiteralString, "(\\\\)"},
      {K::LiteralString, "(\\053)"}}},
    {"StringHoldsDelimitersAndLineEnds",
     "(%not a comment\r\n<>/)",
     {{K::LiteralString, "(%not a comment\r\n<>/)"}}},
    {"HexStrings",
     "<41 42> <> < 4\n1 > <aF>",
     {{K::HexString, "<41 42>"},
      {K::HexString, "<>"},
      {K::HexString, "< 4\n1 >"},
      {K::HexString, "<aF>"}}},
    {"BadHexEndsAtOffendingByte", "<4g> x", {{K::Bad, "<4g"}, {K::Bad, ">"}, {K::Operator, "x"}}},
    {"UnmatchedClosers",
     "a)b>c",
     {{K::Operator, "a"}, {K::Bad, ")"}, {K::Operator, "b"}, {K::Bad, ">"}, {K::Operator, "c"}}},
    // Braces belong to PostScript calculator functions, never to page content.
    {"BracesAreBad", "{1}", {{K::Bad, "{"}, {K::Integer, "1"}, {K::Bad, "}"}}},
    {"Comments",
     "%a\r\nq %b\rQ%c\n%",
     {{K::Comment, "%a"},
      {K::Operator, "q"},
      {K::Comment, "%b"},
      {K::Operator, "Q"},
      {K::Comment, "%c"},
      {K::Comment, "%"}}},
    {"NulIsWhiteSpace", "a\0b"s, {{K::Operator, "a"}, {K::Operator, "b"}}},
    // Not white space in PDF, but qpdf reads it so, and no valid token holds it.
    {"VerticalTabIsWhiteSpace", "a\vb", {{K::Operator, "a"}, {K::Operator, "b"}}},
    {"InlineImage",
     "BI /W 1 ID \x01\x02\nEI Q",
     {{K::Operator, "BI"},
      {K::Name, "/W"},
      {K::Integer, "1"},
      {K::Operator, "ID"},
      {K::InlineImage, "\x01\x02"},
      {K::Operator, "EI"},
      {K::Operator, "Q"}}},
    {"ImageDataHoldingEI",
     "ID xEIx EIb \nEIa\x00\xff EI Q"s,
     {{K::Operator, "ID"},
      {K::InlineImage, "xEIx EIb \nEIa\x00\xff"s},
      {K::Operator, "EI"},
      {K::Operator, "Q"}}},
    {"ImageEndsAtDelimiterAfterEI",
     "ID a EI(x)Tj",
     {{K::Operator, "ID"},
      {K::InlineImage, "a"},
      {K::Operator, "EI"},
      {K::LiteralString, "(x)"},
      {K::Operator, "Tj"}}},
    {"ImageEndsAtEndOfData",
     "ID\rab EI",
     {{K::Operator, "ID"}, {K::InlineImage, "ab"}, {K::Operator, "EI"}}},
    {"EmptyImage", "ID  EI ", {{K::Operator, "ID"}, {K::InlineImage, ""}, {K::Operator, "EI"}}},
    {"IdAtEnd", "BI ID", {{K::Operator, "BI"}, {K::Operator, "ID"}}},
    {"IdAndWhiteSpaceAtEnd", "BI ID ", {{K::Operator, "BI"}, {K::Operator, "ID"}}},
    {"IdPrefixIsNoId", "IDx (a)", {{K::Operator, "IDx"}, {K::LiteralString, "(a)"}}},
    {"UnclosedImage", "ID abc", {{K::Operator, "ID"}, {K::Bad, "abc"}}},
    {"ImageWithoutWhiteSpaceBeforeEI",
     "ID aEI b EI",
     {{K::Operator, "ID"}, {K::InlineImage, "aEI b"}, {K::Operator, "EI"}},
     "qpdf ends the image at any EI word; we need white space before it, as binary data may end in "
     "'E'"},
    {"ImageEIAtDataStart",
     "ID\nEI a EI",
     {{K::Operator, "ID"}, {K::InlineImage, "EI a"}, {K::Operator, "EI"}},
     "qpdf finds the EI right at the data start, cannot stop there and reads to the end"},
    {"ImageEIFollowedByJunk",
     "ID a EI )) EI Q",
     {{K::Operator, "ID"},
      {K::InlineImage, "a"},
      {K::Operator, "EI"},
      {K::Bad, ")"},
      {K::Bad, ")"},
      {K::Operator, "EI"},
      {K::Operator, "Q"}},
     "qpdf skips an EI followed by bad tokens; our rule looks at the bytes next to EI only"},
    {"ImageAfterIdWithoutWhiteSpace",
     "ID(a EI",
     {{K::Operator, "ID"}, {K::InlineImage, "(a"}, {K::Operator, "EI"}},
     "qpdf drops the byte after ID whatever it is; we drop it only when it is white space"},
    {"UnclosedString", "q (a(b) c", {{K::Operator, "q"}, {K::Bad, "(a(b) c"}}},
    {"BackslashAtEnd", "(a\\", {{K::Bad, "(a\\"}}},
    {"BackslashBeforeEnd", "(a\\)", {{K::Bad, "(a\\)"}}},
    {"UnclosedHexString", "<41 4", {{K::Bad, "<41 4"}}},
    {"LessThanAtEnd", "<<<", {{K::DictOpen, "<<"}, {K::Bad, "<"}}},
    {"GreaterThanAtEnd", ">", {{K::Bad, ">"}}},
    {"NameAtEnd", "/ab", {{K::Name, "/ab"}}},
    {"SlashAtEnd", "/", {{K::Name, "/"}}},
    {"EscapeAtEndOfName", "/a#4", {{K::Name, "/a#4"}}},
    {"NumberAtEnd", "-3.", {{K::Real, "-3."}}},
    {"CommentAtEnd", "q %open", {{K::Operator, "q"}, {K::Comment, "%open"}}},
};

// Failures show the case name instead of the bytes of the struct.
void PrintTo(const LexCase& c, std::ostream* out) {
    *out << c.name;
}

class ContentLexerTable : public testing::TestWithParam<LexCase> {};

// The row is checked twice: our tokens against the written list by kind and text, then by
// compareWithQpdf, which looks at the byte ranges as well.
TEST_P(ContentLexerTable, ReadsTheExpectedTokens) {
    const LexCase& c = GetParam();
    // Both sides become one string, so a failure shows the whole sequence at once.
    std::string got;
    for (const ContentToken& token : lexAll(c.content)) {
        got += std::string(kindName(token.kind)) + "'" +
               c.content.substr(token.start, token.end - token.start) + "' ";
    }
    std::string want;
    for (const Expected& token : c.tokens)
        want += std::string(kindName(token.kind)) + "'" + token.text + "' ";
    EXPECT_EQ(got, want);
    Agreement agreement = compareWithQpdf(c.content);
    if (c.qpdfDiffers) {
        // Either form of difference will do: a stop that our rule explains or a plain mismatch.
        EXPECT_TRUE(agreement.stopped || !agreement.mismatch.empty()) << "qpdf now agrees";
    } else {
        EXPECT_EQ(agreement.mismatch, "");
        // A stop leaves the rest of the content uncompared, so an ordinary row must not pass that
        // way.
        EXPECT_FALSE(agreement.stopped);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ContentLexerTable, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Random content made of real tokens, odd forms, inline images and random
// bytes, sometimes cut short anywhere.
class ContentGenerator {
  public:
    // std::mt19937 gives the same numbers for a seed on any platform, so a failing stream can be
    // made again from its seed and index.
    explicit ContentGenerator(uint32_t seed) : random_(seed) {}

    std::string stream() {
        std::string content;
        // Up to 39 fragments, and with 0 the stream is empty.
        int fragments = pick(40);
        // One stream in three may hold bad bytes. This is chosen before the fragments, which read
        // it.
        noisy_ = pick(3) == 0;
        for (int i = 0; i < fragments; ++i) {
            fragment(content);
            // One time in five nothing is put between two fragments, so tokens also meet directly
            // or run together into one.
            if (pick(5)) content += white();
        }
        // Cuts one stream in four to a random length, which leaves strings, images and names open
        // at the end. The + 1 makes the full length possible and keeps pick from dividing by zero
        // on an empty stream.
        if (pick(4) == 0) content.resize(pick(static_cast<int>(content.size()) + 1));
        return content;
    }

    // Counts the images put in since the generator was made, including those that a later cut
    // shortens or removes.
    int images = 0;

  private:
    // Gives 0 to n - 1, and n must be above 0. Taking the remainder keeps the numbers the same
    // with any standard library, which a standard distribution would not promise.
    int pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
    char oneOf(std::string_view chars) { return chars[pick(static_cast<int>(chars.size()))]; }

    std::string white() {
        // Space and newline are listed twice to come up more often. The `s` suffix keeps the NUL
        // at the end in the set.
        std::string text(1, oneOf("  \n\n\r\t\f\0"s));
        if (pick(4) == 0) text += "\r\n";
        return text;
    }

    std::string number() {
        static const char* kOdd[] = {"1.2.3", "--1", "+-1", "-",    "+",  ".",
                                     "-.",    "..",  "1e5", "0.5.", "1-2"};
        // One number in five is an odd form, most of which are read as operators.
        if (pick(5) == 0) return kOdd[pick(std::size(kOdd))];
        std::string text;
        if (pick(3) == 0) text += oneOf("+-");
        // Both runs of digits may be empty, so this can also give "-" or "+.", which are operators
        // too.
        for (int n = pick(4); n > 0; --n) text += oneOf("0123456789");
        if (pick(2)) text += '.';
        for (int n = pick(3); n > 0; --n) text += oneOf("0123456789");
        // An empty text becomes "0", so a number always adds at least one byte.
        return text.empty() ? "0" : text;
    }

    std::string name() {
        static const char* kParts[] = {"a",   "Gs0", "F1",  "#41", "#4", "#",
                                       "#zz", "#2F", "-_.", "#00", "*"};
        std::string text = "/";
        // The last two parts are kept for noisy streams. One of them is "#00", which decodes to a
        // NUL byte and makes the whole name bad. With no part at all the name is a lone slash.
        for (int n = pick(4); n > 0; --n) text += kParts[pick(noisy_ ? 11 : 9)];
        return text;
    }

    std::string literal(int depth) {
        static const char* kParts[] = {"a",     " ",      "\\(", "\\)", "\\\\", "\\n",
                                       "\\053", "\\\r\n", "%",   "<>",  "/",    "]"};
        std::string text = "(";
        for (int n = pick(5); n > 0; --n) {
            // Strings nest at most four deep, as depth runs from 0 to 3. Bare parentheses come in
            // pairs, and the parts hold them only in escaped form, so the string is closed until a
            // cut opens it.
            if (depth < 3 && pick(4) == 0) {
                text += literal(depth + 1);
            } else {
                text += kParts[pick(std::size(kParts))];
            }
        }
        return text + ")";
    }

    std::string hex() {
        std::string text = "<";
        for (int n = pick(6); n > 0; --n) text += oneOf("0123456789abcdefABCDEF \n");
        // A byte that is no hex digit makes the string bad at that point, and the rest is read as
        // new tokens.
        if (noisy_ && pick(4) == 0) text += oneOf("gz(%<");
        return text + ">";
    }

    // Image data that holds "EI" only where neither reading ends the image.
    void image(std::string& content) {
        ++images;
        content += "BI /W 2 /H 2 /BPC 8 /CS /G ID";
        // This one byte belongs to ID, and the image data starts right after it.
        content += oneOf(" \n\r");
        std::string data;
        for (int n = pick(30); n > 0; --n) {
            switch (pick(4)) {
                case 0:
                    // These two pieces hold EI followed by a letter, so neither ends the image.
                    // The second has the white space before it that our rule asks for.
                    data += "xEIx";
                    break;
                case 1:
                    data += " EIa";
                    break;
                default:
                    data += static_cast<char>(pick(256));
                    break;
            }
        }
        // Breaks such chance meetings by turning the E into a small letter. An EI at the very end
        // of the data counts as well, because white space follows it. Without this pass qpdf and
        // our rule could end the image at different places.
        for (size_t j = 0; j + 1 < data.size(); ++j) {
            if (data[j] == 'E' && data[j + 1] == 'I' &&
                (j + 2 == data.size() || !isRegular(data[j + 2])))
                data[j] = 'e';
        }
        // The white space closes the data. If it is longer than one byte, its first bytes still
        // belong to the image, as only the byte before EI is left out.
        content += data + white() + "EI";
    }

    void fragment(std::string& content) {
        static const char* kOperators[] = {"q",  "Q",  "cm", "rg", "RG",  "re", "f",
                                           "f*", "S",  "BT", "ET", "Tj",  "TJ", "'",
                                           "\"", "Tf", "Td", "gs", "scn", "d"};
        static const char* kOthers[] = {"<<",   ">>",    "[", "]", "true", "false",
                                        "null", "truex", "{", "}", ")",    ">"};
        // Numbers take two of the twelve draws and operators three, so the streams look somewhat
        // like page content. Two of the cases may add nothing.
        switch (pick(12)) {
            case 0:
                content += number();
                break;
            case 1:
                content += number();
                break;
            case 2:
                content += name();
                break;
            case 3:
                content += literal(0);
                break;
            case 4:
                content += hex();
                break;
            case 5:
                // The first eight are valid tokens in any order, as the lexer does not match
                // brackets. Braces and lone closers are bad tokens and stay with the noisy
                // streams.
                content += kOthers[pick(noisy_ ? 12 : 8)];
                break;
            case 6:
                content += "%";
                for (int n = pick(6); n > 0; --n) content += oneOf("ab (<%\\");
                // The line end is part of the fragment, since the comment would otherwise swallow
                // what comes next.
                content += oneOf("\n\r");
                break;
            case 7:
                // An image in one draw out of three, as each can be many times longer than another
                // fragment.
                if (pick(3) == 0) image(content);
                break;
            case 8:
                if (noisy_) {
                    // One to six bytes, half of them from anywhere and half from those that open,
                    // close or split tokens.
                    for (int n = pick(6) + 1; n > 0; --n)
                        content += pick(2) ? static_cast<char>(pick(256))
                                           : oneOf("()<>[]{}/%\\#EID.+-019 \n");
                }
                break;
            default:
                content += kOperators[pick(std::size(kOperators))];
                break;
        }
    }

    std::mt19937 random_;
    // Chosen anew for each stream.
    bool noisy_ = false;
};

// Four seeds with 5000 streams each make 20000 comparisons. The two checks at the end guard the
// test itself: too many early stops would leave much uncompared, and too few images would leave
// the hardest rule untried.
TEST(ContentLexerAgreement, RandomStreamsReadAsQpdfReadsThem) {
    int streams = 0;
    int stopped = 0;
    int images = 0;
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        ContentGenerator generator(seed);
        for (int i = 0; i < 5000; ++i) {
            std::string content = generator.stream();
            Agreement agreement = compareWithQpdf(content);
            // The first mismatch ends the test. The message gives the seed, the index and the
            // escaped content, enough to turn the stream into a row of the table.
            ASSERT_EQ(agreement.mismatch, "")
                << "seed " << seed << " stream " << i << ": " << testing::PrintToString(content);
            ++streams;
            // Fewer than one stream in twenty may stop early, so fewer than 1000 of the 20000.
            if (agreement.stopped) ++stopped;
        }
        // Added once per seed, as the generator's own count already covers its 5000 streams.
        images += generator.images;
    }
    // The streams left early are those where qpdf deliberately differs.
    EXPECT_LT(stopped, streams / 20);
    EXPECT_GT(images, 1000);
}

// The leading slash is dropped, and a hash counts as an escape only with two hex digits after it.
// In "/a#4g1" the g is none, so the four bytes "#4g1" stay as they are.
TEST(DecodeName, DecodesValidEscapesAndKeepsStrayHashes) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a#41", "aA"}, {"/A#20B", "A B"}, {"/#2Fx", "/x"}, {"/a#4", "a#4"},
        {"/a#", "a#"},   {"/a#zz", "a#zz"}, {"/", ""},       {"/a#4g1", "a#4g1"},
    };
    for (const auto& [token, name] : cases) EXPECT_EQ(decodeName(token), name) << token;
}

TEST(DecodeString, GivesTheBytesOfLiteralAndHexStrings) {
    // The pairs hold std::string because one result contains a NUL. In that row octal 101 is 65 or
    // "A", octal 60 is 48 or "0", and \0 is the NUL itself, three bytes in all.
    const std::pair<std::string, std::string> cases[] = {
        {"(ab)", "ab"},
        {"(a\\(b\\)\\\\)", "a(b)\\"},
        {"(\\n\\r\\t\\b\\f)", "\n\r\t\b\f"},
        {"(\\101\\60\\0)", std::string("A0\0", 3)},
        {"(\\1011)", "A1"},  // three octal digits at most
        {"(a\\\nb)", "ab"},  // a line continuation
        {"(\\q)", "q"},      // an unknown escape is the byte itself
        {"<6162>", "ab"},
        {"<6 1\n6>", "a`"},  // white space skipped; an odd last digit takes a 0
        {"<>", ""},
    };
    for (const auto& [token, bytes] : cases) EXPECT_EQ(decodeString(token), bytes) << token;
}

}  // namespace
