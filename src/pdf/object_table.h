// The object table: the entries in key order (the input's objects in file
// order, then the objects the run creates) and the index by object number.
// Both are flat arrays that the loader fills once and the run only appends
// to, so a file of a million small objects costs about fifty bytes an object.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

#include "pdf/edit_list.h"

namespace tint {

struct ObjectEntry {
    int32_t number = 0;
    int32_t generation = 0;  // as the input's table lists it; 0 for new objects
    int64_t offset = 0;
    int64_t length = 0;
    EditList edits;  // replacements inside the object, applied by the writer
};

class ObjectsByOffset {
  public:
    using value_type = std::pair<uint64_t, ObjectEntry>;  // keys must not be changed
    using iterator = std::deque<value_type>::iterator;
    using const_iterator = std::deque<value_type>::const_iterator;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    value_type& operator[](size_t index) { return entries_[index]; }
    const value_type& operator[](size_t index) const { return entries_[index]; }

    iterator find(uint64_t key);
    const_iterator find(uint64_t key) const;
    size_t count(uint64_t key) const { return find(key) == end() ? 0 : 1; }
    // The first entry whose key is above the given one.
    const_iterator upper_bound(uint64_t key) const;

    // Finds the entry under the key, or adds it after the last one. A key below
    // the last one that is not present is a logic error: the loader sorts its
    // entries, and new objects are keyed after every other.
    std::pair<iterator, bool> try_emplace(uint64_t key, ObjectEntry entry);

    // For the loader: entries in any order, then sorted once.
    void append(uint64_t key, ObjectEntry entry) { entries_.emplace_back(key, std::move(entry)); }
    void sortByKey();

  private:
    std::deque<value_type> entries_;
};

// Object number to entry, as (number, position in ObjectsByOffset) pairs in
// number order. Iterators hand out (number, entry pointer) pairs by value.
class ObjectsByNumber {
  public:
    using value_type = std::pair<int32_t, ObjectEntry*>;

    explicit ObjectsByNumber(ObjectsByOffset& entries) : entries_(entries) {}
    ObjectsByNumber(const ObjectsByNumber&) = delete;
    ObjectsByNumber& operator=(const ObjectsByNumber&) = delete;

    class const_iterator {
      public:
        using difference_type = std::ptrdiff_t;
        using value_type = ObjectsByNumber::value_type;
        struct Arrow {
            value_type pair;
            const value_type* operator->() const { return &pair; }
        };
        const_iterator(const ObjectsByNumber* index, size_t at) : index_(index), at_(at) {}
        value_type operator*() const { return index_->pairAt(at_); }
        Arrow operator->() const { return Arrow{index_->pairAt(at_)}; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

      private:
        const ObjectsByNumber* index_;
        size_t at_;
    };
    using iterator = const_iterator;

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, numbers_.size()); }
    size_t size() const { return numbers_.size(); }
    bool empty() const { return numbers_.empty(); }
    const_iterator find(int32_t number) const;
    size_t count(int32_t number) const { return find(number) == end() ? 0 : 1; }
    // The entry of a number; std::out_of_range when it has none.
    ObjectEntry* at(int32_t number) const;
    // The highest number; only when not empty.
    int32_t lastNumber() const { return numbers_.back().first; }

    // Maps the number to the entry at that position of ObjectsByOffset unless
    // the number has a mapping; true when it was added.
    bool add(int32_t number, size_t entryPosition);

    // For the loader: pairs in any order, then sorted once. Repeated pairs
    // naming the same entry are merged; false, with the number in
    // `listedTwice`, when a number maps to two different entries.
    void append(int32_t number, size_t entryPosition) {
        numbers_.emplace_back(number, static_cast<uint32_t>(entryPosition));
    }
    bool sortByNumber(int32_t& listedTwice);

  private:
    value_type pairAt(size_t at) const {
        return {numbers_[at].first, &entries_[numbers_[at].second].second};
    }
    size_t lowerBound(int32_t number) const;

    ObjectsByOffset& entries_;
    std::deque<std::pair<int32_t, uint32_t>> numbers_;
};

}  // namespace tint
