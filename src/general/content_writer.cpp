// Each piece of the new content is one stream whose data qpdf asks for when
// it writes that stream; the input's decoded content is dropped after the last.
#include "general/content_writer.h"

#include <memory>
#include <qpdf/Pl_Flate.hh>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "general/content_recolor.h"

namespace tint {

namespace {

struct Pieces {
    ContentRecolor& recolor;
    bool compress;
    std::function<void()> release;
    std::vector<bool> written;
    size_t left;  // pieces not yet written
};

void write(Pipeline& to, std::string_view piece) {
    // Pipelines take bytes they do not change through a non-const pointer.
    to.write(reinterpret_cast<unsigned char const*>(piece.data()), piece.size());
}

// Gathers the short stretches between edits: every write goes down qpdf's
// whole pipeline stack, which costs more than copying the bytes.
class Gathered {
  public:
    explicit Gathered(Pipeline& to) : to_(to) { buffer_.reserve(kSize); }
    void operator()(std::string_view piece) {
        if (buffer_.size() + piece.size() > kSize) flush();
        if (piece.size() >= kSize)
            write(to_, piece);
        else
            buffer_.append(piece);
    }
    void flush() {
        if (!buffer_.empty()) write(to_, buffer_);
        buffer_.clear();
    }

  private:
    static constexpr size_t kSize = 64 * 1024;
    Pipeline& to_;
    std::string buffer_;
};

}  // namespace

void replacePageContent(QPDF& pdf, QPDFPageObjectHelper& page, ContentRecolor& recolor,
                        bool compress, std::function<void()> release, size_t pieceBytes) {
#if defined(__GLIBC__)
    // qpdf's writer takes a new buffer for each piece; below glibc's mmap
    // threshold they are reused from the heap instead of faulted in anew.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(4 * pieceBytes));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(8 * pieceBytes));
#endif
    std::vector<size_t> bounds = recolor.breaks(pieceBytes);
    bounds.insert(bounds.begin(), 0);
    bounds.push_back(recolor.contentSize());
    auto pieces =
        std::make_shared<Pieces>(Pieces{recolor, compress, std::move(release),
                                        std::vector<bool>(bounds.size() - 1), bounds.size() - 1});
    QPDFObjectHandle contents = QPDFObjectHandle::newArray();
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        auto provide = [pieces, i, from = bounds[i], to = bounds[i + 1]](Pipeline* sink) {
            // Once the last piece is written the input's content is gone.
            if (pieces->written[i]) throw std::logic_error("page content asked for twice");
            pieces->written[i] = true;
            auto assemble = [&](Pipeline& pipeline) {
                Gathered gathered(pipeline);
                pieces->recolor.assemble(from, to,
                                         [&](std::string_view piece) { gathered(piece); });
                gathered.flush();
            };
            if (pieces->compress) {
                Pl_Flate flate("content", sink, Pl_Flate::a_deflate);
                assemble(flate);
                flate.finish();
            } else {
                assemble(*sink);
                sink->finish();
            }
            if (--pieces->left == 0) pieces->release();
        };
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
        stream.replaceStreamData(
            std::function<void(Pipeline*)>(provide),
            compress ? QPDFObjectHandle::newName("/FlateDecode") : QPDFObjectHandle::newNull(),
            QPDFObjectHandle::newNull());
        contents.appendItem(stream);
    }
    // One piece stays a single stream, as the input's was.
    page.getObjectHandle().replaceKey(
        "/Contents", contents.getArrayNItems() == 1 ? contents.getArrayItem(0) : contents);
}

}  // namespace tint
