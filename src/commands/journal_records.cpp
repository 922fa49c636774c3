/*
 * Turns journal records into framed bytes and back, and works out the CRC, id layout and stamp
 * that go with a store. encodeRecord has a Writer build the payload, then puts its length and CRC
 * in front; decodePayload has a Reader take apart a payload without that frame. Writer and Reader
 * must handle the same fields in the same order and widths, since the bytes do not label them. A
 * Reader remembers a failure, so decodePayload asks once, at the end, whether everything before
 * was good.
 */
#include "commands/journal_records.h"

#include "store/tsm.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <array>
#include <cstring>

namespace journal {
namespace {

// Fixed, so that what the Reader makes of the bytes does not follow the default of the Qt built
// against.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// CRC-32 (the polynomial of zip and PNG), eight bytes a turn.
using CrcTables = std::array<std::array<quint32, 256>, 8>;
// t[0] holds the CRC step of one byte; t[s][i] is that of byte i followed by s zero bytes, which
// lets crc32 look up eight bytes independently and XOR the results.
constexpr CrcTables makeCrcTables()
{
    CrcTables t{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    // Each table adds one zero byte to the one before it, so t[0] has to be full first and s has
    // to rise.
    for (quint32 i = 0; i < 256; ++i)
        for (int s = 1; s < 8; ++s)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}
constexpr CrcTables kCrc = makeCrcTables();

// Writes the bytes that a QDataStream of kStreamVersion, little-endian,
// reads back (Reader): numbers as the stream writes them, texts and bytes
// as a count and the raw units. Appending to one buffer directly costs a
// fraction of a stream's call per number, which a record of 10,000 entries
// makes a hundred thousand of.
class Writer {
public:
    QByteArray take() { return std::move(bytes_); }

    template <typename T>
    void number(T n)
    {
        char b[sizeof(T)];
        qToLittleEndian(n, b);
        bytes_.append(b, sizeof(T));
    }
    void count(size_t n) { number(quint32(n)); }
    void text(const QString& s)
    {
        count(size_t(s.size()));
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            bytes_.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
        } else {
            for (const QChar c : s)
                number(quint16(c.unicode()));
        }
    }
    void bytes(const QByteArray& b)
    {
        count(size_t(b.size()));
        bytes_.append(b);
    }
    // An invalid time is the single byte 0; a valid one is 1 and eight bytes of milliseconds since
    // the epoch. The instant survives, the time zone does not: the Reader gives it back in local
    // time.
    void time(const QDateTime& t)
    {
        number(quint8(t.isValid()));
        if (t.isValid())
            number(qint64(t.toMSecsSinceEpoch()));
    }
    // One bit per field tells which texts follow, so an empty field costs no count of its own:
    // with only fields 0 and 2 filled, present is 1 + 4 = 5 and two texts follow.
    void entry(const SharedEntry& e)
    {
        quint16 present = 0;
        for (int f = 0; f < field::Count; ++f)
            if (!e[f].isEmpty())
                present |= quint16(1u << f);
        number(present);
        for (int f = 0; f < field::Count; ++f)
            if (present & (1u << f))
                text(e[f]);
    }
    void layout(const IdLayout& runs)
    {
        count(runs.size());
        for (const IdRun& r : runs) {
            number(quint64(r.first));
            number(r.count);
        }
    }
    void file(const FileOperation& op)
    {
        number(quint8(op.kind));
        text(op.path);
        text(op.folder);
        bytes(op.bytes);
        number(quint8(op.expected.has_value()));
        if (op.expected)
            bytes(*op.expected);
        time(op.time);
        number(quint64(op.entry));
        // Written last and for these two kinds alone; the Reader has the kind by then and knows
        // whether to expect the text.
        if (op.kind == FileOperation::Kind::Trash || op.kind == FileOperation::Kind::Untrash)
            text(op.trashed);
    }
    // All four lists are written whatever the kind, an empty one as a count of 0, so the smallest
    // step takes 1 + 4 * 4 = 17 bytes, the minimum Reader::change checks with.
    void step(const StoreStep& s)
    {
        number(quint8(s.kind));
        count(s.edits.size());
        for (const FieldEdit& e : s.edits) {
            number(quint64(e.id));
            number(qint32(e.field));
            text(e.text);
        }
        count(s.ids.size());
        for (const EntryId id : s.ids)
            number(quint64(id));
        count(s.placed.size());
        for (const PlacedEntry& p : s.placed) {
            number(qint32(p.position));
            number(quint64(p.id));
            entry(p.fields);
        }
        count(s.entries.size());
        for (const SharedEntry& e : s.entries)
            entry(e);
    }
    void change(const Change& c)
    {
        number(quint8(c.kind));
        count(c.files.size());
        for (const FileOperation& op : c.files)
            file(op);
        count(c.steps.size());
        for (const StoreStep& s : c.steps)
            step(s);
    }

private:
    QByteArray bytes_;
};

// Reads what Writer wrote. Every count is checked against the bytes left
// (each element takes at least some bytes) before room is made for it, so
// a payload never costs more memory than its own size.
class Reader {
public:
    // The payload is not copied, so its bytes must outlive the Reader; text() and bytes() copy out
    // of it, so what they return may outlive both.
    explicit Reader(QByteArrayView payload) : data_(QByteArray::fromRawData(payload.data(), payload.size())), in_(data_)
    {
        in_.setVersion(kStreamVersion);
        in_.setByteOrder(QDataStream::LittleEndian);
    }
    bool ok() const { return ok_ && in_.status() == QDataStream::Ok; }
    bool atEnd() const { return in_.atEnd(); }

    template <typename T>
    T number()
    {
        T n{};
        // Once a read has failed left() is 0, so later numbers come out as 0 as well, and the
        // counts and loops built on them are empty.
        if (left() < qint64(sizeof(T)))
            return fail(), T{};
        in_ >> n;
        return n;
    }
    // A count of elements of at least minBytes each.
    size_t count(qint64 minBytes)
    {
        const quint32 n = number<quint32>();
        // Multiplied in 64 bits, so a huge count cannot wrap past the check: 2,000,000 ids of 8
        // bytes want 16,000,000 bytes, and with 100 left that fails and gives 0.
        if (qint64(n) * minBytes > left())
            return fail(), 0;
        return n;
    }
    QString text()
    {
        const size_t units = count(2);
        // A failed count returns 0, just as an empty text does; ok_ tells them apart.
        if (!ok_)
            return {};
        QString s(qsizetype(units), Qt::Uninitialized);
        if (in_.readRawData(reinterpret_cast<char*>(s.data()), int(units * 2)) != int(units * 2))
            return fail(), QString();
        if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            for (QChar& c : s)
                c = QChar(qFromLittleEndian(c.unicode()));
        return s;
    }
    QByteArray bytes()
    {
        const size_t size = count(1);
        if (!ok_)
            return {};
        QByteArray b(qsizetype(size), Qt::Uninitialized);
        if (in_.readRawData(b.data(), int(size)) != int(size))
            return fail(), QByteArray();
        return b;
    }
    QDateTime time()
    {
        if (!number<quint8>())
            return {};
        return QDateTime::fromMSecsSinceEpoch(number<qint64>());
    }
    SharedEntry entry()
    {
        const quint16 present = number<quint16>();
        // Bits at or above field::Count stand for fields that Entry has no place for.
        if (present >> field::Count)
            return fail(), SharedEntry();
        Entry fields;
        for (int f = 0; f < field::Count; ++f)
            if (present & (1u << f))
                fields[size_t(f)] = text();
        return SharedEntry(fields);
    }
    IdLayout layout()
    {
        IdLayout runs(count(12));
        for (IdRun& r : runs) {
            r.first = number<quint64>();
            r.count = number<quint32>();
        }
        return runs;
    }
    FileOperation file()
    {
        FileOperation op;
        const quint8 kind = number<quint8>();
        // An unknown kind is only marked as a failure here; the cast value goes no further, since
        // decodePayload then drops the record.
        if (kind > quint8(FileOperation::Kind::Untrash))
            fail();
        op.kind = FileOperation::Kind(kind);
        op.path = text();
        op.folder = text();
        op.bytes = bytes();
        if (number<quint8>())
            op.expected = bytes();
        op.time = time();
        op.entry = number<quint64>();
        if (op.kind == FileOperation::Kind::Trash || op.kind == FileOperation::Kind::Untrash)
            op.trashed = text();
        return op;
    }
    StoreStep step()
    {
        StoreStep s;
        const quint8 kind = number<quint8>();
        if (kind > quint8(StoreStep::Kind::Replace))
            fail();
        s.kind = StoreStep::Kind(kind);
        // The id, the field number and the count of an empty text: 8 + 4 + 4 = 16.
        s.edits.resize(count(16));
        for (FieldEdit& e : s.edits) {
            e.id = number<quint64>();
            e.field = number<qint32>();
            e.text = text();
        }
        s.ids.resize(count(8));
        for (EntryId& id : s.ids)
            id = number<quint64>();
        // Position 4, id 8 and the 2 bytes of an entry whose fields are all empty.
        s.placed.resize(count(14));
        for (PlacedEntry& p : s.placed) {
            p.position = number<qint32>();
            p.id = number<quint64>();
            p.fields = entry();
        }
        s.entries.resize(count(2));
        for (SharedEntry& e : s.entries)
            e = entry();
        return s;
    }
    Change change()
    {
        Change c;
        const quint8 kind = number<quint8>();
        if (kind > quint8(ChangeKind::FolderDeletion))
            fail();
        c.kind = ChangeKind(kind);
        // The smallest file operation: the kind 1, three counts 12, the flags for expected and
        // time 2, the entry id 8, together 23.
        c.files.resize(count(23));
        for (FileOperation& op : c.files)
            op = file();
        c.steps.resize(count(17));
        for (StoreStep& s : c.steps)
            s = step();
        return c;
    }

private:
    qint64 left() const { return ok_ ? in_.device()->bytesAvailable() : 0; }
    void fail() { ok_ = false; }

    // Declared before in_, which is built on it.
    QByteArray data_;
    QDataStream in_;
    bool ok_ = true;
};

}  // namespace

// Inverting on entry and on return lets data be hashed in pieces: passing the CRC of the first
// part as crc gives the same value as hashing both parts together.
quint32 crc32(QByteArrayView bytes, quint32 crc)
{
    crc = ~crc;
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    qsizetype n = bytes.size();
    // Each turn folds the running CRC into the first four bytes, then looks each byte up in the
    // table numbered by how many bytes follow it in the block, 7 for the first and 0 for the last.
    // 20 bytes take two turns and leave four for the loop below.
    for (; n >= 8; n -= 8, p += 8) {
        quint32 low;
        // Copied, since p need not be aligned for a quint32.
        std::memcpy(&low, p, 4);
        low = qFromLittleEndian(low) ^ crc;
        crc = kCrc[7][low & 0xFF] ^ kCrc[6][(low >> 8) & 0xFF] ^ kCrc[5][(low >> 16) & 0xFF] ^ kCrc[4][low >> 24] ^
              kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^ kCrc[0][p[7]];
    }
    for (; n > 0; --n, ++p)
        crc = kCrc[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Joins entries next to each other whose ids rise by one: ids 5, 6, 7, 9 become {5, 3} and {9, 1}.
// The order of positions is kept, so 7, 6 stays two runs.
IdLayout layoutOf(const TSM& store)
{
    IdLayout runs;
    const int count = store.entryCount();
    for (int k = 0; k < count; ++k) {
        const EntryId id = store.idAt(k);
        if (!runs.empty() && runs.back().first + runs.back().count == id)
            ++runs.back().count;
        else
            runs.push_back({id, 1});
    }
    return runs;
}

// Summed in 64 bits, since several 32-bit counts may together exceed 32 bits.
qint64 entriesIn(const IdLayout& layout)
{
    qint64 n = 0;
    for (const IdRun& r : layout)
        n += r.count;
    return n;
}

// The entry count is in the upper 32 bits, the CRC of the fields in the lower. Ids are left out,
// so the same entries in the same order give the same stamp in a later run that numbers them
// differently.
quint64 storeStamp(const TSM& store)
{
    quint32 crc = 0;
    for (int k = 0; k < store.entryCount(); ++k)
        for (int f = 0; f < field::Count; ++f) {
            const QString& text = store.field(k, f);
            // The field's end is part of what is hashed, so texts moved
            // from one field to the next change the stamp.
            crc = crc32(QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), crc);
            // Fields "ab" and "" are hashed as ab\n\n, but "a" and "b" as a\nb\n.
            crc = crc32("\n", crc);
        }
    return (quint64(quint32(store.entryCount())) << 32) | crc;
}

QByteArray encodeRecord(const Record& record)
{
    Writer w;
    w.number(quint8(record.kind));
    switch (record.kind) {
        case Record::Kind::Snapshot:
            w.number(record.present);
            w.number(record.steps);
            w.number(record.stamp);
            w.layout(record.layout);
            break;
        case Record::Kind::Base:
            w.layout(record.layout);
            break;
        case Record::Kind::Step:
            w.text(record.step.caption);
            w.change(record.step.forward);
            w.change(record.step.reverse);
            break;
        // The kind byte is the whole payload; which step is meant follows from the records before
        // it.
        case Record::Kind::Undo:
        case Record::Kind::Redo:
            break;
    }
    const QByteArray payload = w.take();
    // The payload's length comes first, its CRC at offset 4, both little-endian. The CRC covers
    // the payload alone, not the length.
    QByteArray framed(kFrameBytes, Qt::Uninitialized);
    qToLittleEndian(quint32(payload.size()), framed.data());
    qToLittleEndian(crc32(payload), framed.data() + 4);
    return framed + payload;
}

// Expects the payload without its frame and compares no CRC.
std::optional<Record> decodePayload(QByteArrayView payload)
{
    Reader r(payload);
    Record record;
    const quint8 kind = r.number<quint8>();
    if (kind < quint8(Record::Kind::Snapshot) || kind > quint8(Record::Kind::Redo))
        return std::nullopt;
    record.kind = Record::Kind(kind);
    switch (record.kind) {
        case Record::Kind::Snapshot:
            record.present = r.number<quint32>();
            record.steps = r.number<quint32>();
            record.stamp = r.number<quint64>();
            record.layout = r.layout();
            break;
        case Record::Kind::Base:
            record.layout = r.layout();
            break;
        case Record::Kind::Step:
            record.step.caption = r.text();
            record.step.forward = r.change();
            record.step.reverse = r.change();
            break;
        case Record::Kind::Undo:
        case Record::Kind::Redo:
            break;
    }
    // Bytes left over are refused as well: a payload that reads well but goes on was not written
    // in this layout.
    if (!r.ok() || !r.atEnd())
        return std::nullopt;
    return record;
}

}  // namespace journal
