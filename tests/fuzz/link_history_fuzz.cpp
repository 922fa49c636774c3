// libFuzzer target for the link history, three ways on every input:
// - the input as a file: set aside only when it lacks the header line;
//   otherwise every line is read or counted as left out, and what was read
//   writes a file that reads again whole and writes the same bytes;
// - the input as a list of results and archive look-ups recorded with any
//   texts, times and statuses: everything the writer writes, the reader
//   reads, the same;
// - one line of the input put among those written lines: it costs that line
//   at most, never another.
#include "fuzz_targets.h"
#include "scratch_folder.h"
#include "web/link_history.h"

#include <QDateTime>

#include <cstdlib>
#include <cstring>

namespace {

bool sameResult(const LinkResult& a, const LinkResult& b)
{
    return a.time == b.time && a.lane == b.lane && a.status == b.status && a.newAddress == b.newAddress &&
           a.evidence == b.evidence;
}

bool sameArchive(const ArchiveResult* a, const ArchiveResult* b)
{
    if (!a || !b)
        return !a && !b;
    return a->lookedUp == b->lookedUp && a->copy == b->copy && a->copyTime == b->copyTime;
}

bool sameHistory(const LinkHistory& a, const LinkHistory& b)
{
    if (a.addressCount() != b.addressCount())
        return false;
    for (int i = 0; i < a.addressCount(); ++i) {
        const QString address = a.addressAt(i);
        const std::vector<LinkResult>* ra = a.results(address);
        const std::vector<LinkResult>* rb = b.results(address);
        if (b.addressAt(i) != address || !ra || !rb || ra->size() != rb->size() ||
            !sameArchive(a.archive(address), b.archive(address)))
            return false;
        for (size_t r = 0; r < ra->size(); ++r)
            if (!sameResult((*ra)[r], (*rb)[r]))
                return false;
    }
    return true;
}

void checkBounds(const LinkHistory& history)
{
    for (int i = 0; i < history.addressCount(); ++i) {
        const QString address = history.addressAt(i);
        const std::vector<LinkResult>* results = history.results(address);
        // An address is there for its results or its archive look-up.
        const ArchiveResult* archive = history.archive(address);
        if (address.isEmpty() || !results || (results->empty() && !archive) ||
            results->size() > size_t(kMaxResultsPerAddress))
            std::abort();
        // A look-up without a copy has no copy time.
        if (archive && archive->copy.isEmpty() && archive->copyTime != 0)
            std::abort();
        history.deadState(address);
    }
}

// The input taken apart piece by piece; past its end every piece is empty.
class Pieces {
public:
    explicit Pieces(QByteArrayView input) : input_(input) {}
    bool atEnd() const { return at_ >= input_.size(); }
    quint8 byte() { return atEnd() ? 0 : quint8(input_[at_++]); }
    qint64 number()
    {
        qint64 n = 0;
        const qsizetype size = std::min<qsizetype>(8, input_.size() - at_);
        if (size > 0)
            std::memcpy(&n, input_.data() + at_, size_t(size));
        at_ += std::max<qsizetype>(size, 0);
        return n;
    }
    // A text of up to 255 bytes, decoded as UTF-8 (so any character, tabs,
    // line ends, backslashes and NULs among them).
    QString text()
    {
        // The length byte first: it moves at_, which the bound reads.
        const qsizetype wanted = byte();
        const qsizetype size = std::min<qsizetype>(wanted, std::max<qsizetype>(input_.size() - at_, 0));
        const QString text = QString::fromUtf8(input_.sliced(at_, size));
        at_ += size;
        return text;
    }

private:
    QByteArrayView input_;
    qsizetype at_ = 0;
};

QByteArray readFileTarget(QByteArrayView input, const QString& folder)
{
    const QString path = scratchFile(folder, QStringLiteral("linkhistory.txt"), input);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const LoadedHistory loaded = loadLinkHistory(path, now);
    // Set aside exactly when the header is not the program's.
    const bool ours = input.startsWith("vuvure link history 1\n");
    if (loaded.foreign == ours)
        std::abort();
    if (!ours)
        return "refused";
    // Every line after the header is read or left out and counted.
    const qsizetype lines = input.count('\n') - 1 + (input.endsWith('\n') ? 0 : 1);
    if (loaded.droppedLines < 0 || loaded.droppedLines > lines || (loaded.droppedLines > 0) == loaded.warning.isEmpty())
        std::abort();
    const LinkHistory& history = loaded.history;
    checkBounds(history);
    saveLinkHistory(history, path);
    const QByteArray written = readFileBytes(path);
    const LoadedHistory again = loadLinkHistory(path, now);
    if (!again.warning.isEmpty() || again.droppedLines != 0 || again.history.toBytes() != written ||
        !sameHistory(again.history, history))
        std::abort();  // what was read does not write back
    return written;
}

// Results recorded from the input, written and read back.
QByteArray writerTarget(QByteArrayView input)
{
    Pieces pieces(input);
    LinkHistory recorded;
    // Few addresses, so that several results fall on one.
    QString addresses[4];
    for (QString& address : addresses)
        address = pieces.text();
    while (!pieces.atEnd()) {
        const quint8 which = pieces.byte();
        const QString& address = which & 0x80 ? pieces.text() : addresses[which % 4];
        if (which & 0x40) {
            // An archive look-up, a copy or none.
            ArchiveResult archive;
            archive.lookedUp = pieces.number();
            archive.copy = pieces.text();
            archive.copyTime = pieces.number();
            recorded.recordArchive(address, archive);
            continue;
        }
        LinkResult result;
        result.time = pieces.number();
        result.lane = Lane(pieces.byte() % kLaneCount);
        result.status = int(pieces.number());
        result.newAddress = pieces.text();
        result.evidence = pieces.text();
        recorded.record(address, result);
    }
    checkBounds(recorded);
    const QByteArray bytes = recorded.toBytes();
    qsizetype dropped = -1;
    const std::optional<LinkHistory> read = LinkHistory::fromBytes(bytes, &dropped);
    if (!read || dropped != 0 || !sameHistory(*read, recorded) || read->toBytes() != bytes)
        std::abort();  // the reader refused what the writer wrote

    // One line of the input's own (its line ends made tabs) among them.
    QByteArray line = input.first(std::min<qsizetype>(input.size(), 200)).toByteArray();
    line.replace('\n', '\t');
    const qsizetype lineEnds = bytes.count('\n');
    qsizetype at = bytes.indexOf('\n');  // after the header
    for (qsizetype skip = lineEnds > 1 ? qsizetype(pieces.byte()) % lineEnds : 0; skip > 0; --skip)
        at = bytes.indexOf('\n', at + 1);
    const QByteArray spoiled = bytes.first(at + 1) + line + '\n' + bytes.sliced(at + 1);
    const std::optional<LinkHistory> around = LinkHistory::fromBytes(spoiled, &dropped);
    if (!around || dropped > 1 || (dropped == 1 && !sameHistory(*around, recorded)))
        std::abort();  // a bad line cost more than itself
    return bytes;
}

}  // namespace

QByteArray fuzzLinkHistory(QByteArrayView input, const QString& folder)
{
    return readFileTarget(input, folder) + writerTarget(input);
}
