// A flat hash set of colour keys.
#include "policy/color_key_set.h"

namespace tint {

namespace {

constexpr size_t kFirstSlots = 64;

}  // namespace

// The slot that holds `key`, or the free slot where it would go.
size_t ColorKeySet::slotOf(ColorKey key) const {
    size_t mask = slots_.size() - 1;
    size_t slot = ((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (slots_[slot] != 0 && slots_[slot] != key) slot = (slot + 1) & mask;
    return slot;
}

void ColorKeySet::grow() {
    std::vector<ColorKey> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, 0);
    for (ColorKey key : old)
        if (key != 0) slots_[slotOf(key)] = key;
}

bool ColorKeySet::insert(ColorKey key) {
    if (key == 0) {
        if (hasZero_) return false;
        hasZero_ = true;
        ++count_;
        return true;
    }
    // At most half full, so probes stay short.
    if (2 * (count_ + 1) > slots_.size()) grow();
    size_t slot = slotOf(key);
    if (slots_[slot] == key) return false;
    slots_[slot] = key;
    ++count_;
    return true;
}

void ColorKeySet::insert(const ColorKeySet& other) {
    if (other.hasZero_) insert(0u);
    for (ColorKey key : other.slots_)
        if (key != 0) insert(key);
}

void ColorKeySet::appendTo(std::vector<ColorKey>& keys) const {
    if (hasZero_) keys.push_back(0);
    for (ColorKey key : slots_)
        if (key != 0) keys.push_back(key);
}

bool ColorKeySet::contains(ColorKey key) const {
    if (key == 0) return hasZero_;
    return !slots_.empty() && slots_[slotOf(key)] == key;
}

}  // namespace tint
