/*
 * Turns the link history into the rows of the dead-link list and keeps them right while the store
 * changes. deadLinkRowOf judges one address by its stored results; deadLinkRows runs it over the
 * main list and sorts by rank. The model then listens to the store: each notice is worked out row
 * by row first, and only afterwards are rows_ altered and the views told, by a plain data change
 * when rows keep their places or by a layout change when some go or move.
 */
#include "fetch/dead_links.h"

#include "store/tsm.h"
#include "web/history_keeper.h"
#include "web/archive_run.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace {

// The order of the list: what needs the user first comes first.
int rank(const DeadLinkRow& row)
{
    // The dead state is tested before the lane, so a row that is both Suspect and Moved ranks 1,
    // not 2.
    if (row.dead == DeadState::Confirmed)
        return 0;
    if (row.dead == DeadState::Suspect)
        return 1;
    if (row.latest.lane == Lane::Moved || row.latest.lane == Lane::MovedHome)
        return 2;
    return 3;
}

// Shows the time in the local zone, with no leading zero on the hour: five past nine in the
// morning ends in "9:05".
QString timeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy/MM/dd H:mm"));
}

}  // namespace

// Gives nothing for an address that was never checked or whose latest check was alive. The row's
// identity fields keep their defaults, so a caller has to fill them in before the row can be
// matched to the list or the store.
std::optional<DeadLinkRow> deadLinkRowOf(const QString& title, const QString& address, const LinkHistory& history)
{
    const std::vector<LinkResult>* results = history.results(address);
    if (!results || results->empty() || results->back().lane == Lane::Alive)
        return std::nullopt;
    DeadLinkRow row;
    row.title = title;
    row.address = address;
    row.latest = results->back();
    row.dead = deadStateOf(*results);
    // Walks back from the newest result while the lane stays the same. With the lanes Alive,
    // Moved, Moved it stops at the second result: since is that one's time and checks is 2. The
    // latest result always matches itself, so first never stays at end().
    auto first = results->end();
    while (first != results->begin() && (first - 1)->lane == row.latest.lane)
        --first;
    row.since = first->time;
    row.checks = int(results->end() - first);
    if (const ArchiveResult* archive = history.archive(address))
        row.archive = *archive;
    return row;
}

std::vector<DeadLinkRow> deadLinkRows(const std::vector<ListRow>& rows, const LinkHistory& history)
{
    std::vector<DeadLinkRow> list;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::optional<DeadLinkRow> row =
            deadLinkRowOf(rows[r].fields[field::Title], rows[r].fields[field::Url], history);
        if (!row)
            continue;
        row->rowId = rows[r].id;
        row->entryId = rows[r].entryId;
        row->listRow = int(r);
        list.push_back(std::move(*row));
    }
    // The sort has to be stable: rows of equal rank keep their main-list order, which storeChanged
    // reproduces through listRow.
    std::stable_sort(list.begin(), list.end(),
                     [](const DeadLinkRow& a, const DeadLinkRow& b) { return rank(a) < rank(b); });
    return list;
}

// The dead state's text wins; the lane's text is the fallback when that is empty.
QString verdictText(const LinkResult& latest, DeadState dead)
{
    const QString deadText = deadStateText(dead);
    return deadText.isEmpty() ? laneText(latest.lane) : deadText;
}

QString evidenceText(const LinkResult& latest)
{
    if (latest.newAddress.isEmpty())
        return latest.evidence;
    return latest.evidence + QStringLiteral(" → ") + latest.newAddress;
}

// Unlike a row of the list, an address whose latest check was alive gets a text too; only one
// without results gets none.
QString resultToolTip(const LinkHistory& history, const QString& address)
{
    const std::vector<LinkResult>* results = history.results(address);
    if (!results || results->empty())
        return {};
    const LinkResult& latest = results->back();
    const QString text = verdictText(latest, deadStateOf(*results));
    const QString evidence = evidenceText(latest);
    return evidence.isEmpty() ? text : text + QStringLiteral(": ") + evidence;
}

DeadLinkModel::~DeadLinkModel()
{
    // The listener captures this, so it must be gone before the model is.
    follow(nullptr, nullptr);
}

void DeadLinkModel::setRows(std::vector<DeadLinkRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void DeadLinkModel::follow(TSM* store, const LinkHistory* history)
{
    // The old store is left before the new one is taken, so the model has at most one listener.
    // That store must therefore still exist at this point.
    if (store_)
        store_->stopListening(listener_);
    // Without a history no row could be made again, so the store isn't followed either;
    // storeChanged can rely on history_ being set.
    store_ = history ? store : nullptr;
    history_ = history;
    if (store_)
        listener_ = store_->listen([this](const StoreNotice& notice) { storeChanged(notice); });
}

void DeadLinkModel::storeChanged(const StoreNotice& notice)
{
    const bool titles = notice.replaced || notice.changes(field::Title);
    const bool addresses = notice.replaced || notice.changes(field::Url);
    // Only the title and address columns come from the store. A replaced store counts as a change
    // of both for every row, whatever ids the notice lists.
    const bool shownChanged = (titles || addresses) && (notice.replaced || !notice.changed.empty());
    if (!shownChanged && notice.removed.empty())
        return;
    const QSet<EntryId> changed(notice.changed.cbegin(), notice.changed.cend());

    // What becomes of each row: kept as it is, made again, or dropped.
    enum class Fate { Kept, Changed, Dropped };
    std::vector<Fate> fates(rows_.size(), Fate::Kept);
    std::vector<DeadLinkRow> remade;  // the Changed rows' new versions, top to bottom
    bool dropped = false;
    bool reordered = false;
    int top = int(rows_.size());
    int bottom = -1;
    for (size_t r = 0; r < rows_.size(); ++r) {
        const DeadLinkRow& row = rows_[r];
        // A row acts on its entry, or on the first of its letter-case twins,
        // and shows what was done to that.
        const int k = store_->entryActedOn(row.entryId);
        // Asked for each row whatever the notice says was removed, since a row whose own entry
        // went may still act on a twin.
        if (k < 0) {
            fates[r] = Fate::Dropped;
            dropped = true;
            continue;
        }
        // The id compared is that of the entry acted on, not row.entryId, so a change to the twin
        // reaches the row as well.
        if (!shownChanged || (!notice.replaced && !changed.contains(store_->idAt(k))))
            continue;
        // A field the notice doesn't mention keeps the row's own text instead of being read from
        // the store.
        const QString& title = titles ? store_->field(k, field::Title) : row.title;
        const QString& address = addresses ? store_->field(k, field::Url) : row.address;
        if (title == row.title && address == row.address)
            continue;
        std::optional<DeadLinkRow> again = deadLinkRowOf(title, address, *history_);
        if (!again) {
            fates[r] = Fate::Dropped;
            dropped = true;
            continue;
        }
        // The remade row keeps its identity and its old place in the main list; listRow is what
        // settles ties if the rows are sorted again below.
        again->rowId = row.rowId;
        again->listRow = row.listRow;
        again->entryId = row.entryId;
        // Must compare before remade takes the new row by move.
        reordered = reordered || rank(*again) != rank(row);
        fates[r] = Fate::Changed;
        remade.push_back(std::move(*again));
        top = std::min(top, int(r));
        bottom = std::max(bottom, int(r));
    }

    if (!dropped && !reordered) {
        if (bottom < 0)
            return;
        // remade is in row order, so one iterator stepping at each Changed row pairs them up.
        auto next = remade.begin();
        for (size_t r = 0; r < rows_.size(); ++r)
            if (fates[r] == Fate::Changed)
                rows_[r] = std::move(*next++);
        // One range covers all the changes: with rows 2 and 5 remade it runs from 2 to 5, and the
        // kept rows between are merely redrawn.
        emit dataChanged(index(top, 0), index(bottom, ColumnCount - 1));
        return;
    }

    // Rows gone or moved: one change of the layout, the selection and the
    // current row following the rows that stay.
    emit layoutAboutToBeChanged();
    std::vector<DeadLinkRow> rows;
    std::vector<int> from;  // the old position of each row in rows
    rows.reserve(rows_.size());
    from.reserve(rows_.size());
    auto next = remade.begin();
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (fates[r] == Fate::Dropped)
            continue;
        // Moving the elements out leaves rows_ at its old length, which the position map below
        // still needs.
        rows.push_back(fates[r] == Fate::Changed ? std::move(*next++) : std::move(rows_[r]));
        from.push_back(int(r));
    }
    if (reordered) {
        // The order a list made afresh would have: by rank, then by the
        // place in the main list.
        std::vector<size_t> order(rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Sorting positions instead of rows lets from be rearranged in the same way. A row of rank
        // 0 from list row 40 comes before one of rank 2 from list row 3.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return std::pair(rank(rows[a]), rows[a].listRow) < std::pair(rank(rows[b]), rows[b].listRow);
        });
        std::vector<DeadLinkRow> sorted;
        std::vector<int> sortedFrom;
        sorted.reserve(rows.size());
        sortedFrom.reserve(rows.size());
        for (const size_t i : order) {
            sorted.push_back(std::move(rows[i]));
            sortedFrom.push_back(from[i]);
        }
        rows = std::move(sorted);
        from = std::move(sortedFrom);
    }
    // Turns from around, with -1 for a dropped row. If row 1 of four is dropped and the order
    // stays, from is 0, 2, 3 and newRowOf is 0, -1, 1, 2, so an index on row 3 moves to row 2.
    std::vector<int> newRowOf(rows_.size(), -1);
    for (size_t i = 0; i < from.size(); ++i)
        newRowOf[size_t(from[i])] = int(i);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        const int r = old.row() < int(newRowOf.size()) ? newRowOf[size_t(old.row())] : -1;
        // An invalid index tells Qt that the row is gone, so the selection lets go of it.
        after.push_back(r < 0 ? QModelIndex() : createIndex(r, old.column()));
    }
    // The rows and the persistent indexes must both be in their new state before layoutChanged, as
    // views read them then.
    rows_ = std::move(rows);
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void DeadLinkModel::updateArchives(const LinkHistory& history)
{
    for (DeadLinkRow& row : rows_) {
        const ArchiveResult* archive = history.archive(row.address);
        // A look-up the history no longer has is cleared from the row, not left standing.
        row.archive = archive ? std::optional(*archive) : std::nullopt;
    }
    // With no rows the last index would be row -1.
    if (!rows_.empty())
        emit dataChanged(index(0, Archive), index(int(rows_.size()) - 1, Archive));
}

int DeadLinkModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int DeadLinkModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeadLinkModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole))
        return {};
    const DeadLinkRow& row = rows_[size_t(index.row())];
    switch (index.column()) {
        case Title:
            return row.title;
        case Address:
            return row.address;
        case VerdictColumn:
            return verdictText(row.latest, row.dead);
        case Evidence:
            return evidenceText(row.latest);
        case Since:
            return timeText(row.since);
        case Checks:
            return row.checks;
        case Archive:
            // The copy's address where its date is shown.
            if (role == Qt::ToolTipRole && row.archive && !row.archive->copy.isEmpty())
                return row.archive->copy;
            return archiveCellText(row.archive ? &*row.archive : nullptr);
        default:
            return {};
    }
}

QVariant DeadLinkModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The captions stand in the order of the Column enum; a column added or moved there needs the
    // same here.
    static const char* const captions[ColumnCount] = {"タイトル", "アドレス", "判定",      "根拠",
                                                      "いつから", "回数",     "アーカイブ"};
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return QString::fromUtf8(captions[section]);
}
