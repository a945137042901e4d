// The edits of one object, ordered by position and then sequence. A dense
// page gets an edit for nearly every colour run, and most of their texts are
// the same few colour operators, so an interned text is stored once and an
// edit is a small fixed-size record naming its text by number.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    struct Item {
        uint64_t position = 0;
        uint64_t removed = 0;
        std::string_view text;
        int32_t sequence = 0;
    };

    EditList() = default;
    EditList(const EditList& other);
    EditList(EditList&& other) noexcept;
    EditList& operator=(const EditList& other);
    EditList& operator=(EditList&& other) noexcept;

    // Texts are stored once and named by number; a caller that adds the same
    // text to many edits interns it once and passes the number.
    using TextId = uint32_t;
    static constexpr TextId kNoText = UINT32_MAX;  // names no text
    TextId intern(std::string_view text);
    std::string_view text(TextId id) const { return texts_.at(id); }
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

    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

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
    Iterator end() const { return Iterator(this, records_.size()); }

private:
    struct Record {
        uint64_t position;
        uint64_t removed;
        uint32_t text;
        int32_t sequence;
    };

    Item at(size_t index) const;
    TextId add(std::string_view text);
    std::string_view keep(std::string_view text);
    void copyTexts(const EditList& other);
    void clearTexts();
    void reindex();

    // A deque grows without moving what it holds: a dense page's million
    // records are never copied to a larger block.
    std::deque<Record> records_;
    std::vector<std::string_view> texts_;  // views into blocks_
    // Text storage in large blocks that are never reallocated.
    static constexpr size_t kBlockSize = 1 << 16;
    std::deque<std::string> blocks_;
    std::unordered_map<std::string_view, uint32_t> index_;
    // Recently interned texts by quick slot, checked before the hash map.
    std::array<uint32_t, 4096> recent_ = filledRecent();
    static std::array<uint32_t, 4096> filledRecent() {
        std::array<uint32_t, 4096> recent;
        recent.fill(kNoText);
        return recent;
    }
};
