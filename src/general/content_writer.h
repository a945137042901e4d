// The recoloured page content, made while qpdf writes it: a large content is
// divided into the streams of a /Contents array, so the writer, which holds a
// whole stream to learn its length, never holds more than one piece.
#pragma once

#include <functional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace tint {

class ContentRecolor;

// Pieces of the new content are about this many input bytes: small enough
// that the writer's buffer for each one reuses the memory of the last.
constexpr size_t kContentPieceBytes = size_t(1) << 18;

// Gives the page new content streams that qpdf fills from `recolor` as it
// writes them, compressed when `compress`, one stream per `pieceBytes` of
// input or so; `release` runs once the writer has taken the last of them.
void replacePageContent(QPDF& pdf, QPDFPageObjectHelper& page, ContentRecolor& recolor,
                        bool compress, std::function<void()> release,
                        size_t pieceBytes = kContentPieceBytes);

}  // namespace tint
