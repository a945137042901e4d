// Pieces of the new page content, stored until qpdf writes them.
#include "general/content_writer.h"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <stdexcept>

namespace tint {

namespace {

void write(Pipeline& to, std::string_view bytes) {
    // Pipelines take bytes they do not change through a non-const pointer.
    to.write(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
}

}  // namespace

ContentPieces::~ContentPieces() {
    if (spill_ != nullptr) std::fclose(spill_);
}

void ContentPieces::endPiece() {
    Stored piece;
    if (compress_) {
        Pl_String into("content piece", nullptr, piece.bytes);
        Pl_Flate flate("content piece", &into, Pl_Flate::a_deflate);
        tint::write(flate, current_);
        flate.finish();
    } else {
        // A copy of its own size: the buffer that gathered it keeps its room for the next.
        piece.bytes.assign(current_);
    }
    current_.clear();
    if (inMemory_ + piece.bytes.size() > memoryBudget_) {
        if (spill_ == nullptr && (spill_ = std::tmpfile()) == nullptr)
            throw std::runtime_error("cannot create a temporary file for the new content");
        if (std::fwrite(piece.bytes.data(), 1, piece.bytes.size(), spill_) != piece.bytes.size())
            throw std::runtime_error("cannot write the new content to a temporary file");
        piece.offset = spilled_;
        piece.length = piece.bytes.size();
        spilled_ += static_cast<long>(piece.length);
        std::string().swap(piece.bytes);
    } else {
        inMemory_ += piece.bytes.size();
        piece.length = piece.bytes.size();
    }
    pieces_.push_back(std::move(piece));
}

void ContentPieces::write(size_t index, Pipeline& to) const {
    const Stored& piece = pieces_.at(index);
    if (piece.offset < 0) {
        tint::write(to, piece.bytes);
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

void replacePageContent(QPDF& pdf, QPDFPageObjectHelper& page,
                        std::shared_ptr<const ContentPieces> pieces) {
    QPDFObjectHandle contents = QPDFObjectHandle::newArray();
    for (size_t i = 0; i < pieces->count(); ++i) {
        auto provide = [pieces, i](Pipeline* sink) {
            pieces->write(i, *sink);
            sink->finish();
        };
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
        stream.replaceStreamData(std::function<void(Pipeline*)>(provide),
                                 pieces->compressed() ? QPDFObjectHandle::newName("/FlateDecode")
                                                      : QPDFObjectHandle::newNull(),
                                 QPDFObjectHandle::newNull());
        contents.appendItem(stream);
    }
    // One piece stays a single stream, as the input's was.
    page.getObjectHandle().replaceKey(
        "/Contents", contents.getArrayNItems() == 1 ? contents.getArrayItem(0) : contents);
}

}  // namespace tint
