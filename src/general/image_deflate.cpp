// Choosing a deflate level from the first bytes of an image, then deflating
// through zlib's stream interface a buffer at a time.
#include "general/image_deflate.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace tint {

namespace {

constexpr size_t kSampleBytes = 256 * 1024;

size_t deflatedSize(const std::string& data, int level, int strategy) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, 15, 8, strategy) != Z_OK)
        throw std::runtime_error("zlib cannot deflate");
    std::vector<Bytef> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&stream, Z_FINISH);
    size_t size = out.size() - stream.avail_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("zlib failed while deflating");
    return size;
}

}  // namespace

ImageDeflate::ImageDeflate(Pipeline* next) : Pipeline("image deflate", next) {}

ImageDeflate::~ImageDeflate() {
    if (level_ != 0) deflateEnd(&stream_);
}

void ImageDeflate::write(unsigned char const* data, size_t length) {
    if (level_ == 0) {
        size_t taken = std::min(length, kSampleBytes - sample_.size());
        sample_.append(reinterpret_cast<const char*>(data), taken);
        data += taken;
        length -= taken;
        if (sample_.size() < kSampleBytes) return;
        start();
    }
    deflateAll(data, length, Z_NO_FLUSH);
}

void ImageDeflate::finish() {
    if (level_ == 0) start();
    deflateAll(nullptr, 0, Z_FINISH);
    getNext()->finish();
}

// The default level where it makes the sample a tenth smaller or more;
// Huffman coding alone where it is at most a tenth larger than the fastest
// level (three times faster, on data that compresses little anyway).
void ImageDeflate::start() {
    int level = 1;
    if (!sample_.empty()) {
        const size_t fastest = deflatedSize(sample_, 1, Z_DEFAULT_STRATEGY);
        if (deflatedSize(sample_, 6, Z_DEFAULT_STRATEGY) * 10 < fastest * 9)
            level = 6;
        else
            huffmanOnly_ = deflatedSize(sample_, 1, Z_HUFFMAN_ONLY) * 10 <= fastest * 11;
    }
    if (deflateInit2(&stream_, level, Z_DEFLATED, 15, 8,
                     huffmanOnly_ ? Z_HUFFMAN_ONLY : Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib cannot deflate");
    level_ = level;
    std::string sample;
    sample.swap(sample_);
    deflateAll(reinterpret_cast<const unsigned char*>(sample.data()), sample.size(), Z_NO_FLUSH);
}

void ImageDeflate::deflateAll(unsigned char const* data, size_t length, int flush) {
    // zlib counts input in unsigned int: a long write goes in parts.
    do {
        size_t part = std::min<size_t>(length, std::numeric_limits<unsigned int>::max());
        stream_.next_in = const_cast<unsigned char*>(data);
        stream_.avail_in = static_cast<unsigned int>(part);
        const int mode = part == length ? flush : Z_NO_FLUSH;
        for (;;) {
            stream_.next_out = out_;
            stream_.avail_out = sizeof out_;
            int status = deflate(&stream_, mode);
            if (status == Z_STREAM_ERROR) throw std::runtime_error("zlib failed while deflating");
            size_t made = sizeof out_ - stream_.avail_out;
            if (made > 0) getNext()->write(out_, made);
            if (mode == Z_FINISH ? status == Z_STREAM_END : stream_.avail_out != 0) break;
        }
        if (data != nullptr) data += part;
        length -= part;
    } while (length > 0);
}

}  // namespace tint
