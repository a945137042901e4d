// Compact, ordered storage of an object's edits.
#include "pdf/edit_list.h"

#include "text/quick_slot.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

EditList::EditList(const EditList& other) : records_(other.records_) { copyTexts(other); }

EditList::EditList(EditList&& other) noexcept
    : records_(std::move(other.records_)),
      texts_(std::move(other.texts_)),
      blocks_(std::move(other.blocks_)) {
    reindex();
    other.clearTexts();
}

EditList& EditList::operator=(const EditList& other) {
    if (this != &other) {
        records_ = other.records_;
        copyTexts(other);
    }
    return *this;
}

EditList& EditList::operator=(EditList&& other) noexcept {
    if (this != &other) {
        records_ = std::move(other.records_);
        texts_ = std::move(other.texts_);
        blocks_ = std::move(other.blocks_);
        reindex();
        other.clearTexts();
    }
    return *this;
}

void EditList::clearTexts() {
    texts_.clear();
    blocks_.clear();
    reindex();
}

void EditList::copyTexts(const EditList& other) {
    // Views must point into this list's own blocks, so the texts are copied one by one.
    clearTexts();
    for (std::string_view text : other.texts_) texts_.push_back(keep(text));
    reindex();
}

void EditList::reindex() {
    recent_ = filledRecent();
    index_.clear();
    for (size_t i = 0; i < texts_.size(); ++i) index_.emplace(texts_[i], static_cast<uint32_t>(i));
}

std::string_view EditList::keep(std::string_view text) {
    // Blocks never grow past their reserved size, so views into them stay valid.
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < text.size()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(text.size(), kBlockSize));
    }
    std::string& block = blocks_.back();
    size_t at = block.size();
    block.append(text);
    return std::string_view(block).substr(at, text.size());
}

EditList::TextId EditList::add(std::string_view text) {
    if (texts_.size() >= kNoText) throw std::length_error("edits");
    texts_.push_back(keep(text));
    return static_cast<TextId>(texts_.size() - 1);
}

EditList::TextId EditList::intern(std::string_view text) {
    uint32_t& recent = recent_[quickSlot<12>(text)];
    if (recent != kNoText && texts_[recent] == text) return recent;
    auto found = index_.find(text);
    if (found != index_.end()) return recent = found->second;
    TextId number = add(text);
    index_.emplace(texts_.back(), number);
    return recent = number;
}

EditList::TextId EditList::store(std::string_view text) { return add(text); }

bool EditList::insert(uint64_t position, uint64_t removed, TextId text, int32_t sequence) {
    if (text >= texts_.size()) throw std::out_of_range("edit text");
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
    records_.insert(at, Record{position, removed, text, sequence});
    return true;
}

EditList::Item EditList::at(size_t index) const {
    const Record& r = records_[index];
    return Item{r.position, r.removed, texts_[r.text], r.sequence};
}
