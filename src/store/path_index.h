#pragma once
// FilePaths without regard to letter case, to the numbers of the entries
// that hold them. Holds only a hash and a number per entry (16 bytes, in
// one open-addressed table): the paths stay in the entries and are read
// from there when a hash matches.
#include "platform/platform.h"

#include <QStringView>

#include <vector>

class PathIndex {
public:
    static constexpr quint64 kNone = ~quint64(0);

    void clear();
    void reserve(size_t count);
    void add(QStringView filePath, quint64 seq);
    // Forgets the number seq, which was added with this path.
    void remove(QStringView filePath, quint64 seq);

    // The lowest number whose entry's path equals filePath, or kNone;
    // pathOf(seq) is the path of the entry numbered seq.
    template <typename PathOf>
    quint64 find(QStringView filePath, PathOf pathOf) const
    {
        if (used_ == 0)
            return kNone;
        const quint64 hash = platform::foldedHash(filePath);
        quint64 lowest = kNone;
        // Paths equal but for letter case share a hash, so the run of taken
        // slots from the hash's own slot holds all of them.
        for (size_t i = hash & mask(); slots_[i].seq != kNone; i = (i + 1) & mask()) {
            const Slot& slot = slots_[i];
            if (slot.hash == hash && slot.seq < lowest && platform::filePathEquals(filePath, pathOf(slot.seq)))
                lowest = slot.seq;
        }
        return lowest;
    }

private:
    struct Slot {
        quint64 hash;
        quint64 seq;  // kNone: free
    };
    size_t mask() const { return slots_.size() - 1; }
    void place(const Slot& slot);
    void resize(size_t length);

    std::vector<Slot> slots_;  // a power of two long, at most half taken
    size_t used_ = 0;
};
