#include "web/link_history.h"

#include "platform/platform.h"
#include "store/file_access.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>

namespace {

const QByteArray kMagic = "vuvure link history 1\n";
// A history of far more addresses than any data file holds is not ours.
constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;
constexpr int kFieldsPerLine = 6;
// The line of an archive look-up has the fields of a result line: address,
// when it was looked up, this key where a result has its lane, status 0, the
// copy's address (empty for none) and the copy's time. A reader that knows
// only results leaves such a line out as one it cannot read.
constexpr char kArchiveKey[] = "archive";

// The one clock setLinkClock sets and linkClockNow reads. While it holds an empty function, the
// system's time is used.
std::function<qint64()>& clockSeam()
{
    static std::function<qint64()> clock;
    return clock;
}

bool needsEscape(QChar c)
{
    return c == u'\\' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Tabs and line ends inside a field, and the backslash itself, are escaped.
// A field without them (nearly every one) is encoded straight into out.
void appendEscaped(QByteArray& out, const QString& text, QStringEncoder& utf8)
{
    if (std::none_of(text.begin(), text.end(), needsEscape)) {
        // The encoder writes to raw memory without a bounds check, so out first grows to the most
        // the text can need and is then cut back to what was written.
        const qsizetype at = out.size();
        out.resize(at + utf8.requiredSpace(text.size()));
        char* end = utf8.appendToBuffer(out.data() + at, text);
        out.truncate(end - out.constData());
        return;
    }
    // Working on UTF-8 bytes is enough: every byte of a multi-byte character is 0x80 or above, so
    // none can be mistaken for a backslash, tab or line end.
    for (const char c : text.toUtf8()) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

// utf8: one stateless UTF-8 decoder for the whole file. It counts its
// errors over every call, so an error is cleared once it has refused its
// field (and so its line).
std::optional<QString> decoded(QByteArrayView bytes, QStringDecoder& utf8)
{
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        utf8.resetState();
        return std::nullopt;
    }
    return text;
}

std::optional<QString> unescaped(QByteArrayView field, QStringDecoder& utf8)
{
    if (!field.contains('\\'))
        return decoded(field, utf8);
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\') {
            bytes += c;
            continue;
        }
        if (++i == field.size())
            return std::nullopt;
        switch (field[i]) {
            case '\\':
                bytes += '\\';
                break;
            case 't':
                bytes += '\t';
                break;
            case 'n':
                bytes += '\n';
                break;
            case 'r':
                bytes += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return decoded(bytes, utf8);
}

// Reads plain decimal digits only: no sign, space or empty field. "0042" gives 42, while "-1" and
// "4x" give nothing. The length limit is tested before the loop, so the sum cannot overflow.
std::optional<qint64> number(QByteArrayView field, qint64 least, qint64 most)
{
    if (field.isEmpty() || field.size() > 18)
        return std::nullopt;
    qint64 n = 0;  // 18 digits always fit
    for (const char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < least || n > most)
        return std::nullopt;
    return n;
}

// Adds a result, dropping the oldest beyond kMaxResultsPerAddress.
void appendBounded(std::vector<LinkResult>& results, const LinkResult& result)
{
    // With a limit of 5, a sixth result makes the list 6 long and the erase removes just the
    // first.
    results.push_back(result);
    if (results.size() > size_t(kMaxResultsPerAddress))
        results.erase(results.begin(), results.end() - kMaxResultsPerAddress);
}

// A name for the damaged file that no file has yet.
QString asideName(const QString& path, const QDateTime& now)
{
    const QString base = path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    // exists() follows a symbolic link and is false when its target is missing, so the link itself
    // is asked about too. If the plain name is taken, the next tried ends in "-2", then "-3".
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

}  // namespace

// Only the last two results count, and the two signs may differ in kind. Gone at 0 and NoSuchHost
// at 72000 seconds (20 hours) give Confirmed; at 71999 it is still Suspect. Any other lane as the
// latest result gives None, whatever came before.
DeadState deadStateOf(const std::vector<LinkResult>& results)
{
    if (results.empty() || !isDeathLane(results.back().lane))
        return DeadState::None;
    if (results.size() >= 2) {
        const LinkResult& before = results[results.size() - 2];
        if (isDeathLane(before.lane) && results.back().time - before.time >= kConfirmAfterSeconds)
            return DeadState::Confirmed;
    }
    return DeadState::Suspect;
}

// The pointer leads into items_, so it must not be kept across a record of a new address or a
// keepOnly, either of which can move the items.
const std::vector<LinkResult>* LinkHistory::results(const QString& address) const
{
    const auto it = index_.constFind(address);
    return it == index_.cend() ? nullptr : &items_[size_t(*it)].results;
}

const LinkResult* LinkHistory::latest(const QString& address) const
{
    const std::vector<LinkResult>* all = results(address);
    return all && !all->empty() ? &all->back() : nullptr;
}

DeadState LinkHistory::deadState(const QString& address) const
{
    const std::vector<LinkResult>* all = results(address);
    return all ? deadStateOf(*all) : DeadState::None;
}

LinkHistory::Item& LinkHistory::itemOf(const QString& address)
{
    const qsizetype known = index_.size();
    int& item = index_[address];
    if (index_.size() != known) {
        item = int(items_.size());
        items_.push_back({address, {}, {}});
    }
    return items_[size_t(item)];
}

const ArchiveResult* LinkHistory::archive(const QString& address) const
{
    const auto it = index_.constFind(address);
    if (it == index_.cend())
        return nullptr;
    const std::optional<ArchiveResult>& archive = items_[size_t(*it)].archive;
    return archive ? &*archive : nullptr;
}

void LinkHistory::recordArchive(const QString& address, const ArchiveResult& result)
{
    if (address.isEmpty())
        return;
    ArchiveResult kept = result;
    kept.lookedUp = std::clamp<qint64>(kept.lookedUp, 0, kMaxResultTime);
    kept.copyTime = std::clamp<qint64>(kept.copyTime, 0, kMaxResultTime);
    if (kept.copy.isEmpty())
        kept.copyTime = 0;
    itemOf(address).archive = kept;
}

std::optional<qint64> LinkHistory::lastAlive(const QString& address) const
{
    const std::vector<LinkResult>* all = results(address);
    if (!all)
        return std::nullopt;
    for (auto r = all->rbegin(); r != all->rend(); ++r)
        if (r->lane == Lane::Alive)
            return r->time;
    return std::nullopt;
}

void LinkHistory::record(const QString& address, const LinkResult& result)
{
    // No line could name the entry again.
    if (address.isEmpty())
        return;
    LinkResult kept = result;
    kept.time = std::clamp<qint64>(kept.time, 0, kMaxResultTime);
    if (kept.status < 0 || kept.status > 999)
        kept.status = 0;
    appendBounded(resultsOf(address), kept);
}

void LinkHistory::keepOnly(const std::function<bool(const QString&)>& listed)
{
    const auto gone =
        std::remove_if(items_.begin(), items_.end(), [&](const Item& item) { return !listed(item.address); });
    if (gone == items_.end())
        return;
    items_.erase(gone, items_.end());
    index_.clear();
    index_.reserve(qsizetype(items_.size()));
    for (size_t i = 0; i < items_.size(); ++i)
        index_.insert(items_[i].address, int(i));
}

QByteArray LinkHistory::toBytes() const
{
    // The size of an all-ASCII file, so that the buffer rarely grows.
    constexpr qsizetype kFixedBytesPerLine = 40;  // time, lane, status, tabs, line end
    qsizetype estimate = kMagic.size();
    for (const Item& item : items_) {
        for (const LinkResult& r : item.results)
            estimate += item.address.size() + r.newAddress.size() + r.evidence.size() + kFixedBytesPerLine;
        if (item.archive)
            estimate += item.address.size() + item.archive->copy.size() + kFixedBytesPerLine;
    }
    QByteArray out = kMagic;
    out.reserve(estimate);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const auto appendNumber = [&out](qint64 n) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        out.append(digits, end - digits);
    };
    for (const Item& item : items_) {
        QByteArray address;
        appendEscaped(address, item.address, utf8);
        for (const LinkResult& r : item.results) {
            out += address;
            out += '\t';
            appendNumber(r.time);
            out += '\t';
            out += laneKeyLatin1(r.lane);
            out += '\t';
            appendNumber(r.status);
            out += '\t';
            appendEscaped(out, r.newAddress, utf8);
            out += '\t';
            appendEscaped(out, r.evidence, utf8);
            out += '\n';
        }
        if (const std::optional<ArchiveResult>& a = item.archive) {
            out += address;
            out += '\t';
            appendNumber(a->lookedUp);
            out += '\t';
            out += kArchiveKey;
            out += "\t0\t";
            appendEscaped(out, a->copy, utf8);
            out += '\t';
            appendNumber(a->copyTime);
            out += '\n';
        }
    }
    return out;
}

std::optional<LinkHistory> LinkHistory::fromBytes(QByteArrayView bytes, qsizetype* droppedLines)
{
    if (!bytes.startsWith(QByteArrayView(kMagic)))
        return std::nullopt;
    LinkHistory history;
    // Room for an address per line, up to what a large data file holds.
    const qsizetype lines = std::min<qsizetype>(bytes.count('\n'), 1 << 20);
    history.items_.reserve(size_t(lines));
    history.index_.reserve(lines);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The results of one address follow each other: its text is decoded and
    // looked up once.
    QByteArrayView lastAddressBytes;
    QString lastAddress;
    Item* lastItem = nullptr;
    // The same evidence (a status line) recurs on many lines: one text each.
    QHash<QByteArray, QString> evidences;
    constexpr qsizetype kMaxEvidences = 4096;

    // One line into the history; false, with nothing added, when it cannot
    // be read.
    const auto readLine = [&](QByteArrayView line) {
        QByteArrayView fields[kFieldsPerLine];
        qsizetype from = 0;
        for (int f = 0; f < kFieldsPerLine; ++f) {
            const qsizetype tab = f + 1 < kFieldsPerLine ? line.indexOf('\t', from) : line.size();
            if (tab < 0)
                return false;
            fields[f] = line.sliced(from, tab - from);
            from = tab + 1;
        }
        if (fields[kFieldsPerLine - 1].contains('\t'))
            return false;
        const std::optional<qint64> time = number(fields[1], 0, kMaxResultTime);
        const bool isArchive = fields[2] == QByteArrayView(kArchiveKey);
        const std::optional<Lane> lane = isArchive ? std::optional(Lane::Other) : laneOfKey(fields[2]);
        const std::optional<qint64> status = number(fields[3], 0, isArchive ? 0 : 999);
        if (!time || !lane || !status)
            return false;
        const std::optional<QString> newAddress = unescaped(fields[4], utf8);
        if (!newAddress)
            return false;
        const std::optional<qint64> copyTime =
            isArchive ? number(fields[5], 0, newAddress->isEmpty() ? 0 : kMaxResultTime) : std::nullopt;
        if (isArchive && !copyTime)
            return false;
        std::optional<QString> evidence;
        const QByteArray evidenceKey = QByteArray::fromRawData(fields[5].data(), fields[5].size());
        if (isArchive) {
            evidence.emplace();
        } else if (const auto known = evidences.constFind(evidenceKey); known != evidences.cend()) {
            evidence = *known;
        } else {
            evidence = unescaped(fields[5], utf8);
            if (!evidence)
                return false;
            if (evidences.size() < kMaxEvidences)
                evidences.insert(QByteArray(fields[5].data(), fields[5].size()), *evidence);
        }
        // The address last: the one kept for the next line is always one
        // that was read.
        if (fields[0] != lastAddressBytes || lastAddress.isEmpty()) {
            const std::optional<QString> address = unescaped(fields[0], utf8);
            if (!address || address->isEmpty())
                return false;
            lastAddress = *address;
            lastAddressBytes = fields[0];
            lastItem = nullptr;
        }
        if (!lastItem)
            lastItem = &history.itemOf(lastAddress);
        if (isArchive)
            lastItem->archive = ArchiveResult{*time, *newAddress, *copyTime};
        else
            appendBounded(lastItem->results, {*time, *lane, int(*status), *newAddress, *evidence});
        return true;
    };

    qsizetype dropped = 0;
    qsizetype at = kMagic.size();
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        // A last line without its line end was cut short: it is not read.
        const bool whole = end >= 0;
        if (!whole)
            end = bytes.size();
        if (!whole || !readLine(bytes.sliced(at, end - at)))
            ++dropped;
        at = end + 1;
    }
    if (droppedLines)
        *droppedLines = dropped;
    return history;
}

// One answer is enough to record the whole run: with a 404 from one site and two others
// unreachable, all three are stored. All share the same time, so the gap between two runs is the
// same for each address in both.
bool recordRun(LinkHistory& history, const std::vector<RunAnswer>& answers, qint64 now)
{
    // A status, a certificate or a resolver's "no such name" is an answer
    // from the network; refusals and silence everywhere are a network down.
    const bool anyAnswer = std::any_of(answers.begin(), answers.end(), [](const RunAnswer& a) {
        return a.verdict.status > 0 || a.verdict.lane == Lane::Tls || a.verdict.lane == Lane::NoSuchHost;
    });
    if (!anyAnswer)
        return false;
    for (const RunAnswer& a : answers)
        history.record(a.address, {now, a.verdict.lane, a.verdict.status, a.verdict.newAddress, a.verdict.evidence});
    return true;
}

LoadedHistory loadLinkHistory(const QString& path, const QDateTime& now)
{
    LoadedHistory loaded;
    if (!fileIsThere(path) && !QFileInfo(path).isSymLink())
        return loaded;
    QByteArray bytes;
    std::optional<LinkHistory> read;
    if (readFileHead(path, kMaxFileBytes + 1, bytes) && bytes.size() <= kMaxFileBytes)
        read = LinkHistory::fromBytes(bytes, &loaded.droppedLines);
    if (read) {
        loaded.history = std::move(*read);
        if (loaded.droppedLines > 0)
            loaded.warning = QStringLiteral("リンクの履歴ファイル %1 の %2 行を読めなかったため除きました")
                                 .arg(path)
                                 .arg(loaded.droppedLines);
        return loaded;
    }
    loaded.foreign = true;
    const QString aside = asideName(path, now);
    if (QFile::rename(path, aside))
        loaded.warning =
            QStringLiteral("リンクの履歴ファイルが壊れているので %1 として残し、新しく始めます").arg(aside);
    else {
        loaded.warning = QStringLiteral("リンクの履歴ファイルが壊れていて、名前を変えられません: %1").arg(path);
        loaded.canSave = false;
    }
    return loaded;
}

// The history itself does not know about LoadedHistory::canSave, so the caller has to heed it
// before calling.
void saveLinkHistory(const LinkHistory& history, const QString& path)
{
    writeFileBytes(path, history.toBytes());
}

qint64 linkClockNow()
{
    const std::function<qint64()>& clock = clockSeam();
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

void setLinkClock(std::function<qint64()> clock)
{
    clockSeam() = std::move(clock);
}
