/*
 * An open-addressed table with linear probing: an entry goes into the first free slot from its
 * hash's own slot on. Lookups stop at a free slot, so add() keeps half the table free and remove()
 * leaves no gap within a run.
 */
#include "store/path_index.h"

void PathIndex::clear()
{
    slots_.clear();
    slots_.shrink_to_fit();
    used_ = 0;
    sharedHashes_ = 0;
}

void PathIndex::reserve(size_t count)
{
    size_t length = 16;
    // 100 entries need 200 slots, which gives 256; mask() works only with powers of two.
    while (length < 2 * count)
        length *= 2;
    if (length > slots_.size())
        resize(length);
}

void PathIndex::add(QStringView filePath, quint64 id)
{
    // Grows before placing: the ninth entry makes 18 > 16 and doubles the table to 32.
    if (2 * (used_ + 1) > slots_.size())
        resize(std::max<size_t>(16, 2 * slots_.size()));
    if (place({platform::foldedHash(filePath), id}))
        ++sharedHashes_;
    ++used_;
}

void PathIndex::remove(QStringView filePath, quint64 id)
{
    if (used_ == 0)
        return;
    size_t hole = platform::foldedHash(filePath) & mask();
    while (slots_[hole].seq != id) {
        if (slots_[hole].seq == kNone)
            return;
        hole = (hole + 1) & mask();
    }
    // Close the gap: a later slot of the run moves into the hole unless its
    // own slot lies after the hole (cyclically), where a lookup starting
    // there would no longer pass the hole.
    for (size_t next = (hole + 1) & mask(); slots_[next].seq != kNone; next = (next + 1) & mask()) {
        const size_t home = slots_[next].hash & mask();
        // With hole 4 and next 5, an entry whose own slot is 3 moves (2 >= 1), one whose own slot
        // is 5 stays (0 < 1).
        if (((next - home) & mask()) >= ((next - hole) & mask())) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole].seq = kNone;
    --used_;
}

bool PathIndex::place(const Slot& slot)
{
    bool shared = false;
    size_t i = slot.hash & mask();
    for (; slots_[i].seq != kNone; i = (i + 1) & mask())
        shared = shared || slots_[i].hash == slot.hash;
    slots_[i] = slot;
    return shared;
}

void PathIndex::resize(size_t length)
{
    std::vector<Slot> old;
    old.reserve(length);
    // Asked for before assign() first writes to the memory.
    platform::preferLargePages(old.data(), length * sizeof(Slot));
    old.assign(length, Slot{0, kNone});
    old.swap(slots_);
    // The result of place() is ignored, as these hashes were counted when added.
    for (const Slot& slot : old)
        if (slot.seq != kNone)
            place(slot);
}
