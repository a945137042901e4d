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

#include "pdf/large_memory.h"

namespace tint {

// Pieces of the new content are about this many input bytes: small enough
// that the writer's buffer for each one reuses the memory of the last.
constexpr size_t kContentPieceBytes = size_t(1) << 18;

// The pieces of every page of a run: up to a budget in memory, the rest in
// one unlinked temporary file (nothing to remove later, whatever ends the run).
class PieceStore {
  public:
    explicit PieceStore(size_t memoryBudget = size_t(128) << 20) : memoryBudget_(memoryBudget) {}
    ~PieceStore();
    PieceStore(const PieceStore&) = delete;
    PieceStore& operator=(const PieceStore&) = delete;

    // Keeps the bytes; their number for write().
    size_t add(std::string bytes);
    void write(size_t piece, Pipeline& to) const;

  private:
    struct Stored {
        const char* bytes = nullptr;  // in memory (in a block, or `own`), or
        long offset = -1;             // where in the temporary file
        size_t length = 0;
        std::string own;  // a large piece's bytes, kept as they came
    };
    const char* keep(const std::string& bytes);

    size_t memoryBudget_;
    std::vector<Stored> pieces_;
    // Small pieces in memory are copied into large blocks on huge pages: a
    // fault per 2 MiB, where each piece of its own would fault in every 4 KiB.
    std::vector<LargeMemory> blocks_;
    char* free_ = nullptr;
    size_t room_ = 0;
    size_t inMemory_ = 0;
    std::FILE* spill_ = nullptr;
    long spilled_ = 0;
};

// The pieces of one page's new content.
class ContentPieces {
  public:
    ContentPieces(bool compress, std::shared_ptr<PieceStore> store)
        : compress_(compress), store_(std::move(store)) {}

    // Adds bytes to the piece being made; endPiece() ends it.
    void append(std::string_view bytes) { current_.append(bytes); }
    void endPiece();

    size_t count() const { return pieces_.size(); }
    bool compressed() const { return compress_; }
    // Writes piece `index` as it is stored.
    void write(size_t index, Pipeline& to) const { store_->write(pieces_.at(index), to); }
    const std::shared_ptr<PieceStore>& store() const { return store_; }
    size_t storedAs(size_t index) const { return pieces_.at(index); }

  private:
    bool compress_;
    std::shared_ptr<PieceStore> store_;
    std::string current_;
    std::vector<size_t> pieces_;
};

// Makes the pieces the page's /Contents: one stream, or an array of them,
// which qpdf reads from the store when it writes them.
void replacePageContent(QPDF& pdf, QPDFPageObjectHelper& page, const ContentPieces& pieces);

}  // namespace tint
