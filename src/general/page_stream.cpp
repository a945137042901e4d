// Reading a page's content a window at a time.
#include "general/page_stream.h"

#include <algorithm>
#include <cstring>
#include <qpdf/QPDF.hh>
#include <stdexcept>
#include <vector>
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
      pieceBytes_(pieceBytes),
      nextDrain_(pieceBytes) {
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
    if (failure_) return;
    // qpdf takes any exception from here for a fault of the stream's data
    // and stops decoding: it is kept, and thrown again once qpdf has returned.
    try {
        while (length > 0) {
            if (windowSize_ == kMaxWindow) {
                drain(false);
                if (windowSize_ == kMaxWindow)
                    throw std::runtime_error("the content has no place to divide it within 64 MiB");
            }
            size_t take = std::min(kMaxWindow - windowSize_, length);
            std::memcpy(window_.get() + windowSize_, data, take);
            windowSize_ += take;
            data += take;
            length -= take;
            if (windowSize_ >= nextDrain_) drain(false);
        }
    } catch (...) {
        failure_ = std::current_exception();
        throw;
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
    nextDrain_ = std::min(kMaxWindow, std::max(pieceBytes_, 2 * windowSize_));
}

void PageStream::throwFailure(QPDF* pdf, size_t warningsBefore) {
    if (pdf != nullptr && pdf->numWarnings() > warningsBefore) {
        std::vector<QPDFExc> warnings = pdf->getWarnings();
        for (size_t i = 0; i < warningsBefore && i < warnings.size(); ++i) pdf->warn(warnings[i]);
    }
    std::rethrow_exception(failure_);
}

void PageStream::readPage(QPDFPageObjectHelper& page) {
    std::vector<QPDFObjectHandle> streams = page.getPageContents();
    QPDF* pdf = page.getObjectHandle().getOwningQPDF();
    const size_t warningsBefore = pdf != nullptr ? pdf->numWarnings() : 0;
    if (streams.size() == 1) {
        bool filtered = false;
        bool read = streams.front().pipeStreamData(this, &filtered, 0, qpdf_dl_all);
        if (failure_) throwFailure(pdf, warningsBefore);
        if (!read || !filtered)
            throw std::runtime_error("cannot decode the content stream, object " +
                                     streams.front().getObjGen().unparse(' '));
    } else {
        try {
            page.pipeContents(this);
        } catch (const std::exception&) {
            if (failure_) throwFailure(pdf, warningsBefore);
            throw;
        }
    }
    end();
}

void PageStream::end() {
    if (failure_) std::rethrow_exception(failure_);
    drain(true);
}

}  // namespace tint
