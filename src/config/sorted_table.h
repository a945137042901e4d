// A map held as one vector sorted by key: lookups by binary search, a few
// bytes an entry where a tree map costs a node each (a configuration may have
// tens of thousands of inks and colours).
#pragma once

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tint {

template <typename Key, typename Value>
class SortedTable {
  public:
    using value_type = std::pair<Key, Value>;  // keys must not be changed
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_ = {}; }

    template <typename K>
    iterator find(const K& key) {
        auto at = lowerBound(key);
        return at != entries_.end() && !(key < at->first) ? at : entries_.end();
    }
    template <typename K>
    const_iterator find(const K& key) const {
        return const_cast<SortedTable*>(this)->find(key);
    }
    template <typename K>
    size_t count(const K& key) const {
        return find(key) == end() ? 0 : 1;
    }
    const Value& at(const Key& key) const {
        auto found = find(key);
        if (found == end()) throw std::out_of_range("SortedTable::at");
        return found->second;
    }

    // Adds the entry unless the key is there. Adding in key order appends;
    // any other order moves the entries after it, so bulk loads use assign.
    std::pair<iterator, bool> emplace(Key key, Value value) {
        auto at = lowerBound(key);
        if (at != entries_.end() && !(key < at->first)) return {at, false};
        return {entries_.emplace(at, std::move(key), std::move(value)), true};
    }
    Value& operator[](const Key& key) { return emplace(key, Value()).first->second; }

    // Takes entries in any order; of repeated keys the first one stays.
    void assign(std::vector<value_type> entries) {
        std::stable_sort(
            entries.begin(), entries.end(),
            [](const value_type& a, const value_type& b) { return a.first < b.first; });
        entries.erase(std::unique(entries.begin(), entries.end(),
                                  [](const value_type& a, const value_type& b) {
                                      return !(a.first < b.first) && !(b.first < a.first);
                                  }),
                      entries.end());
        entries.shrink_to_fit();  // tables last the whole run
        entries_ = std::move(entries);
    }

  private:
    template <typename K>
    iterator lowerBound(const K& key) {
        return std::lower_bound(
            entries_.begin(), entries_.end(), key,
            [](const value_type& entry, const K& k) { return entry.first < k; });
    }

    std::vector<value_type> entries_;
};

}  // namespace tint
