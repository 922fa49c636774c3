/*
 * Keeps an entry's non-empty texts in one counted block: a header, then QStrings packed in field
 * order, each found by counting the present bits below its field. Loaders get blocks and short
 * texts through EntryChunks, which cuts them from the current chunk and opens another when room
 * runs out; set() and the plain constructor take blocks from the heap. Both kinds end in
 * Block::destroy, which tells them apart by whether the block holds a chunk.
 */
#include "store/shared_entry.h"

#include "platform/platform.h"

#include <algorithm>
#include <new>
#include <utility>

// memory must have room for the header and one QString per bit of present. Each text is
// constructed empty, so that later assignments and destroy() meet real strings; the count starts
// at one, for the caller.
SharedEntry::Block* SharedEntry::Block::make(unsigned present, void* memory, StringChunk chunk)
{
    static_assert(sizeof(Block) % alignof(QString) == 0, "texts follow the header unpadded");
    static_assert(sizeof(Block) == 16, "a block's header is as small as its count, mask and chunk");
    const int size = kBitCounts[present];
    Block* block = new (memory) Block{{1}, quint16(present), quint16(size), std::move(chunk)};
    for (int i = 0; i < size; ++i)
        new (block->texts() + i) QString();
    return block;
}

SharedEntry::Block* SharedEntry::Block::make(unsigned present)
{
    if (present == 0)
        return nullptr;
    return make(present, ::operator new(sizeof(Block) + kBitCounts[present] * sizeof(QString)), StringChunk());
}

unsigned SharedEntry::Block::presentOf(const Entry& fields)
{
    unsigned present = 0;
    for (int f = 0; f < field::Count; ++f)
        if (!fields[size_t(f)].isEmpty())
            present |= 1u << f;
    return present;
}

SharedEntry::Block* SharedEntry::Block::make(const Entry& fields)
{
    const unsigned present = presentOf(fields);
    Block* block = make(present);
    // slot moves on only for present fields: with fields 0 and 2 present, their texts land at 0
    // and 1.
    for (int f = 0, slot = 0; f < field::Count; ++f)
        if (present & (1u << f))
            block->texts()[slot++] = fields[size_t(f)];
    return block;
}

SharedEntry SharedEntry::withRoomFor(unsigned present, EntryChunks& chunks)
{
    SharedEntry entry;
    // Bits beyond the last field would index past the end of kBitCounts.
    present &= (1u << field::Count) - 1;
    if (present == 0)
        return entry;
    auto [memory, chunk] = chunks.place(sizeof(Block) + kBitCounts[present] * sizeof(QString), alignof(Block));
    entry.d_ = Block::make(present, memory, std::move(chunk));
    return entry;
}

SharedEntry SharedEntry::placedIn(const Entry& fields, EntryChunks& chunks)
{
    const unsigned present = Block::presentOf(fields);
    SharedEntry entry = withRoomFor(present, chunks);
    for (int f = 0; f < field::Count; ++f) {
        // An absent field has no slot: fill() would write over another field's text or past the
        // end.
        if (!(present & (1u << f)))
            continue;
        const QString& text = fields[size_t(f)];
        if (text.size() > EntryChunks::kLongText) {
            entry.fill(f, text);  // would take an allocation of its own anyway
            continue;
        }
        entry.fill(f, chunks.text(text.size(), [&text](char16_t* out) {
            std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), out);
            return text.size();
        }));
    }
    return entry;
}

SharedEntry::SharedEntry(const Entry& fields) : d_(Block::make(fields)) {}

SharedEntry& SharedEntry::operator=(const SharedEntry& other) noexcept
{
    other.retain();
    release();
    d_ = other.d_;
    return *this;
}

SharedEntry& SharedEntry::operator=(SharedEntry&& other) noexcept
{
    if (this != &other) {
        release();
        d_ = other.d_;
        other.d_ = nullptr;
    }
    return *this;
}

void SharedEntry::Block::destroy(Block* block) noexcept
{
    for (int i = 0; i < block->size; ++i)
        block->texts()[i].~QString();
    // Let go of the chunk last: the block may lie in it.
    const StringChunk chunk = std::move(block->chunk);
    // The chunk was moved out of the block, so its memory stays at least until the local hold ends
    // at the return.
    block->~Block();
    if (!chunk)
        ::operator delete(block);
}

Entry SharedEntry::fields() const
{
    Entry fields;
    for (int f = 0; f < field::Count; ++f)
        fields[size_t(f)] = (*this)[f];
    return fields;
}

void SharedEntry::set(int f, const QString& text)
{
    const unsigned bit = 1u << f;
    const unsigned present = d_ ? d_->present : 0;
    // With fields 0 and 2 present (101), setting field 1 gives 111 and emptying field 2 gives 001.
    const unsigned changed = text.isEmpty() ? present & ~bit : present | bit;
    if (changed == present && !(present & bit))
        return;  // an empty field stays empty
    // Sole holder and the field stays present: change it in place.
    if (changed == present && d_->ref.load(std::memory_order_acquire) == 1) {
        d_->texts()[kBitCounts[present & (bit - 1)]] = text;
        return;
    }
    // Otherwise a block of its own, the other texts shared with the old one.
    Block* block = Block::make(changed);
    // Old and new places are counted in their own masks, since adding or dropping a field shifts
    // those after it. Without an old block only f is present, so d_ is not read.
    for (int g = 0; g < field::Count; ++g) {
        const unsigned other = 1u << g;
        if (!(changed & other))
            continue;
        block->texts()[kBitCounts[changed & (other - 1)]] =
            g == f ? text : d_->texts()[kBitCounts[present & (other - 1)]];
    }
    release();
    d_ = block;
}

namespace {

char* alignedUp(char* at, size_t alignment)
{
    // alignment must be a power of two: 0x1003 at 8 becomes 0x100A, then 0x1008.
    return reinterpret_cast<char*>((reinterpret_cast<quintptr>(at) + alignment - 1) & ~quintptr(alignment - 1));
}

}  // namespace

void* EntryChunks::take(size_t bytes, size_t alignment)
{
    char* at = alignedUp(next_, alignment);
    // Rounding up can pass end_, where the difference would turn into a huge size_t.
    if (!chunk_ || at > end_ || size_t(end_ - at) < bytes) {
        // The extra alignment covers what rounding up may skip in the new chunk.
        openChunk(bytes + alignment);
        at = alignedUp(next_, alignment);
    }
    next_ = at + bytes;
    return at;
}

EntryChunks& EntryChunks::operator=(EntryChunks&& other) noexcept
{
    chunk_ = std::move(other.chunk_);
    next_ = std::exchange(other.next_, nullptr);
    end_ = std::exchange(other.end_, nullptr);
    nextChunkBytes_ = other.nextChunkBytes_;
    return *this;
}

void EntryChunks::openChunk(size_t atLeast)
{
    // Chunks grow from small to large, so that a small store takes little.
    // A large one is used from its first large-page boundary on and can be
    // given in large pages; the part before that is never touched.
    const size_t use = std::max(nextChunkBytes_, atLeast);
    nextChunkBytes_ = std::min(nextChunkBytes_ * 2, kLargestChunkBytes);
    // Rounding up to the boundary loses less than one large page, so at least use bytes remain.
    const size_t slack = use >= platform::kLargePageBytes ? platform::kLargePageBytes : 0;
    const qsizetype units = qsizetype((use + slack) / sizeof(char16_t));
    char16_t* data = nullptr;
    // Drops this object's hold on the previous chunk, which lives on while a block or text holds
    // it.
    chunk_ = StringChunk::allocate(units, &data);
    char* begin = reinterpret_cast<char*>(data);
    end_ = begin + units * qsizetype(sizeof(char16_t));
    next_ = slack ? alignedUp(begin, slack) : begin;
    if (slack)
        platform::preferLargePages(next_, size_t(end_ - next_));
}
