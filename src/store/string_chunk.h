#pragma once
// A block of memory made as the data of a QString, so that strings can point
// into it and the last holder to let go of it frees it as Qt frees any
// string's data. This pair of files is the only place that uses Qt's
// internal string data (QArrayData, QTypedArrayData, QStringPrivate and their
// counts); it pays for itself in start-up: BM_LoadDataFile of
// bench/bench_store.cpp, where one allocation per text and per entry cost
// most of the time.
#include <QString>
#include <QtGlobal>

// Written against the layout of Qt 6's string data; check it again before
// building with another major version.
static_assert(QT_VERSION >= QT_VERSION_CHECK(6, 2, 0) && QT_VERSION < QT_VERSION_CHECK(7, 0, 0),
              "StringChunk uses Qt 6's internal string data");

// One hold on a chunk; copying takes another, the last one frees it.
class StringChunk {
public:
    StringChunk() = default;
    // A new chunk with room for units UTF-16 units starting at *data,
    // held once by the result.
    static StringChunk allocate(qsizetype units, char16_t** data);

    StringChunk(const StringChunk& other) noexcept : d_(other.d_) { hold(); }
    StringChunk(StringChunk&& other) noexcept : d_(other.d_) { other.d_ = nullptr; }
    StringChunk& operator=(const StringChunk& other) noexcept;
    StringChunk& operator=(StringChunk&& other) noexcept;
    ~StringChunk() { release(); }

    explicit operator bool() const { return d_ != nullptr; }
    // A string of the length units at `units`, inside this chunk, that holds
    // the chunk as long as any copy of it lives.
    QString text(const char16_t* units, qsizetype length) const;

private:
    void hold() const noexcept;
    void release() noexcept;

    QArrayData* d_ = nullptr;
};
