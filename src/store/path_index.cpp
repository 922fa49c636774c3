#include "store/path_index.h"

void PathIndex::clear()
{
    slots_.clear();
    slots_.shrink_to_fit();
    used_ = 0;
}

void PathIndex::reserve(size_t count)
{
    size_t length = 16;
    while (length < 2 * count)
        length *= 2;
    if (length > slots_.size())
        resize(length);
}

void PathIndex::add(QStringView filePath, quint64 seq)
{
    if (2 * (used_ + 1) > slots_.size())
        resize(std::max<size_t>(16, 2 * slots_.size()));
    place({platform::foldedHash(filePath), seq});
    ++used_;
}

void PathIndex::remove(QStringView filePath, quint64 seq)
{
    if (used_ == 0)
        return;
    size_t hole = platform::foldedHash(filePath) & mask();
    while (slots_[hole].seq != seq) {
        if (slots_[hole].seq == kNone)
            return;
        hole = (hole + 1) & mask();
    }
    // Close the gap: a later slot of the run moves into the hole unless its
    // own slot lies after the hole (cyclically), where a lookup starting
    // there would no longer pass the hole.
    for (size_t next = (hole + 1) & mask(); slots_[next].seq != kNone; next = (next + 1) & mask()) {
        const size_t home = slots_[next].hash & mask();
        if (((next - home) & mask()) >= ((next - hole) & mask())) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole].seq = kNone;
    --used_;
}

void PathIndex::place(const Slot& slot)
{
    size_t i = slot.hash & mask();
    while (slots_[i].seq != kNone)
        i = (i + 1) & mask();
    slots_[i] = slot;
}

void PathIndex::resize(size_t length)
{
    std::vector<Slot> old;
    old.reserve(length);
    platform::preferLargePages(old.data(), length * sizeof(Slot));
    old.assign(length, Slot{0, kNone});
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.seq != kNone)
            place(slot);
}
