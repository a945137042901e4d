// Converting the rows of an RGB image to CMYK as they are decoded.
#include "general/cmyk_rows.h"

#include <algorithm>

namespace tint {

namespace {

// Decoded bytes arrive through write in pieces of any length and are cut into rows. convertRow
// unpacks each row to fractions from 0 to 1, has conversion_ turn it into CMYK and passes four
// bytes a pixel to the next pipeline. Input after height_ rows is dropped, and the caller must use
// end to finish what follows.
float clampedFraction(double value) {
    return static_cast<float>(value > 0.0 ? (value < 1.0 ? value : 1.0) : 0.0);
}

}  // namespace

CmykRows::CmykRows(Pipeline* next, size_t width, size_t height, int bits, const double decode[6],
                   CmykConversion& conversion, ColorSource source)
    : Pipeline("CMYK rows", next),
      conversion_(conversion),
      source_(source),
      width_(width),
      height_(height),
      bits_(bits),
      rowBytes_((width * 3 * static_cast<size_t>(bits) + 7) / 8),
      rgb_(width * 3),
      cmyk_(width * 4) {
    std::copy(decode, decode + 6, decode_);
    // 16-bit samples are decoded one by one in convertRow, so they need no table. For 1 bit and a
    // /Decode pair of 1 0, the table holds 1 for sample 0 and 0 for sample 1.
    if (bits_ > 8) return;
    const size_t count = size_t(1) << bits_;
    for (int c = 0; c < 3; ++c) {
        levels_[c].resize(count);
        for (size_t v = 0; v < count; ++v)
            levels_[c][v] =
                clampedFraction(decode_[2 * c] + double(v) * (decode_[2 * c + 1] - decode_[2 * c]) /
                                                     double(count - 1));
    }
    pending_.reserve(rowBytes_);
}

void CmykRows::convertRow(const unsigned char* row) {
    float* out = rgb_.data();
    const size_t samples = width_ * 3;
    if (bits_ == 8) {
        for (size_t i = 0; i < samples; i += 3) {
            out[i] = levels_[0][row[i]];
            out[i + 1] = levels_[1][row[i + 1]];
            out[i + 2] = levels_[2][row[i + 2]];
        }
    } else if (bits_ == 16) {
        for (size_t i = 0; i < samples; ++i) {
            unsigned value = (unsigned(row[2 * i]) << 8) | row[2 * i + 1];
            size_t c = i % 3;
            out[i] = clampedFraction(decode_[2 * c] +
                                     value * (decode_[2 * c + 1] - decode_[2 * c]) / 65535.0);
        }
    } else {
        const unsigned mask = (1u << bits_) - 1;
        for (size_t i = 0; i < samples; ++i) {
            size_t bit = i * static_cast<size_t>(bits_);
            // With 4 bits, sample 3 starts at bit 12: byte 1, shift 0, the low half.
            unsigned value = (row[bit / 8] >> (8 - bits_ - bit % 8)) & mask;
            out[i] = levels_[i % 3][value];
        }
    }
    conversion_.row(rgb_.data(), width_, cmyk_.data(), source_);
    getNext()->write(cmyk_.data(), cmyk_.size());
    ++rowsDone_;
}

void CmykRows::write(unsigned char const* data, size_t length) {
    while (length > 0 && rowsDone_ < height_) {
        // Whole rows convert straight from the caller's buffer, but only when no partial row
        // waits, which keeps the bytes in order. With 6-byte rows, pieces of 4 and 9 bytes give
        // one row through pending_, one directly, and 1 byte left waiting.
        if (pending_.empty() && length >= rowBytes_) {
            convertRow(data);
            data += rowBytes_;
            length -= rowBytes_;
            continue;
        }
        size_t take = std::min(length, rowBytes_ - pending_.size());
        pending_.insert(pending_.end(), data, data + take);
        data += take;
        length -= take;
        if (pending_.size() == rowBytes_) {
            convertRow(pending_.data());
            pending_.clear();
        }
    }
}

void CmykRows::finish() {}

void CmykRows::end() {
    getNext()->finish();
}

}  // namespace tint
