// Compact, ordered storage of an object's edits.
#include "pdf/edit_list.h"

#include "text/quick_slot.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

EditList::EditList(const EditList& other) : records_(other.records_), texts_(other.texts_) {
    reindex();
}

EditList::EditList(EditList&& other) noexcept
    : records_(std::move(other.records_)), texts_(std::move(other.texts_)) {
    reindex();
    other.reindex();
}

EditList& EditList::operator=(const EditList& other) {
    if (this != &other) {
        records_ = other.records_;
        texts_ = other.texts_;
        reindex();
    }
    return *this;
}

EditList& EditList::operator=(EditList&& other) noexcept {
    if (this != &other) {
        records_ = std::move(other.records_);
        texts_ = std::move(other.texts_);
        reindex();
        other.reindex();
    }
    return *this;
}

void EditList::reindex() {
    recent_ = filledRecent();
    index_.clear();
    for (size_t i = 0; i < texts_.size(); ++i) index_.emplace(texts_[i], static_cast<uint32_t>(i));
}

uint32_t EditList::intern(std::string_view text) {
    uint32_t& recent = recent_[quickSlot<12>(text)];
    if (recent != kNoText && texts_[recent] == text) return recent;
    auto found = index_.find(text);
    if (found != index_.end()) return recent = found->second;
    if (texts_.size() >= kNoText) throw std::length_error("edits");
    texts_.emplace_back(text);
    auto number = static_cast<uint32_t>(texts_.size() - 1);
    index_.emplace(texts_.back(), number);
    return recent = number;
}

bool EditList::insert(uint64_t position, uint64_t removed, std::string_view text,
                      int32_t sequence) {
    auto before = [](const Record& a, uint64_t p, int32_t s) {
        return a.position != p ? a.position < p : a.sequence < s;
    };
    // Edits mostly arrive in order: appending is the common case.
    auto at = records_.end();
    if (!records_.empty() && !before(records_.back(), position, sequence)) {
        at = std::lower_bound(records_.begin(), records_.end(), 0,
                              [&](const Record& r, int) { return before(r, position, sequence); });
        if (at->position == position && at->sequence == sequence) return false;
    }
    records_.insert(at, Record{position, removed, intern(text), sequence});
    return true;
}

EditList::Item EditList::at(size_t index) const {
    const Record& r = records_[index];
    return Item{r.position, r.removed, texts_[r.text], r.sequence};
}
