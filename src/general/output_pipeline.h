// qpdf's writer output, straight into the staged output file, with the
// file's /ID made on the way: a digest of every byte written before it.
// qpdf can make a deterministic /ID itself, but hashes the whole output with
// MD5 for it, an eighth of a run; asked for its fixed test ID instead, it
// writes each half of that ID as a string of its own, replaced here.
#pragma once

#include <cstdint>
#include <qpdf/Pipeline.hh>
#include <string>
#include <string_view>

namespace tint {

class StagedFile;

// A 128-bit digest of a byte sequence, the same however it is split up.
// Not cryptographic: an /ID only has to differ between different files.
class OutputDigest {
  public:
    void add(std::string_view bytes);
    std::string hex() const;  // 32 lowercase hex digits

  private:
    void block(const unsigned char* bytes);
    uint64_t lanes_[4] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                          0x27D4EB2F165667C5u};
    unsigned char tail_[32] = {};
    size_t tailSize_ = 0;
    uint64_t length_ = 0;
};

class OutputPipeline : public Pipeline {
  public:
    // `makeId` false: qpdf's /ID is written as it comes (an encrypted
    // output keeps the input's).
    OutputPipeline(StagedFile& file, bool makeId);
    void write(unsigned char const* data, size_t length) override;
    void finish() override {}

    // qpdf's fixed test ID, as it writes each half.
    static constexpr std::string_view kFixedId = "<31415926535897932384626433832795>";
    // Whether qpdf's fixed ID was seen and replaced.
    bool madeId() const { return !id_.empty(); }

  private:
    StagedFile& file_;
    bool makeId_;
    OutputDigest digest_;
    std::string id_;  // once made, the same for both halves of /ID
    char last_[5] = {};
    int idHalvesLeft_ = 0;  // writes left that may be a half of /ID
};

}  // namespace tint
