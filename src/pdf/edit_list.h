// The edits of one object, ordered by position and then sequence. Most objects
// are never edited and cost one null pointer; a dense page gets an edit for
// nearly every colour run, mostly with the same few colour operators, so an
// interned text is stored once and an edit is a small record naming it. An
// edit that repeats the bytes before it names them instead of holding a copy.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/large_memory.h"
#include "pdf/stable_bytes.h"

namespace tint {

// One replacement inside an object, as callers describe it.
struct ObjectEdit {
    uint64_t position = 0;
    uint64_t removed = 0;
    std::string text;
    int32_t sequence = 0;
};

class EditList {
  public:
    // An edit as the list hands it out; `text` stays valid until the list changes.
    // A repeat inserts `text`, then the `copied` bytes of the object just
    // before `position`, then `after`.
    struct Item {
        uint64_t position = 0;
        uint64_t removed = 0;
        std::string_view text;
        int32_t sequence = 0;
        uint64_t copied = 0;
        std::string_view after;
        // For the output file: the list does not change while it is written.
        StableBytes stableText() const { return StableBytes(text); }
        StableBytes stableAfter() const { return StableBytes(after); }
    };

    EditList() = default;
    EditList(const EditList& other);
    EditList(EditList&& other) noexcept = default;
    EditList& operator=(const EditList& other);
    EditList& operator=(EditList&& other) noexcept = default;
    ~EditList();

    // Texts are stored once and named by number; a caller that adds the same
    // text to many edits interns it once and passes the number.
    using TextId = uint32_t;
    static constexpr TextId kNoText = UINT32_MAX;  // names no text
    TextId intern(std::string_view text);
    std::string_view text(TextId id) const;
    // Stores a text that is unlikely to recur without looking it up first.
    TextId store(std::string_view text);

    // Adds the edit unless one with the same position and sequence is there
    // (the first one stays); true when it was added.
    bool insert(uint64_t position, uint64_t removed, TextId text, int32_t sequence);
    bool insert(uint64_t position, uint64_t removed, std::string_view text, int32_t sequence) {
        return insert(position, removed, intern(text), sequence);
    }
    bool insert(const ObjectEdit& edit) {
        return insert(edit.position, edit.removed, edit.text, edit.sequence);
    }
    // Adds a repeat (see Item), which removes nothing; `copied` is at most kMaxCopied.
    static constexpr uint64_t kMaxCopied = UINT32_MAX;
    bool insertRepeat(uint64_t position, TextId before, uint64_t copied, TextId after,
                      int32_t sequence);

    size_t size() const { return store_ ? store_->records.size() : 0; }
    bool empty() const { return size() == 0; }

    class Iterator {
      public:
        using difference_type = std::ptrdiff_t;
        using value_type = Item;
        Iterator(const EditList* list, size_t index) : list_(list), index_(index) {}
        Item operator*() const { return list_->at(index_); }
        const Item* operator->() const {
            current_ = list_->at(index_);
            return &current_;
        }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }
        bool operator!=(const Iterator& other) const { return index_ != other.index_; }

      private:
        const EditList* list_;
        size_t index_;
        mutable Item current_;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }

  private:
    // A repeat's record has kRepeat set in `text` and holds its copied byte
    // count and its `after` text in `removed`, so it costs no more than an edit.
    static constexpr uint32_t kRepeat = uint32_t(1) << 31;
    struct Record {
        uint64_t position;
        uint64_t removed;
        uint32_t text;
        int32_t sequence;
    };

    // Records in blocks that double from one record up to 4096 and then stay
    // at 2 MiB (on a huge page where the kernel offers them): a short list
    // costs one small block, and a dense page's million records are never
    // copied to a larger block.
    class Records {
      public:
        size_t size() const { return size_; }
        Record& operator[](size_t index) {
            auto [block, offset] = locate(index);
            return records(block)[offset];
        }
        const Record& operator[](size_t index) const {
            auto [block, offset] = locate(index);
            return records(block)[offset];
        }
        void push_back(const Record& record);
        void insert(size_t index, const Record& record);

      private:
        static constexpr size_t kGrowingBlocks = 13;
        static constexpr size_t kGrown = (size_t(1) << kGrowingBlocks) - 1;  // their records
        static constexpr size_t kFullBlockBytes = size_t(2) << 20;
        static constexpr size_t kFullBlock = kFullBlockBytes / sizeof(Record);
        static std::pair<size_t, size_t> locate(size_t index) {
            if (index < kGrown) {
                size_t block = static_cast<size_t>(std::bit_width(index + 1)) - 1;
                return {block, index + 1 - (size_t(1) << block)};
            }
            size_t past = index - kGrown;
            return {kGrowingBlocks + past / kFullBlock, past % kFullBlock};
        }
        Record* records(size_t block) const {
            return reinterpret_cast<Record*>(blocks_[block].get());
        }
        std::vector<LargeMemory> blocks_;
        size_t size_ = 0;
    };

    // Everything an edited object needs; created with its first text.
    struct Store {
        Records records;
        std::vector<std::string_view> texts;  // views into blocks
        // Text storage in blocks that are never reallocated, growing to 64 KiB.
        std::vector<std::unique_ptr<char[]>> blocks;
        size_t blockUsed = 0;
        size_t blockSize = 0;
        // Made by the first intern: a new object's one stored text needs none.
        std::unique_ptr<std::unordered_map<std::string_view, uint32_t>> index;
    };

    Item at(size_t index) const;
    bool insertRecord(const Record& record);
    Store& writable();
    std::unordered_map<std::string_view, uint32_t>& index();
    TextId add(std::string_view text);
    std::string_view keep(std::string_view text);

    std::unique_ptr<Store> store_;
};

}  // namespace tint
