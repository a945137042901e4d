// The recoloured page content as the streams of a /Contents array: each piece
// is made while the content is read, kept (compressed when the input was)
// until qpdf writes it, so neither the input's content nor the output's is
// ever held whole, and qpdf's writer, which holds a whole stream to learn its
// length, holds one piece at a time.
#pragma once

#include <cstdio>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>
#include <string_view>
#include <vector>

namespace tint {

// Pieces of the new content are about this many input bytes: small enough
// that the writer's buffer for each one reuses the memory of the last.
constexpr size_t kContentPieceBytes = size_t(1) << 18;

class ContentPieces {
  public:
    // Pieces past `memoryBudget` bytes go to a temporary file instead of memory.
    explicit ContentPieces(bool compress, size_t memoryBudget = size_t(128) << 20)
        : compress_(compress), memoryBudget_(memoryBudget) {}
    ~ContentPieces();
    ContentPieces(const ContentPieces&) = delete;
    ContentPieces& operator=(const ContentPieces&) = delete;

    // Adds bytes to the piece being made; endPiece() ends it.
    void append(std::string_view bytes) { current_.append(bytes); }
    void endPiece();

    size_t count() const { return pieces_.size(); }
    bool compressed() const { return compress_; }
    // Writes piece `index` as it is stored.
    void write(size_t index, Pipeline& to) const;

  private:
    struct Stored {
        std::string bytes;  // in memory, or
        long offset = -1;   // where in the temporary file
        size_t length = 0;
    };

    bool compress_;
    size_t memoryBudget_;
    std::string current_;
    std::vector<Stored> pieces_;
    size_t inMemory_ = 0;
    std::FILE* spill_ = nullptr;  // unlinked on creation: nothing to remove later
    long spilled_ = 0;
};

// Makes the pieces the page's /Contents: one stream, or an array of them.
void replacePageContent(QPDF& pdf, QPDFPageObjectHelper& page,
                        std::shared_ptr<const ContentPieces> pieces);

}  // namespace tint
