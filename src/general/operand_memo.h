// The numbers of recent colour operands by their bytes: a page sets a
// handful of colours many thousand times, and comparing twenty bytes costs
// far less than reading three numbers again.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tint {

class OperandMemo {
  public:
    static constexpr size_t kMaxCount = 4;
    static constexpr size_t kMaxBytes = 48;

    // The `count` values stored for exactly these operand bytes; false when
    // there are none.
    bool find(std::string_view bytes, size_t count, double* values) const {
        if (bytes.size() > kMaxBytes) return false;
        const Entry& entry = entries_[slot(bytes)];
        if (entry.count != count || entry.length != bytes.size() ||
            std::memcmp(entry.bytes, bytes.data(), bytes.size()) != 0)
            return false;
        std::memcpy(values, entry.values, count * sizeof(double));
        return true;
    }
    void store(std::string_view bytes, size_t count, const double* values) {
        if (bytes.size() > kMaxBytes || count > kMaxCount) return;
        Entry& entry = entries_[slot(bytes)];
        entry.count = static_cast<uint8_t>(count);
        entry.length = static_cast<uint8_t>(bytes.size());
        std::memcpy(entry.bytes, bytes.data(), bytes.size());
        std::memcpy(entry.values, values, count * sizeof(double));
    }

  private:
    struct Entry {
        uint8_t count = 0;
        uint8_t length = 0;
        char bytes[kMaxBytes];
        double values[kMaxCount];
    };
    static size_t slot(std::string_view bytes) {
        uint64_t hash = 0xCBF29CE484222325ull ^ bytes.size();
        for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001B3ull;
        return static_cast<size_t>(hash >> 56);
    }
    std::array<Entry, 256> entries_{};
};

}  // namespace tint
