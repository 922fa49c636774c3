/*
 * Writes the change history to a file and checks it when read back. The file opens with a whole
 * write: a header line telling that write's size, a snapshot record and the snapshot's steps,
 * oldest first. After it come records appended as steps are done, undone or redone. parseJournal
 * requires the whole write to read completely but accepts a last appended record that was cut
 * short. append relies on size_, the length this object last left the file at, and when that fails
 * ties the record to the store as it stood before.
 */
#include "commands/change_journal.h"

#include "platform/app_error.h"
#include "platform/file_append.h"
#include "store/file_access.h"
#include "store/tsm.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace journal {
namespace {

constexpr char kHeaderStart[] = "vuvure change journal 1 ";
constexpr qsizetype kHeaderStartBytes = sizeof(kHeaderStart) - 1;

}  // namespace

// The whole write's size the header tells; -1 for no header of ours.
qint64 wholeBytesOf(QByteArrayView header)
{
    if (header.size() < kHeaderBytes || !header.startsWith(kHeaderStart) || header[kHeaderBytes - 1] != '\n')
        return -1;
    qint64 n = 0;
    for (qsizetype i = kHeaderStartBytes; i < kHeaderBytes - 1; ++i) {
        const char c = header[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return -1;
        // Digits are taken base 16, in lower case as headerLine writes them: ff gives 15, then 15
        // * 16 + 15 = 255. The limit is tested at each digit, so n is at most kMaxFileBytes
        // whenever it is multiplied.
        n = n * 16 + digit;
        if (n > kMaxFileBytes)
            return -1;
    }
    return n;
}

namespace {

// One framed record at bytes[at]; what became of it.
enum class Frame { Read, CutShort, BadCrc, Impossible, Undecodable };
Frame readFrame(QByteArrayView bytes, qsizetype& at, Record& record)
{
    // at moves on only when a record is read, so on any other result the caller can still tell
    // where the bad one begins. length counts the payload alone, not the frame before it.
    const qsizetype left = bytes.size() - at;
    if (left < kFrameBytes)
        return Frame::CutShort;
    const quint32 length = qFromLittleEndian<quint32>(bytes.data() + at);
    const quint32 crc = qFromLittleEndian<quint32>(bytes.data() + at + 4);
    // Tested before the length is held against the bytes left: an absurd length would otherwise
    // pass for a record cut short, which parseJournal forgives.
    if (length == 0 || length > kMaxPayloadBytes)
        return Frame::Impossible;
    if (qint64(length) > left - kFrameBytes)
        return Frame::CutShort;
    const QByteArrayView payload = bytes.sliced(at + kFrameBytes, length);
    if (crc32(payload) != crc)
        return Frame::BadCrc;
    std::optional<Record> decoded = decodePayload(payload);
    if (!decoded)
        return Frame::Undecodable;
    record = std::move(*decoded);
    at += kFrameBytes + length;
    return Frame::Read;
}

std::optional<Parsed> damaged(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return std::nullopt;
}

}  // namespace

QByteArray headerLine(qint64 wholeBytes)
{
    // 4096 is written as 0000000000001000. The padding gives the line one width whatever the size,
    // which is why wholeJournal can count the header in before it is made.
    return kHeaderStart + QByteArray::number(wholeBytes, 16).rightJustified(16, '0') + '\n';
}

std::optional<Parsed> parseJournal(QByteArrayView bytes, QString* why)
{
    Parsed parsed;
    parsed.wholeBytes = wholeBytesOf(bytes.first(std::min(bytes.size(), kHeaderBytes)));
    if (parsed.wholeBytes < 0)
        return damaged(why, QStringLiteral("見出しの行がありません"));
    if (parsed.wholeBytes < kHeaderBytes || parsed.wholeBytes > bytes.size())
        return damaged(why, QStringLiteral("見出しの長さが合いません"));

    // The whole write was replaced whole: every byte of it must read.
    const QByteArrayView whole = bytes.first(parsed.wholeBytes);
    qsizetype at = kHeaderBytes;
    if (readFrame(whole, at, parsed.snapshot) != Frame::Read || parsed.snapshot.kind != Record::Kind::Snapshot ||
        parsed.snapshot.present > parsed.snapshot.steps || parsed.snapshot.steps > quint32(kMaxSteps))
        return damaged(why, QStringLiteral("全体の記録が読めません"));
    for (quint32 i = 0; i < parsed.snapshot.steps; ++i) {
        Record record;
        if (readFrame(whole, at, record) != Frame::Read || record.kind != Record::Kind::Step)
            return damaged(why, QStringLiteral("全体の記録の %1 番目の手順が読めません").arg(i + 1));
        parsed.steps.push_back(std::move(record.step));
    }
    if (at != whole.size())
        return damaged(why, QStringLiteral("全体の記録の後に余分なバイトがあります"));

    // Records appended since: the last may have been cut short by a crash.
    qsizetype size = parsed.snapshot.steps;
    // size and present follow the cursor as each record would move it, to find an undo or redo
    // with nothing to act on. From 5 steps with 3 present, an undo gives 2 and a new step then
    // gives 3 of 3, after which a redo is refused.
    qsizetype present = parsed.snapshot.present;
    while (at < bytes.size()) {
        Record record;
        const qsizetype start = at;
        switch (readFrame(bytes, at, record)) {
            case Frame::Read:
                break;
            case Frame::CutShort:
                parsed.cutShort = true;
                return parsed;
            case Frame::BadCrc:
                // A bad CRC counts as an unfinished write only when the record ends exactly at the
                // end of the file. With bytes after it, it is damage and the journal is refused.
                if (start + kFrameBytes + qFromLittleEndian<quint32>(bytes.data() + start) == bytes.size()) {
                    parsed.cutShort = true;
                    return parsed;
                }
                return damaged(why, QStringLiteral("%1 バイト目からの記録の CRC が合いません").arg(start));
            case Frame::Impossible:
                return damaged(why, QStringLiteral("%1 バイト目からの記録の長さがあり得ません").arg(start));
            case Frame::Undecodable:
                return damaged(why, QStringLiteral("%1 バイト目からの記録が読めません").arg(start));
        }
        switch (record.kind) {
            case Record::Kind::Snapshot:
                return damaged(why, QStringLiteral("%1 バイト目に全体の記録があります").arg(start));
            case Record::Kind::Base:
                break;
            case Record::Kind::Step:
                // A new step takes the place of those undone, so the line ends at it.
                size = present + 1;
                present = size;
                break;
            case Record::Kind::Undo:
                if (present == 0)
                    return damaged(why, QStringLiteral("%1 バイト目の取り消しに手順がありません").arg(start));
                --present;
                break;
            case Record::Kind::Redo:
                if (present == size)
                    return damaged(why, QStringLiteral("%1 バイト目のやり直しに手順がありません").arg(start));
                ++present;
                break;
        }
        parsed.appended.push_back(std::move(record));
    }
    return parsed;
}

QByteArray wholeJournal(const std::vector<HistoryStep>& steps, int present, const TSM& store, int* firstKept)
{
    // Newest first, until the count or the size is reached.
    std::vector<QByteArray> kept;
    qint64 total = 0;
    for (size_t i = steps.size(); i-- > 0 && kept.size() < size_t(kMaxSteps);) {
        Record record;
        record.step = steps[i];
        QByteArray bytes = encodeRecord(record);
        // Stops at the first step that does not fit instead of trying older ones, so the steps
        // kept are an unbroken run up to the newest.
        if (total + bytes.size() > kMaxWholeBytes)
            break;
        total += bytes.size();
        kept.push_back(std::move(bytes));
    }
    const int first = int(steps.size() - kept.size());
    if (firstKept)
        *firstKept = first;

    Record snapshot;
    snapshot.kind = Record::Kind::Snapshot;
    snapshot.steps = quint32(kept.size());
    // present is counted from the first step kept: with 100 of 120 kept and present 110, first is
    // 20 and 90 is written.
    snapshot.present = quint32(std::clamp(present - first, 0, int(kept.size())));
    snapshot.stamp = storeStamp(store);
    snapshot.layout = layoutOf(store);
    const QByteArray head = encodeRecord(snapshot);
    QByteArray out;
    out.reserve(qsizetype(kHeaderBytes + head.size() + total));
    out += headerLine(kHeaderBytes + head.size() + total);
    out += head;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        out += *it;
    return out;
}

}  // namespace journal

using namespace journal;

ChangeJournal::ChangeJournal(QString path, Clock clock) : path_(std::move(path)), clock_(std::move(clock)) {}

bool ChangeJournal::hasAppended() const
{
    // Reads only the header and the file's size. A file that cannot be read or has no valid header
    // gives false as well.
    QByteArray header;
    if (!readFileHead(path_, kHeaderBytes, header))
        return false;
    const qint64 whole = wholeBytesOf(header);
    return whole >= 0 && QFileInfo(path_).size() > whole;
}

QString ChangeJournal::asideName() const
{
    const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
    const QString base = path_ + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmm"));
    QString name = base;
    // The name goes to the minute, so it may be taken already; then -2, -3 and so on are tried. A
    // symbolic link counts as taken even when its target is gone.
    for (int n = 2; fileIsThere(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

int ChangeJournal::writeWhole(const std::vector<HistoryStep>& steps, int present, const TSM& store)
{
    int first = 0;
    const QByteArray bytes = wholeJournal(steps, present, store, &first);
    writeFileBytes(path_, bytes);
    size_ = bytes.size();
    return first;
}

namespace {

// Whether the journal's whole write was made for this store, read from its
// header and snapshot record alone.
bool journalGoesWith(const QString& path, const TSM& store)
{
    // Read twice: first as far as the snapshot's length and CRC, then up to the end of its
    // payload. The length is checked before it sets how much is read.
    QByteArray head;
    if (!readFileHead(path, kHeaderBytes + kFrameBytes, head) || head.size() < kHeaderBytes + kFrameBytes ||
        wholeBytesOf(head) < 0)
        return false;
    const quint32 length = qFromLittleEndian<quint32>(head.constData() + kHeaderBytes);
    if (length == 0 || length > kMaxPayloadBytes || !readFileHead(path, kHeaderBytes + kFrameBytes + length, head) ||
        head.size() != kHeaderBytes + kFrameBytes + qsizetype(length))
        return false;
    const QByteArrayView payload = QByteArrayView(head).sliced(kHeaderBytes + kFrameBytes);
    if (crc32(payload) != qFromLittleEndian<quint32>(head.constData() + kHeaderBytes + 4))
        return false;
    const std::optional<Record> snapshot = decodePayload(payload);
    return snapshot && snapshot->kind == Record::Kind::Snapshot && entriesIn(snapshot->layout) == store.entryCount() &&
           snapshot->stamp == storeStamp(store);
}

bool hasOurHeader(const QString& path)
{
    QByteArray header;
    return readFileHead(path, kHeaderBytes, header) && wholeBytesOf(header) >= 0;
}

Record stepRecord(Record::Kind kind, const HistoryStep* step = nullptr)
{
    // An undo or redo is recorded without its step, since its place in the line tells which one it
    // is.
    Record record;
    record.kind = kind;
    if (step)
        record.step = *step;
    return record;
}

}  // namespace

void ChangeJournal::appendStep(const HistoryStep& step, const TSM& after)
{
    append(stepRecord(Record::Kind::Step, &step), step.reverse.steps, after);
}

void ChangeJournal::appendUndo(const HistoryStep& undone, const TSM& after)
{
    // append wants the steps that lead from after back to the store before this record. The undo
    // applied reverse, so forward leads back; after a step or a redo it is reverse that does.
    append(stepRecord(Record::Kind::Undo), undone.forward.steps, after);
}

void ChangeJournal::appendRedo(const HistoryStep& redone, const TSM& after)
{
    append(stepRecord(Record::Kind::Redo), redone.reverse.steps, after);
}

void ChangeJournal::append(const Record& record, const std::vector<StoreStep>& back, const TSM& after)
{
    const QByteArray bytes = encodeRecord(record);
    // When size_ is negative or the append fails, the record goes on to the slower ways below.
    if (size_ >= 0 && platform::appendToFile(path_, bytes, size_)) {
        size_ += bytes.size();
        return;
    }
    // The first record in this run's ids: they are told by position as the
    // store stood before it, which the step's way back gives.
    TSM before = after;
    before.apply(back);
    if (fileIsThere(path_) && journalGoesWith(path_, before)) {
        Record base;
        base.kind = Record::Kind::Base;
        base.layout = layoutOf(before);
        // Joined into one buffer so that a single append carries both and the layout stands ahead
        // of the record that needs it.
        const QByteArray both = encodeRecord(base) + bytes;
        const qint64 size = QFileInfo(path_).size();
        if (platform::appendToFile(path_, both, size)) {
            size_ = size + both.size();
            return;
        }
    }
    // No journal for that store: it starts anew from it. A file that is no
    // journal of ours is kept under another name first, as read() keeps it.
    if (fileIsThere(path_) && !hasOurHeader(path_) && !QFile::rename(path_, asideName()))
        throw AppError(QStringLiteral("変更の履歴ファイルが壊れていて、名前を変えられません: %1").arg(path_));
    // Writes an empty history whose layout is that of the store before the step; it also sets
    // size_, which the append after it uses.
    writeWhole({}, 0, before);
    if (!platform::appendToFile(path_, bytes, size_))
        throw AppError(QStringLiteral("変更の履歴ファイル \"%1\" が書き込みの間に変わりました。").arg(path_));
    size_ += bytes.size();
}
