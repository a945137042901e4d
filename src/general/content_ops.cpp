// Recognising operators by their spelling.
#include "general/content_ops.h"

namespace tint {

namespace {

// Joins two bytes into one number so that a two-letter word can be a switch label: 'r' (0x72) and
// 'g' (0x67) give 0x7267. The casts to uint8_t matter where char is signed, as a byte above 0x7F
// would otherwise spread its sign over the upper bits. Order counts, so "Tj" and "jT" differ.
constexpr uint32_t pack(char first, char second) {
    return uint32_t(uint8_t(first)) << 8 | uint8_t(second);
}

}  // namespace

// Switches on the length first, so w[0] and w[1] are read only when they exist, then matches the
// exact spelling, case included: "rg" fills and "RG" strokes. A word without a match gives
// Op::Other.
Op operatorCode(std::string_view w) {
    switch (w.size()) {
        case 1:
            switch (w[0]) {
                case 'q':
                    return Op::Save;
                case 'Q':
                    return Op::Restore;
                case 'g':
                    return Op::FillGray;
                case 'G':
                    return Op::StrokeGray;
                case 'k':
                    return Op::FillCmyk;
                case 'K':
                    return Op::StrokeCmyk;
                case 'm':
                    return Op::PathStart;
                case 'l':
                // These share a code because dispatch only needs to know that a path is under way;
                // the bytes themselves are copied from the content.
                case 'c':
                case 'v':
                case 'y':
                case 'h':
                    return Op::PathMore;
                case 'W':
                    return Op::Clip;
                case 'f':
                case 'F':
                    return Op::Fill;
                case 'S':
                    return Op::Stroke;
                // Kept apart from S because a copy of the path must close it too: strokeOnly
                // writes "s" for this one.
                case 's':
                    return Op::CloseStroke;
                case 'B':
                    return Op::FillStroke;
                case 'b':
                    return Op::CloseFillStroke;
                case 'n':
                    return Op::EndPath;
                case '\'':
                case '"':
                    return Op::MoveShowText;
                default:
                    return Op::Other;
            }
        case 2:
            switch (pack(w[0], w[1])) {
                case pack('r', 'g'):
                    return Op::FillRgb;
                case pack('R', 'G'):
                    return Op::StrokeRgb;
                case pack('c', 's'):
                    return Op::FillSpace;
                case pack('C', 'S'):
                    return Op::StrokeSpace;
                case pack('s', 'c'):
                    return Op::FillColor;
                case pack('S', 'C'):
                    return Op::StrokeColor;
                case pack('g', 's'):
                    return Op::State;
                case pack('T', 'r'):
                    return Op::TextMode;
                case pack('B', 'T'):
                    return Op::BeginText;
                case pack('E', 'T'):
                    return Op::EndText;
                // A rectangle is a whole subpath and needs no m before it, so it can open a path.
                case pack('r', 'e'):
                    return Op::PathStart;
                // The winding rule is dropped here; paintPath's copies leave clipping operators
                // out, and the original bytes keep the rule.
                case pack('W', '*'):
                    return Op::Clip;
                case pack('f', '*'):
                    return Op::FillEvenOdd;
                case pack('B', '*'):
                    return Op::FillStrokeEvenOdd;
                case pack('b', '*'):
                    return Op::CloseFillStrokeEvenOdd;
                case pack('T', 'j'):
                case pack('T', 'J'):
                    return Op::ShowText;
                // One code for three moves: dispatch reads the word again to tell TD, which also
                // sets the leading, and T*, which depends on it.
                case pack('T', 'd'):
                case pack('T', 'D'):
                case pack('T', '*'):
                    return Op::TextMove;
                case pack('T', 'm'):
                    return Op::TextMatrix;
                case pack('T', 'L'):
                    return Op::TextLeading;
                case pack('T', 'f'):
                    return Op::TextFont;
                case pack('s', 'h'):
                    return Op::Shading;
                case pack('D', 'o'):
                    return Op::XObject;
                case pack('B', 'I'):
                    return Op::InlineImageBegin;
                case pack('I', 'D'):
                    return Op::InlineImageData;
                default:
                    return Op::Other;
            }
        case 3:
            // Same code as sc: setComponents goes by the colour space in force, not by the
            // spelling.
            if (w == "scn") return Op::FillColor;
            if (w == "SCN") return Op::StrokeColor;
            return Op::Other;
        // The empty word and words of four or more bytes end here.
        default:
            return Op::Other;
    }
}

}  // namespace tint
