// Bytes that stay valid and unchanged until the output file they are written
// to has committed: the input's, and the edit lists' texts. Only those owners
// make one, so a temporary can never reach StagedFile::writeStable.
#pragma once

#include <cstddef>
#include <string_view>

namespace tint {

class StableBytes {
  public:
    std::string_view view() const { return bytes_; }
    size_t size() const { return bytes_.size(); }
    StableBytes substr(size_t position, size_t count) const {
        return StableBytes(bytes_.substr(position, count));
    }

  private:
    friend class InputBytes;
    friend class EditList;
    explicit StableBytes(std::string_view bytes) : bytes_(bytes) {}
    std::string_view bytes_;
};

}  // namespace tint
