#include "list/same_page.h"

#include "platform/both_halves.h"

#include <QHash>
#include <algorithm>

namespace {

bool isDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The port part of an authority (after the host), or empty; IPv6 hosts are
// in brackets, so the port's colon follows the closing one.
qsizetype portColon(QStringView hostPort)
{
    const qsizetype colon = hostPort.lastIndexOf(u':');
    const qsizetype bracket = hostPort.lastIndexOf(u']');
    return colon > bracket ? colon : -1;
}

}  // namespace

QString samePageAddress(const QString& url)
{
    const qsizetype colon = url.indexOf(u':');
    if (colon <= 0)
        return url;
    const QStringView scheme = QStringView(url).left(colon);
    const bool http = scheme.compare(u"http", Qt::CaseInsensitive) == 0;
    const bool https = !http && scheme.compare(u"https", Qt::CaseInsensitive) == 0;
    if ((!http && !https) || QStringView(url).mid(colon + 1, 2) != u"//")
        return url;

    const qsizetype hostFrom = colon + 3;
    qsizetype hostTo = hostFrom;
    while (hostTo < url.size() && url[hostTo] != u'/' && url[hostTo] != u'?' && url[hostTo] != u'#')
        ++hostTo;
    const QStringView authority = QStringView(url).mid(hostFrom, hostTo - hostFrom);
    const qsizetype at = authority.lastIndexOf(u'@');
    const QStringView user = at < 0 ? QStringView() : authority.left(at + 1);
    QStringView hostPort = authority.mid(at + 1);
    const qsizetype portAt = portColon(hostPort);
    QStringView host = hostPort;
    QStringView port;
    if (portAt >= 0) {
        host = hostPort.left(portAt);
        port = hostPort.mid(portAt + 1);
    }
    // An empty port is the default one, as is the scheme's own number.
    if (isDigits(port) && (port.isEmpty() || port.toInt() == (http ? 80 : 443)))
        port = {};

    qsizetype end = url.indexOf(u'#', hostTo);
    if (end < 0)
        end = url.size();
    const QStringView rest = QStringView(url).mid(hostTo, end - hostTo);

    QString address;
    address.reserve(url.size());
    address += u"//";
    address += user;
    address += host.toString().toLower();
    if (!port.isEmpty()) {
        address += u':';
        address += port;
    }
    if (rest.isEmpty() || rest.front() != u'/')
        address += u'/';
    // Query strings, trailing slashes and the path's letter case name different pages on many servers.
    address += rest;
    return address;
}

void SamePages::refresh(const TSM& store)
{
    const int count = store.entryCount();
    if (count == count_ && version_ == store.version(field::Url))
        return;
    // Normalising is most of the work: both halves at once.
    std::vector<QString> normal(static_cast<size_t>(count));
    const auto normalise = [&](int from, int to) {
        for (int k = from; k < to; ++k)
            normal[size_t(k)] = samePageAddress(store.field(k, field::Url));
    };
    if (count < 10'000)
        normalise(0, count);
    else
        platform::runBothHalves([&] { normalise(0, count / 2); }, [&] { normalise(count / 2, count); });

    QHash<QString, int> idOf;
    idOf.reserve(count);
    std::vector<int> ids(static_cast<size_t>(count));
    std::vector<int> copies;  // per id: entries that point at its page
    std::vector<QString> pageOf;
    for (int k = 0; k < count; ++k) {
        auto it = idOf.find(normal[size_t(k)]);
        if (it == idOf.end()) {
            it = idOf.insert(normal[size_t(k)], int(copies.size()));
            copies.push_back(0);
            pageOf.push_back(normal[size_t(k)]);
        }
        ids[size_t(k)] = it.value();
        ++copies[size_t(it.value())];
    }
    // A page that only one entry points at never makes a group, whatever
    // the weekday: only the others are numbered, in address order.
    std::vector<int> shared;
    for (size_t id = 0; id < copies.size(); ++id)
        if (copies[id] > 1)
            shared.push_back(int(id));
    std::sort(shared.begin(), shared.end(), [&](int a, int b) { return pageOf[size_t(a)] < pageOf[size_t(b)]; });
    std::vector<int> rankOf(copies.size(), -1);
    addresses_.clear();
    addresses_.reserve(shared.size());
    for (size_t r = 0; r < shared.size(); ++r) {
        rankOf[size_t(shared[r])] = int(r);
        addresses_.push_back(pageOf[size_t(shared[r])]);
    }
    rank_.resize(size_t(count));
    for (int k = 0; k < count; ++k)
        rank_[size_t(k)] = rankOf[size_t(ids[size_t(k)])];
    count_ = count;
    version_ = store.version(field::Url);
}

DuplicateList SamePages::group(const TSM& store, const std::vector<int>& entries)
{
    refresh(store);
    inGroup_.assign(addresses_.size(), 0);
    for (int k : entries)
        if (const int r = rank_[size_t(k)]; r >= 0)
            ++inGroup_[size_t(r)];
    // Each group of two or more gets its place; then the entries are dealt
    // into their places in the order given.
    DuplicateList list;
    std::vector<int> place(addresses_.size(), -1);
    int at = 0;
    for (size_t r = 0; r < addresses_.size(); ++r) {
        if (inGroup_[r] < 2)
            continue;
        place[r] = at;
        list.groupStarts.push_back(at);
        list.addresses.push_back(addresses_[r]);
        at += inGroup_[r];
    }
    list.entries.resize(size_t(at));
    for (int k : entries) {
        const int r = rank_[size_t(k)];
        if (r >= 0 && place[size_t(r)] >= 0)
            list.entries[size_t(place[size_t(r)]++)] = k;
    }
    return list;
}

std::vector<int> groupedOrder(const std::vector<ListRow>& rows, const std::vector<int>& order)
{
    std::vector<QString> addresses(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        addresses[i] = samePageAddress(rows[i].fields[field::Url]);
    std::vector<int> grouped = order;
    std::stable_sort(grouped.begin(), grouped.end(),
                     [&](int a, int b) { return addresses[size_t(a)] < addresses[size_t(b)]; });
    return grouped;
}

DuplicateRows buildDuplicateRows(const TSM& store, const QString& weekday, int sortId, SortedEntries& sorted,
                                 SamePages& pages)
{
    const DuplicateList list =
        pages.group(store, sorted.sort(store, keptEntries(store, kTabDuplicates, weekday), sortId));
    return {rowsOf(store, list.entries), list.groupCount()};
}
