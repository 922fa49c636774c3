#include "list/same_page.h"

#include "platform/both_halves.h"
#include "web/web_address.h"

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

// samePageAddress into address, whose room is kept from one call to the next.
void writeSamePageAddress(const QString& url, QString& address)
{
    address.resize(0);  // keeps the room, unlike clear()
    const qsizetype colon = url.indexOf(u':');
    const int defaultPort = webDefaultPort(schemeOf(url));
    if (defaultPort == 0 || QStringView(url).mid(colon + 1, 2) != u"//") {
        address += url;
        return;
    }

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
    if (isDigits(port) && (port.isEmpty() || port.toInt() == defaultPort))
        port = {};

    qsizetype end = url.indexOf(u'#', hostTo);
    if (end < 0)
        end = url.size();
    const QStringView rest = QStringView(url).mid(hostTo, end - hostTo);

    address += u"//";
    address += user;
    const bool ascii = std::all_of(host.begin(), host.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        for (QChar c : host)
            address += c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 0x20) : c;
    } else {
        address += host.toString().toLower();
    }
    if (!port.isEmpty()) {
        address += u':';
        address += port;
    }
    if (rest.isEmpty() || rest.front() != u'/')
        address += u'/';
    // Query strings, trailing slashes and the path's letter case name different pages on many servers.
    address += rest;
}

}  // namespace

QString samePageAddress(const QString& url)
{
    QString address;
    writeSamePageAddress(url, address);
    return address;
}

void SamePages::refresh(const TSM& store)
{
    const int count = store.entryCount();
    if (count == count_ && version_ == store.version(field::Url))
        return;
    // Each entry's address as a hash first, made without keeping the text:
    // most pages have one entry only, and only the others need their text.
    struct Hashed {
        size_t hash;
        int entry;
        bool operator<(const Hashed& o) const { return hash != o.hash ? hash < o.hash : entry < o.entry; }
    };
    std::vector<Hashed> hashed(static_cast<size_t>(count));
    const auto hashRange = [&](int from, int to) {
        QString address;
        for (int k = from; k < to; ++k) {
            writeSamePageAddress(store.field(k, field::Url), address);
            hashed[size_t(k)] = {qHash(address), k};
        }
    };
    if (size_t(count) < platform::kTwoThreadsFrom)
        hashRange(0, count);
    else
        platform::runBothHalves([&] { hashRange(0, count / 2); }, [&] { hashRange(count / 2, count); });
    std::sort(hashed.begin(), hashed.end());

    // Runs of one hash: the texts tell which entries share a page (a run
    // may hold more than one page if two hashes were ever equal).
    struct Page {
        QString address;
        std::vector<int> entries;
    };
    std::vector<Page> pages;
    for (size_t from = 0; from < hashed.size();) {
        size_t to = from + 1;
        while (to < hashed.size() && hashed[to].hash == hashed[from].hash)
            ++to;
        if (to - from > 1) {
            std::vector<Page> run;
            for (size_t i = from; i < to; ++i) {
                const QString address = samePageAddress(store.field(hashed[i].entry, field::Url));
                auto it = std::find_if(run.begin(), run.end(), [&](const Page& p) { return p.address == address; });
                if (it == run.end())
                    run.push_back({address, {hashed[i].entry}});
                else
                    it->entries.push_back(hashed[i].entry);
            }
            for (Page& page : run)
                if (page.entries.size() > 1)
                    pages.push_back(std::move(page));
        }
        from = to;
    }
    std::sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) { return a.address < b.address; });

    rank_.assign(size_t(count), -1);
    addresses_.clear();
    addresses_.reserve(pages.size());
    for (size_t r = 0; r < pages.size(); ++r) {
        for (int k : pages[r].entries)
            rank_[size_t(k)] = int(r);
        addresses_.push_back(std::move(pages[r].address));
    }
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
