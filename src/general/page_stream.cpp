// Reading a page's content a window at a time.
#include "general/page_stream.h"

#include <cstring>
#include <stdexcept>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "general/content_recolor.h"
#include "general/content_writer.h"
#include "general/file_source.h"

namespace tint {

PageStream::PageStream(ContentRecolor& recolor, ContentPieces* pieces, size_t pieceBytes,
                       FileSource& input)
    : Pipeline("page content", nullptr),
      recolor_(recolor),
      pieces_(pieces),
      input_(input),
      pieceBytes_(pieceBytes) {
#if defined(__GLIBC__)
    // Each piece, and qpdf's buffer for it when it is written, is a new block
    // of about a piece's size: below glibc's mmap threshold they are reused
    // from the heap instead of mapped and faulted in anew.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(4 * pieceBytes));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(8 * pieceBytes));
#endif
    // The window never moves while views point into it.
    window_ = allocateLarge(kMaxWindow);
}

void PageStream::write(unsigned char const* data, size_t length) {
    // qpdf goes on reading the content from where it was; what the
    // recolouring reads meanwhile (resources, forms) moves the same file.
    FileSource::Place place = input_.place();
    struct Back {
        FileSource& input;
        FileSource::Place place;
        ~Back() { input.restore(place); }
    } back{input_, place};
    while (length > 0 && !tooLong_) {
        size_t room = kMaxWindow - windowSize_;
        if (room == 0) {
            tooLong_ = true;
            return;
        }
        size_t take = std::min(room, length);
        std::memcpy(window_.get() + windowSize_, data, take);
        windowSize_ += take;
        data += take;
        length -= take;
        if (windowSize_ >= pieceBytes_) drain(false);
    }
}

void PageStream::releaseUpTo(size_t boundary) {
    if (pieces_ != nullptr) {
        recolor_.release(boundary, [this](std::string_view bytes) { pieces_->append(bytes); });
        pieces_->endPiece();
    } else {
        recolor_.release(boundary, [](std::string_view) {});
    }
    std::memmove(window_.get(), window_.get() + boundary, windowSize_ - boundary);
    windowSize_ -= boundary;
}

void PageStream::drain(bool finished) {
    for (;;) {
        std::string_view window(window_.get(), windowSize_);
        size_t boundary = recolor_.scanWindow(window, finished, pieceBytes_);
        if (boundary == 0) break;
        releaseUpTo(boundary);
    }
    if (finished && windowSize_ > 0) releaseUpTo(windowSize_);
}

void PageStream::readPage(QPDFPageObjectHelper& page) {
    std::vector<QPDFObjectHandle> streams = page.getPageContents();
    if (streams.size() == 1) {
        bool filtered = false;
        if (!streams.front().pipeStreamData(this, &filtered, 0, qpdf_dl_generalized) || !filtered)
            throw std::runtime_error("cannot decode the content stream, object " +
                                     streams.front().getObjGen().unparse(' '));
    } else {
        page.pipeContents(this);
    }
    end();
}

void PageStream::end() {
    if (tooLong_) throw std::runtime_error("the content has no place to divide it within 64 MiB");
    drain(true);
}

}  // namespace tint
