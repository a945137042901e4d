// The deflating end of a qpdf pipeline for converted image data. zlib's
// default level costs most of a conversion on noisy images and saves them
// little; on smooth ones it saves much, and costs little. On noise even the
// fastest level finds few repeats, and coding bytes alone (Huffman only) is
// nearly as small (at most a tenth larger) at a third of the time. A sample
// of the data chooses.
#pragma once

#include <zlib.h>

#include <qpdf/Pipeline.hh>
#include <string>

namespace tint {

class ImageDeflate : public Pipeline {
  public:
    explicit ImageDeflate(Pipeline* next);
    ~ImageDeflate() override;
    ImageDeflate(const ImageDeflate&) = delete;
    ImageDeflate& operator=(const ImageDeflate&) = delete;
    void write(unsigned char const* data, size_t length) override;
    void finish() override;

    // The level the sample chose: 1 (fastest) or 6 (zlib's default); 0
    // before the sample is full. At level 1, whether it codes bytes alone.
    int level() const { return level_; }
    bool huffmanOnly() const { return huffmanOnly_; }

  private:
    void start();
    void deflateAll(unsigned char const* data, size_t length, int flush);

    std::string sample_;
    int level_ = 0;
    bool huffmanOnly_ = false;
    z_stream stream_{};
    unsigned char out_[1 << 16];
};

}  // namespace tint
