// Lookups and ordered appends of the object table.
#include "pdf/object_table.h"

#include <algorithm>
#include <stdexcept>

namespace tint {

namespace {

// Entries with equal keys are ordered by object number, so the sorted order does not depend on the
// order of appending.
bool keyBefore(const ObjectsByOffset::value_type& a, const ObjectsByOffset::value_type& b) {
    return a.first != b.first ? a.first < b.first : a.second.number < b.second.number;
}

}  // namespace

ObjectsByOffset::iterator ObjectsByOffset::find(uint64_t key) {
    auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const value_type& entry, uint64_t k) { return entry.first < k; });
    // The search needs entries in key order. Where several share a key, it gives the first of
    // them.
    return at != entries_.end() && at->first == key ? at : entries_.end();
}

ObjectsByOffset::const_iterator ObjectsByOffset::find(uint64_t key) const {
    return const_cast<ObjectsByOffset*>(this)->find(key);
}

ObjectsByOffset::const_iterator ObjectsByOffset::upper_bound(uint64_t key) const {
    // With keys 10, 20 and 30, a search for 20 gives the entry at 30, and a search for 30 gives
    // the end.
    return std::upper_bound(entries_.begin(), entries_.end(), key,
                            [](uint64_t k, const value_type& entry) { return k < entry.first; });
}

std::pair<ObjectsByOffset::iterator, bool> ObjectsByOffset::try_emplace(uint64_t key,
                                                                        ObjectEntry entry) {
    // Adding at the back of a deque leaves the existing entries where they are, so pointers to
    // them stay valid, though iterators do not.
    if (entries_.empty() || entries_.back().first < key) {
        entries_.emplace_back(key, std::move(entry));
        return {std::prev(entries_.end()), true};
    }
    auto found = find(key);
    // With keys 10 and 30, key 40 is appended, 30 returns the present entry and drops the new one,
    // and 20 throws.
    if (found == entries_.end()) throw std::logic_error("object table keys out of order");
    return {found, false};
}

// Sorting moves entries to other positions, and ObjectsByNumber refers to them by position, so
// this has to run before positions are recorded there.
void ObjectsByOffset::sortByKey() {
    // Tables nearly always list objects in file order.
    if (!std::is_sorted(entries_.begin(), entries_.end(), keyBefore))
        std::sort(entries_.begin(), entries_.end(), keyBefore);
}

size_t ObjectsByNumber::lowerBound(int32_t number) const {
    return static_cast<size_t>(std::lower_bound(numbers_.begin(), numbers_.end(), number,
                                                [](const std::pair<int32_t, uint32_t>& p,
                                                   int32_t n) { return p.first < n; }) -
                               numbers_.begin());
}

ObjectsByNumber::const_iterator ObjectsByNumber::find(int32_t number) const {
    size_t at = lowerBound(number);
    return at < numbers_.size() && numbers_[at].first == number ? const_iterator(this, at) : end();
}

ObjectEntry* ObjectsByNumber::at(int32_t number) const {
    auto found = find(number);
    if (found == end()) throw std::out_of_range("object number");
    return found->second;
}

bool ObjectsByNumber::add(int32_t number, size_t entryPosition) {
    auto pair = std::make_pair(number, static_cast<uint32_t>(entryPosition));
    if (numbers_.empty() || numbers_.back().first < number) {
        numbers_.push_back(pair);
        return true;
    }
    size_t at = lowerBound(number);
    // The last number is not below `number` here, so `at` is within the array and needs no bounds
    // check.
    if (numbers_[at].first == number) return false;
    // Later pairs shift by one, so an iterator at or past this place then names a different pair.
    numbers_.insert(numbers_.begin() + static_cast<std::ptrdiff_t>(at), pair);
    return true;
}

bool ObjectsByNumber::sortByNumber(int32_t& listedTwice) {
    listedTwice = 0;
    // Pairs compare by number and then by position, which puts identical pairs side by side for
    // std::unique.
    if (!std::is_sorted(numbers_.begin(), numbers_.end()))
        std::sort(numbers_.begin(), numbers_.end());
    auto last = std::unique(numbers_.begin(), numbers_.end());
    numbers_.erase(last, numbers_.end());
    // Neighbours that still share a number name different entries: (5,0), (5,0) shrinks to one
    // pair and passes, while (5,0), (5,2) fails with 5 in `listedTwice`.
    for (size_t i = 1; i < numbers_.size(); ++i) {
        if (numbers_[i].first == numbers_[i - 1].first) {
            listedTwice = numbers_[i].first;
            return false;
        }
    }
    return true;
}

}  // namespace tint
