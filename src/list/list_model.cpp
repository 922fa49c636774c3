/*
 * Shows the list's rows to Qt's views and keeps them in step with the store. rows_ and colors_ run
 * in parallel, one parsed colour per row, so whatever moves or drops rows does the same to both.
 * Two lookups are built on first need, the row of an entry and the rows that act on another entry;
 * setRows, reorder and removeRowsAt mark them stale. After follow, the store's notices arrive in
 * storeChanged, which updates changed rows in place and then removes those whose entries are gone.
 */
#include "list/list_model.h"

#include <QHash>
#include <algorithm>

const char* const ListModel::kCaptions[field::Count] = {
    "タイトル", "ファイルパス", "URL", "色", "更新日時", "曜日", "フォルダ", "対象外", "特別", "予備",
};

bool ListModel::isCentred(int column)
{
    return column == field::Updated || column == field::Excluded || column == field::Special;
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : field::Count;
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return rows_[index.row()].fields[index.column()];
    case Qt::TextAlignmentRole:
        return int((isCentred(index.column()) ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (const std::optional<TColor>& color = colors_[size_t(index.row())]; color && background_)
            return background_(*color);
        return {};
    case Qt::ToolTipRole:
        if (toolTip_)
            if (QString tip = toolTip_(rows_[index.row()], index.column()); !tip.isEmpty())
                return tip;
        return {};
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= field::Count)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::fromUtf8(kCaptions[section]);
    case Qt::TextAlignmentRole:
        return int((isCentred(section) ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

void ListModel::setRows(std::vector<ListRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    rowOfIdKnown_ = false;
    twinRowsKnown_ = false;
    // Most rows share a handful of colour texts: read each text once.
    QHash<QString, std::optional<TColor>> known;
    colors_.clear();
    colors_.reserve(rows_.size());
    // Neighbouring rows mostly share the very same string: no lookup then.
    const QString* last = nullptr;
    for (const ListRow& row : rows_) {
        const QString& text = row.fields[field::Color];
        // Equal data pointers and sizes mean that both strings share one buffer, hence the same
        // text. Differing pointers prove nothing, so those rows go through the hash. last points
        // into rows_, which must stay unchanged during the loop.
        if (last && text.constData() == last->constData() && text.size() == last->size()) {
            colors_.push_back(colors_.back());
            continue;
        }
        auto at = known.constFind(text);
        if (at == known.cend())
            at = known.insert(text, TextToColor(text));
        colors_.push_back(*at);
        last = &text;
    }
    endResetModel();
}

void ListModel::setBackground(Background background)
{
    background_ = std::move(background);
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, field::Count - 1), {Qt::BackgroundRole});
}

// Must run after the row's colour text has been replaced, and emits nothing: the caller sends
// dataChanged.
void ListModel::colorChanged(int r)
{
    colors_[size_t(r)] = TextToColor(rows_[size_t(r)].fields[field::Color]);
}

// order[i] is the present row that moves to position i, and order must name every row exactly
// once, since rows are moved out of rows_. With order {2, 0, 1}, newPosition becomes {1, 2, 0}:
// the old row 0 now stands at 1.
void ListModel::reorder(const std::vector<int>& order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPosition(order.size());
    std::vector<ListRow> moved;
    std::vector<std::optional<TColor>> movedColors;
    moved.reserve(order.size());
    movedColors.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newPosition[order[i]] = int(i);
        moved.push_back(std::move(rows_[order[i]]));
        movedColors.push_back(colors_[size_t(order[i])]);
    }
    rows_ = std::move(moved);
    colors_ = std::move(movedColors);
    rowOfIdKnown_ = false;
    twinRowsKnown_ = false;
    // Views keep the selection and the current cell as persistent indexes; without this
    // translation they would stay at the old row numbers and point at other rows.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& old : from)
        to.append(index(newPosition[old.row()], old.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Compares the list row's own id, not its entry's. A hint that is still right saves the linear
// search; a stale or out-of-range one only costs that search.
int ListModel::findRow(quint64 id, int hint) const
{
    if (hint >= 0 && hint < int(rows_.size()) && rows_[hint].id == id)
        return hint;
    for (int r = 0; r < int(rows_.size()); ++r)
        if (rows_[r].id == id)
            return r;
    return -1;
}

// Positions may come unsorted, repeated or out of range. {7, 3, 4, 3} becomes {3, 4, 7} and then
// the runs (3, 4) and (7, 7).
void ListModel::removeRowsAt(std::vector<int> positions)
{
    // Above this many runs a reset is cheaper than one removal per run:
    // each removal shifts every row below it.
    constexpr size_t kMaxSeparateRuns = 32;

    const int count = int(rows_.size());
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    positions.erase(std::remove_if(positions.begin(), positions.end(), [count](int r) { return r < 0 || r >= count; }),
                    positions.end());
    if (positions.empty())
        return;
    rowOfIdKnown_ = false;
    twinRowsKnown_ = false;

    std::vector<std::pair<int, int>> runs;  // first and last row of each run, top to bottom
    for (int r : positions) {
        if (!runs.empty() && runs.back().second + 1 == r)
            runs.back().second = r;
        else
            runs.emplace_back(r, r);
    }

    if (runs.size() <= kMaxSeparateRuns) {
        // Bottom-up, so that the runs still to go keep their positions.
        for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
            beginRemoveRows({}, run->first, run->second);
            rows_.erase(rows_.begin() + run->first, rows_.begin() + run->second + 1);
            colors_.erase(colors_.begin() + run->first, colors_.begin() + run->second + 1);
            endRemoveRows();
        }
        return;
    }

    // Closes the gaps in one pass: of five rows with 1 and 3 dropped, row 2 moves to 1 and row 4
    // to 2, and kept ends at 3. next can simply advance because positions is sorted and free of
    // duplicates.
    beginResetModel();
    size_t next = 0;  // the next position to drop
    int kept = 0;
    for (int r = 0; r < count; ++r) {
        if (next < positions.size() && positions[next] == r) {
            ++next;
            continue;
        }
        if (kept != r) {
            rows_[size_t(kept)] = std::move(rows_[size_t(r)]);
            colors_[size_t(kept)] = colors_[size_t(r)];
        }
        ++kept;
    }
    rows_.resize(size_t(kept));
    colors_.resize(size_t(kept));
    endResetModel();
}

void ListModel::follow(TSM* store)
{
    // The store followed so far must still exist here, as it has to drop the listener. A null
    // store just ends the following.
    if (store_)
        store_->stopListening(listener_);
    store_ = store;
    if (store_)
        listener_ = store_->listen([this](const StoreNotice& notice) { storeChanged(*store_, notice); });
}

// Answers from a table indexed by id minus the lowest id, so its size follows the span of the ids,
// not the number of rows. Rows 0 to 2 with ids 105, 100 and 103 give idBase_ 100 and the table {1,
// -1, -1, 2, -1, 0}.
int ListModel::rowOfEntry(EntryId id) const
{
    if (!rowOfIdKnown_) {
        EntryId low = ~EntryId(0);
        EntryId high = 0;
        for (const ListRow& row : rows_)
            if (row.entryId != kNoEntry) {
                low = std::min(low, row.entryId);
                high = std::max(high, row.entryId);
            }
        idBase_ = low;
        // low stays above high when no row has an entry; the table is then empty and every lookup
        // gives -1.
        rowOfId_.assign(low > high ? 0 : size_t(high - low + 1), -1);
        for (size_t r = 0; r < rows_.size(); ++r)
            if (rows_[r].entryId != kNoEntry)
                rowOfId_[size_t(rows_[r].entryId - idBase_)] = int(r);
        rowOfIdKnown_ = true;
    }
    // An id below idBase_ wraps round to a huge slot, so the one comparison rejects ids on either
    // side of the table.
    const EntryId slot = id - idBase_;
    return slot < rowOfId_.size() ? rowOfId_[size_t(slot)] : -1;
}

void ListModel::storeChanged(const TSM& store, const StoreNotice& notice)
{
    if (!notice.changed.empty())
        showChangedEntries(store, notice);
    if (notice.removed.empty())
        return;
    // All positions are gathered before anything is removed, since a removal shifts the rows below
    // it.
    std::vector<int> gone;
    gone.reserve(notice.removed.size());
    for (const EntryId id : notice.removed)
        if (const int r = rowOfEntry(id); r >= 0)
            gone.push_back(r);
    removeRowsAt(std::move(gone));
}

const std::vector<int>& ListModel::rowsActingOnTwins(const TSM& store) const
{
    if (!store.mayHoldCaseTwins()) {
        twinRows_.clear();
        return twinRows_;
    }
    // Which entry a row acts on changes only with the rows or the paths.
    const quint64 paths = store.version(field::FilePath);
    if (twinRowsKnown_ && twinRowsPaths_ == paths)
        return twinRows_;
    twinRows_.clear();
    for (size_t r = 0; r < rows_.size(); ++r) {
        const EntryId id = rows_[r].entryId;
        // k is the position of the entry acted on. If entry 9 acts on position 0, which holds
        // entry 5, the row of entry 9 is listed; the row of entry 5 acts on itself and is not.
        if (const int k = store.entryActedOn(id); k >= 0 && store.idAt(k) != id)
            twinRows_.push_back(int(r));
    }
    twinRowsPaths_ = paths;
    twinRowsKnown_ = true;
    return twinRows_;
}

void ListModel::showChangedEntries(const TSM& store, const StoreNotice& notice)
{
    int top = int(rows_.size());
    int bottom = -1;
    const auto shown = [&](int r) {
        if (notice.changes(field::Color))
            colorChanged(r);
        top = std::min(top, r);
        bottom = std::max(bottom, r);
    };
    for (const EntryId id : notice.changed) {
        const int r = rowOfEntry(id);
        const int k = r < 0 ? -1 : store.positionOf(id);
        if (k < 0)
            continue;
        // The row shares the entry's fields again, as when it was made.
        rows_[size_t(r)].fields = store.shared(k);
        shown(r);
    }
    // Where FilePaths may differ only in letter case, a row acts on the
    // first of its twins and shows what was done to it.
    // Only the fields changed in that first twin: the row keeps its own
    // entry's others.
    if (const std::vector<int>& twinRows = rowsActingOnTwins(store); !twinRows.empty()) {
        QHash<EntryId, unsigned> changed;
        changed.reserve(qsizetype(notice.changed.size()));
        // An entry without a field mask of its own falls back to the notice's common one.
        for (size_t i = 0; i < notice.changed.size(); ++i)
            changed.insert(notice.changed[i],
                           i < notice.changedFields.size() ? notice.changedFields[i] : notice.fields);
        for (const int r : twinRows) {
            ListRow& row = rows_[size_t(r)];
            // This row already took its own entry's fields in the first loop; copying the twin's
            // over them would hide its own change.
            if (changed.contains(row.entryId))
                continue;
            const int k = store.entryActedOn(row.entryId);
            // Also 0 when the twin is not among the changed entries, which leaves the row alone.
            const unsigned fields = k < 0 ? 0 : changed.value(store.idAt(k));
            if (fields == 0)
                continue;
            for (int f = 0; f < field::Count; ++f)
                if (fields & (1u << f))
                    row.fields.set(f, store.field(k, f));
            shown(r);
        }
    }
    if (bottom < 0)
        return;
    // One notice for every changed row, all columns when the colour
    // changed (the whole row's background), else those that changed.
    int first = field::Count;
    int last = -1;
    for (int f = 0; f < field::Count; ++f)
        if (notice.changes(f)) {
            first = std::min(first, f);
            last = std::max(last, f);
        }
    if (notice.changes(field::Color)) {
        first = 0;
        last = field::Count - 1;
    }
    // Rows between the outermost changed ones are included: changes in rows 3 and 90 announce 3 to
    // 90.
    emit dataChanged(index(top, first), index(bottom, last));
}
