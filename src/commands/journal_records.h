#pragma once
// The records of the change journal (change_journal.h) as bytes: each its
// payload's length and CRC-32 (four bytes each, little-endian), then the
// payload, a QDataStream of fixed version. Decoding never reads past the
// payload's end and never makes room for more than the bytes it has.
#include "commands/history_step.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

class TSM;

namespace journal {

// The ids of a store's entries by position, as runs of consecutive ids:
// one run after a load, a few after changes.
struct IdRun {
    EntryId first = 0;
    quint32 count = 0;
    friend bool operator==(const IdRun&, const IdRun&) = default;
};
using IdLayout = std::vector<IdRun>;
IdLayout layoutOf(const TSM& store);
qint64 entriesIn(const IdLayout& layout);

// What tells the store a whole write went with from any other: its entry
// count and a CRC-32 of every field.
quint64 storeStamp(const TSM& store);

struct Record {
    enum class Kind : quint8 {
        Snapshot = 1,  // starts a whole write: present, stamp, layout, steps
        Base,          // the first record a run appends: its ids by position
        Step,          // a change done (redo steps after the present dropped)
        Undo,          // the step before the present taken back
        Redo,          // the step after the present done again
    };
    Kind kind = Kind::Step;
    quint32 present = 0;  // Snapshot: steps before it are done
    quint32 steps = 0;    // Snapshot: how many Step records follow it
    quint64 stamp = 0;    // Snapshot
    IdLayout layout;      // Snapshot, Base
    HistoryStep step;     // Step
};

// The record framed: length, CRC-32, payload.
QByteArray encodeRecord(const Record& record);
// The payload of a record, decoded; nothing when it does not decode whole.
std::optional<Record> decodePayload(QByteArrayView payload);

quint32 crc32(QByteArrayView bytes, quint32 crc = 0);

// The frame's size before its payload, and the largest payload a reader
// takes: a length beyond it is no length a writer wrote.
constexpr qsizetype kFrameBytes = 8;
constexpr qint64 kMaxPayloadBytes = qint64(1) << 30;

}  // namespace journal
