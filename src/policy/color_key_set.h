// The distinct colour keys a run met, counted for its summary: a page may
// use tens of thousands, and a tree set costs a node of 40 bytes for each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/color_key.h"

namespace tint {

class ColorKeySet {
  public:
    // True when the key is new.
    bool insert(ColorKey key);
    void insert(const ColorKeySet& other);
    bool contains(ColorKey key) const;
    size_t size() const { return count_; }
    // Appends every key, in no particular order.
    void appendTo(std::vector<ColorKey>& keys) const;

  private:
    size_t slotOf(ColorKey key) const;
    void grow();

    // Open addressing with linear probing; 0 marks a free slot, so the key 0
    // is kept apart.
    std::vector<ColorKey> slots_;
    size_t count_ = 0;
    bool hasZero_ = false;
};

}  // namespace tint
