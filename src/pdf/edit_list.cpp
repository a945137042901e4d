// Compact, ordered storage of an object's edits.
#include "pdf/edit_list.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tint {

namespace {

// Caps the doubling of text blocks, not the length of a text: a longer one gets a block of its
// exact size.
constexpr size_t kTextBlockLimit = 1 << 16;

}  // namespace

// The early blocks hold 1, 2, 4 and so on records, then the size stays fixed. Growing adds a block
// and leaves the earlier records where they are.
void EditList::Records::push_back(const Record& record) {
    auto [block, offset] = locate(size_);
    if (block == blocks_.size()) {
        size_t bytes = block < kGrowingBlocks ? sizeof(Record) << block : kFullBlockBytes;
        blocks_.push_back(allocateLarge(bytes));
    }
    records(block)[offset] = record;
    ++size_;
}

// The push only makes room for one more; the tail then moves up from the back, so nothing is
// overwritten before it is copied. The record must not be a reference into this list, as the shift
// would change it.
void EditList::Records::insert(size_t index, const Record& record) {
    push_back(record);
    for (size_t i = size_ - 1; i > index; --i) (*this)[i] = (*this)[i - 1];
    (*this)[index] = record;
}

EditList::EditList(const EditList& other) {
    *this = other;
}

EditList::~EditList() = default;

EditList& EditList::operator=(const EditList& other) {
    // Needed because the reset below would destroy the source of a self-assignment.
    if (this == &other) return *this;
    store_.reset();
    if (!other.store_) return *this;
    // Views must point into this list's own blocks, so the texts are copied one by one.
    Store& mine = writable();
    for (std::string_view text : other.store_->texts) {
        mine.texts.push_back(keep(text));
        // emplace ignores a text already present, so of equal texts the lowest number is the one
        // intern() finds.
        index().emplace(mine.texts.back(), static_cast<uint32_t>(mine.texts.size() - 1));
    }
    // Records can be copied unchanged: the texts were added in the same order, so their numbers
    // still match.
    for (size_t i = 0; i < other.size(); ++i) mine.records.push_back(other.store_->records[i]);
    return *this;
}

EditList::Store& EditList::writable() {
    if (!store_) store_ = std::make_unique<Store>();
    return *store_;
}

std::string_view EditList::text(TextId id) const {
    if (!store_ || id >= store_->texts.size()) throw std::out_of_range("edit text");
    return store_->texts[id];
}

std::string_view EditList::keep(std::string_view text) {
    if (text.empty()) return {};
    Store& store = writable();
    // Blocks double from the first text's size, so one short text costs one
    // short block, and never move, so views into them stay valid.
    if (store.blocks.empty() || store.blockSize - store.blockUsed < text.size()) {
        // After a full block of 10 bytes, a 3-byte text gets a block of 20. A text of 100000 bytes
        // gets exactly that, and a short one that no longer fits then starts a block of 65536.
        store.blockSize = std::max(text.size(), std::min(kTextBlockLimit, store.blockSize * 2));
        store.blocks.emplace_back(new char[store.blockSize]);
        store.blockUsed = 0;
    }
    char* at = store.blocks.back().get() + store.blockUsed;
    std::memcpy(at, text.data(), text.size());
    store.blockUsed += text.size();
    return std::string_view(at, text.size());
}

EditList::TextId EditList::add(std::string_view text) {
    Store& store = writable();
    // Numbers must stay below kRepeat, since that bit in a record's text field marks a repeat.
    if (store.texts.size() >= kRepeat) throw std::length_error("edits");
    std::string_view kept = keep(text);
    store.texts.push_back(kept);
    return static_cast<TextId>(store.texts.size() - 1);
}

std::unordered_map<std::string_view, uint32_t>& EditList::index() {
    Store& store = writable();
    if (!store.index)
        store.index = std::make_unique<std::unordered_map<std::string_view, uint32_t>>();
    return *store.index;
}

EditList::TextId EditList::intern(std::string_view text) {
    auto& known = index();
    auto found = known.find(text);
    if (found != known.end()) return found->second;
    TextId number = add(text);
    // The key has to be the kept copy: the caller's bytes may be gone by the next lookup.
    known.emplace(store_->texts.back(), number);
    return number;
}

// Gives a new number even to a known text and leaves the index alone, which saves the lookup for
// texts unlikely to recur.
EditList::TextId EditList::store(std::string_view text) {
    return add(text);
}

bool EditList::insert(uint64_t position, uint64_t removed, TextId text, int32_t sequence) {
    if (!store_ || text >= store_->texts.size()) throw std::out_of_range("edit text");
    return insertRecord(Record{position, removed, text, sequence});
}

bool EditList::insertRepeat(uint64_t position, TextId before, uint64_t copied, TextId after,
                            int32_t sequence) {
    if (!store_ || before >= store_->texts.size() || after >= store_->texts.size())
        throw std::out_of_range("edit text");
    if (copied > kMaxCopied) throw std::length_error("repeat");
    // Packs two values into the removed field: 5 copied with after number 3 is stored as
    // 0x500000003. at() takes them apart again and reports 0 removed.
    return insertRecord(Record{position, (copied << 32) | after, before | kRepeat, sequence});
}

// Keeps records sorted by position, then sequence, with no two equal in both; a second such edit
// is refused with false and changes nothing.
bool EditList::insertRecord(const Record& record) {
    Records& records = store_->records;
    auto before = [&](size_t index) {
        const Record& r = records[index];
        return r.position != record.position ? r.position < record.position
                                             : r.sequence < record.sequence;
    };
    // Edits mostly arrive in order: appending is the common case.
    size_t at = records.size();
    if (at > 0 && !before(at - 1)) {
        // The last record is known not to precede the new one, so the search always ends on an
        // existing record. For positions 10, 20, 30 and a new 15, high drops to 1, low rises to 1,
        // and the record goes in at index 1.
        size_t low = 0, high = at - 1;  // the first record not before the new one
        while (low < high) {
            size_t middle = low + (high - low) / 2;
            if (before(middle))
                low = middle + 1;
            else
                high = middle;
        }
        at = low;
        if (records[at].position == record.position && records[at].sequence == record.sequence)
            return false;
    }
    if (at == records.size())
        records.push_back(record);
    else
        records.insert(at, record);
    return true;
}

// The index must be below size(), as nothing is checked here. The views in the item point into
// this list's blocks and last no longer than those.
EditList::Item EditList::at(size_t index) const {
    const Record& r = store_->records[index];
    if ((r.text & kRepeat) == 0)
        return Item{r.position, r.removed, store_->texts[r.text], r.sequence, 0, {}};
    return Item{r.position,
                0,
                store_->texts[r.text & ~kRepeat],
                r.sequence,
                r.removed >> 32,
                store_->texts[r.removed & UINT32_MAX]};
}

}  // namespace tint
