#include "bookmarks/places_log.h"

#include <QFile>

#include <array>

namespace {

constexpr qint64 kHeaderBytes = 32;
constexpr qint64 kFrameHeaderBytes = 24;
constexpr quint32 kMagicLittleEndian = 0x377f0682;  // checksums of little-endian words
constexpr quint32 kMagicBigEndian = 0x377f0683;
constexpr quint32 kLogVersion = 3007000;

const QString kCutShort = QStringLiteral("書込みログが途中で終わっています");
const QString kDamaged = QStringLiteral("書込みログが壊れています");

quint32 bigEndianAt(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

quint32 littleEndianAt(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return quint32(b[3]) << 24 | quint32(b[2]) << 16 | quint32(b[1]) << 8 | quint32(b[0]);
}

// SQLite's running checksum of the log: over pairs of 32-bit words, carried
// from the header through every frame in turn.
struct Checksum {
    bool bigEndian = false;
    std::array<quint32, 2> sum = {0, 0};

    void add(const char* bytes, qint64 size)
    {
        for (qint64 i = 0; i + 8 <= size; i += 8) {
            const quint32 first = bigEndian ? bigEndianAt(bytes + i) : littleEndianAt(bytes + i);
            const quint32 second = bigEndian ? bigEndianAt(bytes + i + 4) : littleEndianAt(bytes + i + 4);
            sum[0] += first + sum[1];
            sum[1] += second + sum[0];
        }
    }
    bool matches(const char* stored) const
    {
        return bigEndianAt(stored) == sum[0] && bigEndianAt(stored + 4) == sum[1];
    }
};

bool isPageSize(quint32 size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

}  // namespace

LogCheck checkWriteAheadLog(const QString& path)
{
    LogCheck check;
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly)) {
        check.fault = log.errorString();
        return check;
    }
    // An empty log is one SQLite has just started over: nothing to apply.
    if (log.size() == 0)
        return check;
    const QByteArray header = log.read(kHeaderBytes);
    if (header.size() < kHeaderBytes) {
        check.fault = kCutShort;
        return check;
    }
    const quint32 magic = bigEndianAt(header.constData());
    const quint32 pageSize = bigEndianAt(header.constData() + 8);
    if ((magic != kMagicLittleEndian && magic != kMagicBigEndian) ||
        bigEndianAt(header.constData() + 4) != kLogVersion || !isPageSize(pageSize)) {
        check.fault = kDamaged;
        return check;
    }
    Checksum checksum;
    checksum.bigEndian = magic == kMagicBigEndian;
    checksum.add(header.constData(), 24);
    if (!checksum.matches(header.constData() + 24)) {
        check.fault = kDamaged;
        return check;
    }
    const QByteArray salts = header.mid(16, 8);

    QByteArray frame(kFrameHeaderBytes + pageSize, Qt::Uninitialized);
    qint64 frames = 0;
    bool open = false;  // frames of a transaction whose commit has not come yet
    for (;;) {
        const qint64 got = log.read(frame.data(), frame.size());
        if (got < 0) {
            check.fault = log.errorString();
            return check;
        }
        // A frame of another run of the log, or none: the current run ended
        // before it. Part of a frame's header whose salts are there and
        // match is the current run cut short.
        const bool saltsThere = got >= kFrameHeaderBytes - 8;
        if (!saltsThere || QByteArrayView(frame.constData() + 8, 8) != salts) {
            if (got > 0 && !saltsThere && open)
                check.fault = kCutShort;
            break;
        }
        if (got < frame.size()) {
            check.fault = kCutShort;
            return check;
        }
        checksum.add(frame.constData(), 8);
        checksum.add(frame.constData() + kFrameHeaderBytes, pageSize);
        if (!checksum.matches(frame.constData() + 16) || bigEndianAt(frame.constData()) == 0) {
            check.fault = kDamaged;
            return check;
        }
        ++frames;
        // A frame that gives the database's size in pages ends a transaction.
        open = bigEndianAt(frame.constData() + 4) == 0;
        if (!open)
            check.committedFrames = frames;
    }
    if (check.fault.isEmpty() && open)
        check.fault = kCutShort;
    return check;
}
