#pragma once
// One entry's ten fields, held once for the store and every list row that
// shows it.
#include "store/string_chunk.h"

#include <QString>

#include <array>
#include <atomic>
#include <utility>

namespace field {
enum Index : int {
    Title, FilePath, Url, Color, Updated, Weekday, Folder, Excluded, Special, Spare,
    Count
};
}

using Entry = std::array<QString, field::Count>;

// Copying costs a count, not ten texts. A change to a field gives the
// changed holder fields of its own first, so each holder still sees the
// fields as they were when it took them. Only non-empty fields take room
// (an entry has four or five empty ones); an empty field reads as QString().
class SharedEntry {
public:
    SharedEntry() = default;
    SharedEntry(const Entry& fields);
    SharedEntry(const SharedEntry& other) noexcept : d_(other.d_) { retain(); }
    SharedEntry(SharedEntry&& other) noexcept : d_(other.d_) { other.d_ = nullptr; }
    SharedEntry& operator=(const SharedEntry& other) noexcept;
    SharedEntry& operator=(SharedEntry&& other) noexcept;
    ~SharedEntry() { release(); }

    // For a loader: an entry with room for the fields in `present` (bit f
    // for field f), all still empty, made in the chunks; fill() sets each
    // of them once, before the entry is copied.
    static SharedEntry withRoomFor(unsigned present, class EntryChunks& chunks);
    void fill(int f, QString text) { d_->texts()[kBitCounts[d_->present & ((1u << f) - 1)]] = std::move(text); }
    // The same fields as SharedEntry(fields), with the block and the texts
    // copied into the chunks one after another.
    static SharedEntry placedIn(const Entry& fields, class EntryChunks& chunks);

    const QString& operator[](int f) const
    {
        if (!d_ || !(d_->present & (1u << f)))
            return kNone;
        return d_->texts()[kBitCounts[d_->present & ((1u << f) - 1)]];
    }
    Entry fields() const;
    // Whether both hold the very same fields, not merely equal ones.
    bool isSharedWith(const SharedEntry& other) const { return d_ == other.d_; }
    // Asks for the fields ahead of use; no effect on what they hold.
    void prefetch() const { __builtin_prefetch(d_, 1); }
    void set(int f, const QString& text);
    friend bool operator==(const SharedEntry& a, const SharedEntry& b) { return a.fields() == b.fields(); }

private:
    // A count, which fields are present, and their texts in field order;
    // the chunk the block lies in, if it was made in one.
    struct Block {
        std::atomic<int> ref;
        quint16 present;
        quint16 size;
        StringChunk chunk;
        QString* texts() { return reinterpret_cast<QString*>(this + 1); }
        static Block* make(unsigned present);
        static Block* make(unsigned present, void* memory, StringChunk chunk);
        static Block* make(const Entry& fields);
        static unsigned presentOf(const Entry& fields);
        static void destroy(Block* block) noexcept;
    };
    // Bits set in each ten-bit mask, the place of a field among the
    // present ones (std::popcount is a call on CPUs without the instruction).
    static constexpr auto kBitCounts = [] {
        std::array<quint8, 1u << field::Count> counts{};
        for (unsigned mask = 1; mask < counts.size(); ++mask)
            counts[mask] = quint8(counts[mask >> 1] + (mask & 1));
        return counts;
    }();
    static inline constinit const QString kNone;
    void retain() const noexcept
    {
        if (d_)
            d_->ref.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept
    {
        if (d_ && d_->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Block::destroy(d_);
        d_ = nullptr;
    }

    Block* d_ = nullptr;  // nullptr: every field empty
};

// Memory for the entries a loader or a store makes: their blocks and most
// of their texts are cut from chunks (64 KB at first, growing to 4 MB)
// instead of each taking an allocation of its own, which cost start-up
// most of its time. A chunk is the data of a string as far as Qt is
// concerned: it is freed when no block or text in it is left, so a text
// copied elsewhere keeps its whole chunk, as a copy of any string keeps
// its data. One per thread.
class EntryChunks {
public:
    // Texts longer than this take an allocation of their own.
    static constexpr qsizetype kLongText = 1024;

    EntryChunks() = default;
    EntryChunks(const EntryChunks&) = delete;
    EntryChunks& operator=(const EntryChunks&) = delete;
    // The chunk in use goes with the move.
    EntryChunks(EntryChunks&& other) noexcept { *this = std::move(other); }
    EntryChunks& operator=(EntryChunks&& other) noexcept;

    // A text written by write(char16_t* out), which writes at most maxUnits
    // units and returns how many it wrote.
    template <typename Write>
    QString text(qsizetype maxUnits, Write write)
    {
        if (maxUnits > kLongText) {
            QString out(maxUnits, Qt::Uninitialized);
            out.truncate(write(reinterpret_cast<char16_t*>(out.data())));
            return out;
        }
        auto* units = static_cast<char16_t*>(take(size_t(maxUnits + 1) * sizeof(char16_t), alignof(char16_t)));
        const qsizetype length = write(units);
        units[length] = u'\0';
        giveBack(units + length + 1);
        return chunk_.text(units, length);
    }
    // Room for bytes at the given alignment, with a hold on the chunk it
    // lies in.
    std::pair<void*, StringChunk> place(size_t bytes, size_t alignment)
    {
        void* at = take(bytes, alignment);
        return {at, chunk_};
    }

private:
    static constexpr size_t kLargestChunkBytes = 4 << 20;
    // Room for bytes at the given alignment in the current chunk, opening
    // a new one when it has too little.
    void* take(size_t bytes, size_t alignment);
    void openChunk(size_t atLeast);
    // Ends the last take() at end, giving the rest of its room back.
    void giveBack(void* end) { next_ = static_cast<char*>(end); }

    StringChunk chunk_;  // held once by this object while current
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t nextChunkBytes_ = 64 * 1024;
};
