#pragma once
// FilePaths without regard to letter case, to the ids of the entries that
// hold them. Holds only a hash and an id per entry (16 bytes, in one
// open-addressed table): the paths stay in the entries and are read from
// there when a hash matches.
#include "platform/platform.h"

#include <QStringView>

#include <vector>

class PathIndex {
public:
    static constexpr quint64 kNone = ~quint64(0);

    void clear();
    void reserve(size_t count);
    void add(QStringView filePath, quint64 id);
    // Forgets the id, which was added with this path.
    void remove(QStringView filePath, quint64 id);
    // False while no two paths added since the last clear() shared a hash,
    // which paths equal but for letter case do.
    bool mayHoldTwins() const { return sharedHashes_ != 0; }

    // The first position in store order of an entry whose path equals
    // filePath, or -1; positionOf(id) is where the entry with that id
    // stands, pathAt(position) its path.
    template <typename PositionOf, typename PathAt>
    int find(QStringView filePath, PositionOf positionOf, PathAt pathAt) const
    {
        if (used_ == 0)
            return -1;
        const quint64 hash = platform::foldedHash(filePath);
        int first = -1;
        // Paths equal but for letter case share a hash, so the run of taken
        // slots from the hash's own slot holds all of them.
        for (size_t i = hash & mask(); slots_[i].seq != kNone; i = (i + 1) & mask()) {
            const Slot& slot = slots_[i];
            if (slot.hash != hash)
                continue;
            const int k = positionOf(slot.seq);
            if (k >= 0 && (first < 0 || k < first) && platform::filePathEquals(filePath, pathAt(k)))
                first = k;
        }
        return first;
    }

private:
    struct Slot {
        quint64 hash;
        quint64 seq;  // the entry's id; kNone: free
    };
    size_t mask() const { return slots_.size() - 1; }
    // Whether the slot's run already held its hash.
    bool place(const Slot& slot);
    void resize(size_t length);

    std::vector<Slot> slots_;  // a power of two long, at most half taken
    size_t used_ = 0;
    size_t sharedHashes_ = 0;
};
