// Pieces of the new page content, stored until qpdf writes them.
#include "general/content_writer.h"

#include <algorithm>
#include <cstring>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <stdexcept>

namespace tint {

namespace {

constexpr size_t kStoreBlock = size_t(8) << 20;

void write(Pipeline& to, std::string_view bytes) {
    // Pipelines take bytes they do not change through a non-const pointer.
    to.write(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
}

}  // namespace

PieceStore::~PieceStore() {
    if (spill_ != nullptr) std::fclose(spill_);
}

size_t PieceStore::add(std::string bytes) {
    Stored piece;
    piece.length = bytes.size();
    if (inMemory_ + bytes.size() > memoryBudget_) {
        if (spill_ == nullptr && (spill_ = std::tmpfile()) == nullptr)
            throw std::runtime_error("cannot create a temporary file for the new content");
        if (std::fseek(spill_, spilled_, SEEK_SET) != 0 ||
            std::fwrite(bytes.data(), 1, bytes.size(), spill_) != bytes.size())
            throw std::runtime_error("cannot write the new content to a temporary file");
        piece.offset = spilled_;
        spilled_ += static_cast<long>(bytes.size());
    } else {
        inMemory_ += bytes.size();
        // A large piece (an image) has paid for its pages already, and a
        // copy would hold it twice.
        if (bytes.size() >= kStoreBlock / 4) {
            piece.own = std::move(bytes);
        } else {
            piece.bytes = keep(bytes);
        }
    }
    pieces_.push_back(std::move(piece));
    return pieces_.size() - 1;
}

// The rest of a block that cannot take a piece stays unused: at most a
// piece's size in a block many pieces long.
const char* PieceStore::keep(const std::string& bytes) {
    if (bytes.size() > room_) {
        const size_t size = std::max(kStoreBlock, bytes.size());
        blocks_.push_back(allocateLarge(size));
        free_ = blocks_.back().get();
        room_ = size;
    }
    char* at = free_;
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    free_ += bytes.size();
    room_ -= bytes.size();
    return at;
}

void PieceStore::write(size_t index, Pipeline& to) const {
    const Stored& piece = pieces_.at(index);
    if (piece.offset < 0) {
        tint::write(to, piece.own.empty() ? std::string_view(piece.bytes, piece.length)
                                          : std::string_view(piece.own));
        return;
    }
    if (std::fflush(spill_) != 0 || std::fseek(spill_, piece.offset, SEEK_SET) != 0)
        throw std::runtime_error("cannot read the new content back from its temporary file");
    char block[1 << 16];
    for (size_t left = piece.length; left > 0;) {
        size_t got = std::fread(block, 1, std::min(left, sizeof block), spill_);
        if (got == 0)
            throw std::runtime_error("cannot read the new content back from its temporary file");
        tint::write(to, std::string_view(block, got));
        left -= got;
    }
}

void ContentPieces::endPiece() {
    const size_t gathered = current_.size();
    std::string piece;
    if (compress_) {
        Pl_String into("content piece", nullptr, piece);
        Pl_Flate flate("content piece", &into, Pl_Flate::a_deflate);
        tint::write(flate, current_);
        flate.finish();
    } else {
        piece = std::move(current_);
    }
    // Room for a piece and the edits' growth, so that gathering the next one
    // seldom grows the buffer (each growth copies what it holds).
    current_ = std::string();
    current_.reserve(gathered + gathered / 4);
    pieces_.push_back(store_->add(std::move(piece)));
}

void replacePageContent(QPDF& pdf, QPDFPageObjectHelper& page, const ContentPieces& pieces) {
    QPDFObjectHandle contents = QPDFObjectHandle::newArray();
    for (size_t i = 0; i < pieces.count(); ++i) {
        auto provide = [store = pieces.store(), stored = pieces.storedAs(i)](Pipeline* sink) {
            store->write(stored, *sink);
            sink->finish();
        };
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
        stream.replaceStreamData(std::function<void(Pipeline*)>(provide),
                                 pieces.compressed() ? QPDFObjectHandle::newName("/FlateDecode")
                                                     : QPDFObjectHandle::newNull(),
                                 QPDFObjectHandle::newNull());
        contents.appendItem(stream);
    }
    // One piece stays a single stream, as the input's was.
    page.getObjectHandle().replaceKey(
        "/Contents", contents.getArrayNItems() == 1 ? contents.getArrayItem(0) : contents);
}

}  // namespace tint
