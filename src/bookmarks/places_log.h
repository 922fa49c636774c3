#pragma once
// The write-ahead log (places.sqlite-wal) of a copied places.sqlite, looked
// at before SQLite applies it: SQLite applies the frames up to the first one
// that does not check out and quietly drops the rest, so a log cut short or
// damaged would give an older state of the bookmarks without a word.
#include <QString>

struct LogCheck {
    // Empty when the log can be read whole, else why not.
    QString fault;
    // The frames up to the last whole transaction: what SQLite applies.
    qint64 committedFrames = 0;
};

// The log at path, read once from start to end. Frames of the log's current
// run (their salts match its header) must check out and end in a commit;
// a tail of an earlier run after them, which SQLite leaves when it starts
// the log over, is no fault.
LogCheck checkWriteAheadLog(const QString& path);
