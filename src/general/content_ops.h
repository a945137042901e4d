// The content-stream operators the general engine acts on.
#pragma once

#include <cstdint>
#include <string_view>

namespace tint {

enum class Op : uint8_t {
    Other,
    // colour
    FillRgb,
    StrokeRgb,
    FillGray,
    StrokeGray,
    FillCmyk,
    StrokeCmyk,
    FillSpace,
    StrokeSpace,
    FillColor,
    StrokeColor,  // cs CS, sc/scn SC/SCN
    // state
    Save,
    Restore,
    State,
    TextMode,
    BeginText,
    EndText,
    // path construction and clipping
    PathStart,  // m re
    PathMore,   // l c v y h
    Clip,       // W W*
    // painting
    Fill,
    FillEvenOdd,
    Stroke,
    CloseStroke,
    FillStroke,
    FillStrokeEvenOdd,
    CloseFillStroke,
    CloseFillStrokeEvenOdd,
    EndPath,
    ShowText,      // Tj TJ
    MoveShowText,  // ' "
    TextMove,      // Td TD T*
    TextMatrix,    // Tm
    TextLeading,   // TL
    TextFont,      // Tf
    // painted but not recoloured here
    Shading,
    XObject,
    InlineImageBegin,
    InlineImageData,
};

Op operatorCode(std::string_view word);

}  // namespace tint
