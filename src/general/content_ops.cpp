// Recognising operators by their spelling.
#include "general/content_ops.h"

namespace tint {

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
            if (w == "rg") return Op::FillRgb;
            if (w == "RG") return Op::StrokeRgb;
            if (w == "cs") return Op::FillSpace;
            if (w == "CS") return Op::StrokeSpace;
            if (w == "sc") return Op::FillColor;
            if (w == "SC") return Op::StrokeColor;
            if (w == "gs") return Op::State;
            if (w == "Tr") return Op::TextMode;
            if (w == "BT") return Op::BeginText;
            if (w == "ET") return Op::EndText;
            if (w == "re") return Op::PathStart;
            if (w == "W*") return Op::Clip;
            if (w == "f*") return Op::FillEvenOdd;
            if (w == "B*") return Op::FillStrokeEvenOdd;
            if (w == "b*") return Op::CloseFillStrokeEvenOdd;
            if (w == "Tj" || w == "TJ") return Op::ShowText;
            if (w == "Td" || w == "TD" || w == "T*") return Op::TextMove;
            if (w == "Tm") return Op::TextMatrix;
            if (w == "TL") return Op::TextLeading;
            if (w == "Tf") return Op::TextFont;
            if (w == "sh") return Op::Shading;
            if (w == "Do") return Op::XObject;
            if (w == "BI") return Op::InlineImageBegin;
            if (w == "ID") return Op::InlineImageData;
            return Op::Other;
        case 3:
            if (w == "scn") return Op::FillColor;
            if (w == "SCN") return Op::StrokeColor;
            return Op::Other;
        default:
            return Op::Other;
    }
}

}  // namespace tint
