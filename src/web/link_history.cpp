#include "web/link_history.h"

#include "platform/platform.h"
#include "store/file_access.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QByteArray kMagic = "vuvure link history 1\n";
// A history of far more addresses than any data file holds is not ours.
constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;
constexpr int kFieldsPerLine = 6;

std::function<qint64()>& clockSeam()
{
    static std::function<qint64()> clock;
    return clock;
}

// Tabs and line ends inside a field, and the backslash itself, are escaped.
void appendEscaped(QByteArray& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return c == '\\' || c == '\t' || c == '\n' || c == '\r'; })) {
        out += bytes;
        return;
    }
    for (const char c : bytes) {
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

// decoder: one stateless UTF-8 decoder for the whole file; any error in it
// refuses the file.
std::optional<QString> unescaped(QByteArrayView field, QStringDecoder& utf8)
{
    if (!field.contains('\\')) {
        QString text = utf8(field);
        if (utf8.hasError())
            return std::nullopt;
        return text;
    }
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
    QString text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

std::optional<Lane> laneOfKeyBytes(QByteArrayView key)
{
    for (int i = 0; i < kLaneCount; ++i)
        if (key == QByteArrayView(laneKeyLatin1(Lane(i))))
            return Lane(i);
    return std::nullopt;
}

std::optional<qint64> number(QByteArrayView field, qint64 least, qint64 most)
{
    if (field.isEmpty() || field.size() > 18)
        return std::nullopt;
    for (const char c : field)
        if (c < '0' || c > '9')
            return std::nullopt;
    const qint64 n = QByteArray(field.data(), field.size()).toLongLong();
    if (n < least || n > most)
        return std::nullopt;
    return n;
}

// A name for the damaged file that no file has yet.
QString asideName(const QString& path, const QDateTime& now)
{
    const QString base = path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

}  // namespace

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

void LinkHistory::record(const QString& address, const LinkResult& result)
{
    auto it = index_.constFind(address);
    if (it == index_.cend()) {
        it = index_.insert(address, int(items_.size()));
        items_.push_back({address, {}});
    }
    std::vector<LinkResult>& results = items_[size_t(*it)].results;
    results.push_back(result);
    if (results.size() > size_t(kMaxResultsPerAddress))
        results.erase(results.begin(), results.end() - kMaxResultsPerAddress);
}

void LinkHistory::keepOnly(const std::function<bool(const QString&)>& listed)
{
    const auto gone = std::remove_if(items_.begin(), items_.end(), [&](const Item& item) { return !listed(item.address); });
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
    QByteArray out = kMagic;
    out.reserve(qsizetype(items_.size()) * 160);
    for (const Item& item : items_) {
        QByteArray address;
        appendEscaped(address, item.address);
        for (const LinkResult& r : item.results) {
            out += address;
            out += '\t';
            out += QByteArray::number(r.time);
            out += '\t';
            out += laneKeyLatin1(r.lane);
            out += '\t';
            out += QByteArray::number(r.status);
            out += '\t';
            appendEscaped(out, r.newAddress);
            out += '\t';
            appendEscaped(out, r.evidence);
            out += '\n';
        }
    }
    return out;
}

std::optional<LinkHistory> LinkHistory::fromBytes(QByteArrayView bytes)
{
    if (!bytes.startsWith(QByteArrayView(kMagic)) || !bytes.endsWith('\n'))
        return std::nullopt;
    LinkHistory history;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The results of one address follow each other: its text is decoded once.
    QByteArrayView lastAddressBytes;
    QString lastAddress;
    qsizetype at = kMagic.size();
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        const QByteArrayView line = bytes.sliced(at, end - at);
        at = end + 1;
        QByteArrayView fields[kFieldsPerLine];
        qsizetype from = 0;
        for (int f = 0; f < kFieldsPerLine; ++f) {
            const qsizetype tab = f + 1 < kFieldsPerLine ? line.indexOf('\t', from) : line.size();
            if (tab < 0)
                return std::nullopt;
            fields[f] = line.sliced(from, tab - from);
            from = tab + 1;
        }
        if (fields[kFieldsPerLine - 1].contains('\t'))
            return std::nullopt;
        if (fields[0] != lastAddressBytes || lastAddress.isEmpty()) {
            const std::optional<QString> address = unescaped(fields[0], utf8);
            if (!address || address->isEmpty())
                return std::nullopt;
            lastAddress = *address;
            lastAddressBytes = fields[0];
        }
        const std::optional<qint64> time = number(fields[1], 0, qint64(1) << 40);
        const std::optional<Lane> lane = laneOfKeyBytes(fields[2]);
        const std::optional<qint64> status = number(fields[3], 0, 999);
        const std::optional<QString> newAddress = unescaped(fields[4], utf8);
        const std::optional<QString> evidence = unescaped(fields[5], utf8);
        if (!time || !lane || !status || !newAddress || !evidence)
            return std::nullopt;
        history.record(lastAddress, {*time, *lane, int(*status), *newAddress, *evidence});
    }
    return history;
}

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
        read = LinkHistory::fromBytes(bytes);
    if (read) {
        loaded.history = std::move(*read);
        return loaded;
    }
    const QString aside = asideName(path, now);
    if (QFile::rename(path, aside))
        loaded.warning = QStringLiteral("リンクの履歴ファイルが壊れているので %1 として残し、新しく始めます").arg(aside);
    else {
        loaded.warning = QStringLiteral("リンクの履歴ファイルが壊れていて、名前を変えられません: %1").arg(path);
        loaded.canSave = false;
    }
    return loaded;
}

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
