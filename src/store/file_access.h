#pragma once
// More of the text-file layer (store/text_file.h): writing with a step
// before the new bytes take the file's place, looking at a path, and the
// files in memory that the fuzzers put in place of the disk.
#include "platform/file_kind.h"
#include "store/text_file.h"

#include <QHash>

// writeFileBytes with beforeReplace run when the bytes are written and
// synced beside the file, just before they take its place; what it throws
// ends the write with nothing replaced.
void replaceFileBytes(const QString& path, QByteArrayView bytes, const std::function<void()>& beforeReplace);
// The bytes writeAnsiFile writes.
QByteArray encodeAnsiLines(qsizetype count, const LineAt& lineAt);

// Whether a file (or anything else) is at path.
bool fileIsThere(const QString& path);
// Up to maxBytes of a regular file, as platform::readFileHead reads them:
// never waiting on a FIFO or device; false for anything but a file.
bool readFileHead(const QString& path, qint64 maxBytes, QByteArray& bytes);

// A whole regular file within maxBytes, as platform::readWholeFile reads
// it: the one rule for files from outside that are read whole, each caller
// naming what it found in its own words.
platform::WholeFile readWholeFile(const QString& path, qint64 maxBytes, QByteArray& bytes);

// Files held in memory in place of the disk: while one is alive, every read
// and write of the text-file layer (withFileBytes, readFileBytes,
// writeFileBytes and the text functions over them, fileIsThere,
// readFileHead, readWholeFile) finds and keeps files in it, so the fuzzers run every
// reader and writer as on files without a system call. One at a time, for
// one thread; the program never makes one.
class MemoryFiles {
public:
    MemoryFiles();
    ~MemoryFiles();
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    void put(const QString& path, QByteArray bytes) { files_.insert(path, std::move(bytes)); }
    // The file's bytes, or null when there is none.
    const QByteArray* find(const QString& path) const;
    void clear() { files_.clear(); }

private:
    QHash<QString, QByteArray> files_;
};
