// A page's decoded content recoloured as qpdf pipes it, a window at a time:
// the content is never held whole, and each finished piece of the new
// content goes to the pieces as soon as it is decided.
#pragma once

#include <exception>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string_view>

#include "pdf/large_memory.h"

namespace tint {

class ContentRecolor;
class ContentPieces;
class FileSource;

class PageStream : public Pipeline {
  public:
    // Windows longer than this, with no place to divide the content in
    // them, end the page: bounded memory matters more than such content.
    static constexpr size_t kMaxWindow = size_t(64) << 20;

    // `pieces` null: the content is read and counted, and nothing is kept.
    // `input` is the file qpdf reads the content from.
    PageStream(ContentRecolor& recolor, ContentPieces* pieces, size_t pieceBytes,
               FileSource& input);

    void write(unsigned char const* data, size_t length) override;
    void finish() override {}

    // Reads the page's content streams through the stream, joined as a
    // reader joins them, and ends it; throws with the reason when they
    // cannot be read.
    void readPage(QPDFPageObjectHelper& page);
    // After the content's last byte: the rest of it. Throws what reading the
    // content met (content with no place to divide it within kMaxWindow
    // bytes, memory running out).
    void end();

  private:
    // Releases every piece the window holds; with `finished`, all of it.
    void drain(bool finished);
    void releaseUpTo(size_t boundary);
    // Throws what write() kept, without the warnings qpdf made of it.
    void throwFailure(QPDF* pdf, size_t warningsBefore);

    ContentRecolor& recolor_;
    ContentPieces* pieces_;
    FileSource& input_;
    size_t pieceBytes_;
    LargeMemory window_;  // kMaxWindow bytes, touched only as far as they are used
    size_t windowSize_ = 0;
    // The token the window ends in is read again from its start at the next
    // drain: waiting for the window to double keeps a long one linear.
    size_t nextDrain_;
    std::exception_ptr failure_;  // thrown in write(), where qpdf would take it
};

}  // namespace tint
