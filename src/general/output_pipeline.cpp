// Output bytes to the staged file, and the /ID made from them.
#include "general/output_pipeline.h"

#include <algorithm>
#include <cstring>

#include "output/staged_file.h"

namespace tint {

namespace {

constexpr uint64_t kMultiplier = 0x9FB21C651E98DF25u;

uint64_t load(const unsigned char* bytes) {
    uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];  // the same on every machine
    return word;
}

// By hand: this folder is also built as C++17, which has no std::rotl.
uint64_t rotateLeft(uint64_t value, int bits) {
    return value << bits | value >> (64 - bits);
}

uint64_t mix(uint64_t value) {
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDu;
    value ^= value >> 33;
    value *= 0xC4CEB9FE1A85EC53u;
    return value ^ (value >> 33);
}

}  // namespace

void OutputDigest::block(const unsigned char* bytes) {
    // Four lanes, so the multiplications of one block overlap.
    for (int lane = 0; lane < 4; ++lane)
        lanes_[lane] = rotateLeft(lanes_[lane] ^ load(bytes + 8 * lane), 29) * kMultiplier;
}

void OutputDigest::add(std::string_view text) {
    auto bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t size = text.size();
    length_ += size;
    if (tailSize_ > 0) {
        size_t take = std::min(size, sizeof tail_ - tailSize_);
        if (take > 0) std::memcpy(tail_ + tailSize_, bytes, take);
        tailSize_ += take;
        bytes += take;
        size -= take;
        if (tailSize_ < sizeof tail_) return;
        block(tail_);
        tailSize_ = 0;
    }
    for (; size >= sizeof tail_; bytes += sizeof tail_, size -= sizeof tail_) block(bytes);
    if (size > 0) std::memcpy(tail_, bytes, size);
    tailSize_ = size;
}

std::string OutputDigest::hex() const {
    OutputDigest last = *this;
    unsigned char padded[32] = {};
    std::memcpy(padded, tail_, tailSize_);
    padded[31] = static_cast<unsigned char>(tailSize_);
    last.block(padded);
    uint64_t halves[2] = {mix(last.lanes_[0] ^ rotateLeft(last.lanes_[2], 17) ^ length_),
                          mix(last.lanes_[1] ^ rotateLeft(last.lanes_[3], 17) ^ ~length_)};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint64_t half : halves)
        for (int shift = 60; shift >= 0; shift -= 4) text += kDigits[(half >> shift) & 0xF];
    return text;
}

OutputPipeline::OutputPipeline(StagedFile& file, bool makeId)
    : Pipeline("output", nullptr), file_(file), makeId_(makeId) {}

void OutputPipeline::write(unsigned char const* data, size_t length) {
    std::string_view bytes(reinterpret_cast<const char*>(data), length);
    // Each half of the ID comes as a string of its own, right after "/ID [";
    // the first half may be the input's, which stays.
    bool fixedHalf = idHalvesLeft_ > 0 && bytes == kFixedId;
    if (idHalvesLeft_ > 0) --idHalvesLeft_;
    if (fixedHalf) {
        if (id_.empty()) id_.append("<").append(digest_.hex()).append(">");
        bytes = id_;
    } else if (makeId_ && id_.empty()) {
        digest_.add(bytes);
    }
    // The last five bytes written, across writes.
    size_t keep = std::min<size_t>(bytes.size(), sizeof last_);
    std::memmove(last_, last_ + keep, sizeof last_ - keep);
    if (keep > 0)
        std::memcpy(last_ + sizeof last_ - keep, bytes.data() + bytes.size() - keep, keep);
    if (makeId_ && std::string_view(last_, sizeof last_) == "/ID [") idHalvesLeft_ = 2;
    file_.write(bytes);
}

}  // namespace tint
