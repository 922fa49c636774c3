/*
 * Packs links into one byte buffer and unpacks them on demand. addLink appends a record of folder,
 * address, title and two times, and recordAt reads the fields back in that same order, so the two
 * must change together. Folder names lie in a second buffer and become a path by following parent
 * ids up to kTop. Indexing starts at a stored mark and skips records, while the iterator carries
 * its byte position along. Text kept as markup is decoded only when linkOf or foldersOf makes a
 * string of it.
 */
#include "bookmarks/bookmark_links.h"

#include "bookmarks/bookmark_file.h"

namespace {

// Numbers in seven-bit groups, the lowest first: a small one takes a byte.
void putNumber(QByteArray& out, quint64 n)
{
    // The high bit says that another byte follows: 300 is written as 0xAC, 0x02.
    while (n >= 0x80) {
        out.append(char(0x80 | (n & 0x7F)));
        n >>= 7;
    }
    out.append(char(n));
}

// Only ever reads what putNumber wrote, so it trusts the buffer.
quint64 takeNumber(const QByteArray& in, qsizetype& at)
{
    quint64 n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = quint8(in[at++]);
        n |= quint64(byte & 0x7F) << shift;
        if (byte < 0x80)
            return n;
    }
}

// 0 for no time, else the seconds folded to a positive number, plus one.
quint64 timeNumber(const QDateTime& time)
{
    if (!time.isValid())
        return 0;
    const qint64 seconds = time.toSecsSinceEpoch();
    // Seconds 0, -1 and 1 become 1, 2 and 3. Adding one before negating keeps the lowest qint64
    // from overflowing.
    return (seconds >= 0 ? quint64(seconds) << 1 : (quint64(-(seconds + 1)) << 1) | 1) + 1;
}

QDateTime timeOfNumber(quint64 n)
{
    if (n == 0)
        return {};
    --n;
    const qint64 seconds = (n & 1) ? -qint64(n >> 1) - 1 : qint64(n >> 1);
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

void putText(QByteArray& out, QByteArrayView text)
{
    putNumber(out, quint64(text.size()));
    out.append(text);
}

// The view points into the buffer itself, so it holds only until that buffer is changed.
QByteArrayView takeText(const QByteArray& in, qsizetype& at, quint64 size)
{
    const QByteArrayView text = QByteArrayView(in).sliced(at, qsizetype(size));
    at += qsizetype(size);
    return text;
}

QString textOf(QByteArrayView bytes, bool markup)
{
    return markup ? decodeHtmlText(bytes) : QString::fromUtf8(bytes);
}

}  // namespace

int BookmarkLinks::addFolder(int parent, QByteArrayView name, Text kind)
{
    folders_.push_back({parent, names_.size()});
    // The lowest bit carries the kind: a markup name of 5 bytes is written as 11.
    putNumber(names_, (quint64(name.size()) << 1) | (kind == Text::Markup));
    names_.append(name);
    return int(folders_.size()) - 1;
}

void BookmarkLinks::addLink(int folder, QByteArrayView url, QByteArrayView title, Text kind, const QDateTime& added,
                            const QDateTime& modified)
{
    // Taken before the record is appended, so the mark is where links 0, 32, 64 and so on start.
    if (count_ % kMarkEvery == 0)
        marks_.push_back(records_.size());
    // kTop is -1, and putNumber takes no negative numbers: subtracting it stores 0 for the top and
    // id + 1 for a folder.
    putNumber(records_, quint64(folder - kTop));
    // This one bit covers the title too, which is why putText below writes a bare length.
    putNumber(records_, (quint64(url.size()) << 1) | (kind == Text::Markup));
    records_.append(url);
    putText(records_, title);
    putNumber(records_, timeNumber(added));
    putNumber(records_, timeNumber(modified));
    ++count_;
}

void BookmarkLinks::push_back(const BookmarkLink& link)
{
    // After A/B/C, a link in A/B/D keeps the ids of A and B and makes only D. Just the previous
    // path is compared, so a folder met again later gets a new id.
    qsizetype same = 0;
    while (same < link.folders.size() && same < pushedFolders_.size() && link.folders[same] == pushedFolders_[same])
        ++same;
    pushedFolders_ = link.folders;
    pushedIds_.resize(size_t(same));
    for (qsizetype d = same; d < link.folders.size(); ++d)
        pushedIds_.push_back(addFolder(d == 0 ? kTop : pushedIds_.back(), link.folders[d].toUtf8(), Text::Plain));
    addLink(pushedIds_.empty() ? kTop : pushedIds_.back(), link.url.toUtf8(), link.title.toUtf8(), Text::Plain,
            link.added, link.modified);
}

BookmarkLinks::Record BookmarkLinks::recordAt(qsizetype& at) const
{
    Record record;
    record.folder = int(takeNumber(records_, at)) + kTop;
    const quint64 urlWord = takeNumber(records_, at);
    record.markup = urlWord & 1;
    record.url = takeText(records_, at, urlWord >> 1);
    // The position is passed by reference: the inner call has moved it past the length before
    // takeText uses it.
    record.title = takeText(records_, at, takeNumber(records_, at));
    record.added = timeOfNumber(takeNumber(records_, at));
    record.modified = timeOfNumber(takeNumber(records_, at));
    return record;
}

QStringList BookmarkLinks::foldersOf(int folder) const
{
    QStringList names;
    for (int f = folder; f != kTop; f = folders_[size_t(f)].parent) {
        qsizetype at = folders_[size_t(f)].nameAt;
        const quint64 word = takeNumber(names_, at);
        names.prepend(textOf(takeText(names_, at, word >> 1), word & 1));
    }
    return names;
}

BookmarkLink BookmarkLinks::linkOf(const Record& record, QStringList folders) const
{
    return {std::move(folders), textOf(record.title, record.markup), textOf(record.url, record.markup), record.added,
            record.modified};
}

BookmarkLink BookmarkLinks::operator[](size_t index) const
{
    // Index 70 starts at mark 2 (link 64) and skips 6 records. The index must be below size().
    qsizetype at = marks_[index / kMarkEvery];
    for (size_t skip = index % kMarkEvery; skip > 0; --skip)
        recordAt(at);
    const Record record = recordAt(at);
    return linkOf(record, foldersOf(record.folder));
}

std::vector<BookmarkLink> BookmarkLinks::toVector() const
{
    std::vector<BookmarkLink> links;
    links.reserve(count_);
    for (const BookmarkLink& link : *this)
        links.push_back(link);
    return links;
}

BookmarkLink BookmarkLinks::const_iterator::operator*() const
{
    qsizetype at = at_;
    const Record record = links_->recordAt(at);
    // The cache starts at kTop - 1, which is no folder's id, so the first link read fetches its
    // names even at the top.
    if (record.folder != cachedFolder_) {
        cachedFolder_ = record.folder;
        cachedFolders_ = links_->foldersOf(record.folder);
    }
    return links_->linkOf(record, cachedFolders_);
}

BookmarkLinks::const_iterator& BookmarkLinks::const_iterator::operator++()
{
    links_->recordAt(at_);
    ++index_;
    return *this;
}
