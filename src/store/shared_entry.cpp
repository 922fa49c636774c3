#include "store/shared_entry.h"

#include <new>

SharedEntry::Block* SharedEntry::Block::make(unsigned present)
{
    if (present == 0)
        return nullptr;
    static_assert(sizeof(Block) % alignof(QString) == 0, "texts follow the header unpadded");
    const int size = kBitCounts[present];
    void* memory = ::operator new(sizeof(Block) + size_t(size) * sizeof(QString));
    Block* block = new (memory) Block{{1}, quint16(present), quint16(size)};
    for (int i = 0; i < size; ++i)
        new (block->texts() + i) QString();
    return block;
}

SharedEntry::Block* SharedEntry::Block::make(const Entry& fields)
{
    unsigned present = 0;
    for (int f = 0; f < field::Count; ++f)
        if (!fields[size_t(f)].isEmpty())
            present |= 1u << f;
    Block* block = make(present);
    for (int f = 0, slot = 0; f < field::Count; ++f)
        if (present & (1u << f))
            block->texts()[slot++] = fields[size_t(f)];
    return block;
}

SharedEntry SharedEntry::withRoomFor(unsigned present)
{
    SharedEntry entry;
    entry.d_ = Block::make(present & ((1u << field::Count) - 1));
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
    block->~Block();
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
