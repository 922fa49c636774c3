#include "edit/entry_deletion.h"

#include "web/favorite_files.h"
#include "list/list_model.h"
#include "platform/file_ops.h"
#include "platform/platform.h"
#include "store/save_policy.h"

#include <QHash>

#include <algorithm>

namespace edit {
using namespace shortcut_files;
namespace {

constexpr int kTitleChars = 40;

// The first `count` characters, a surrogate pair counting as one.
QString firstCharacters(const QString& text, int count)
{
    qsizetype end = 0;
    for (int taken = 0; taken < count && end < text.size(); ++taken)
        end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    return text.left(end);
}

}  // namespace

QString deletionTitleText(int selectedCount, const QString& title)
{
    if (selectedCount > 1)
        return QStringLiteral("選択しているすべての項目");
    return QStringLiteral("「") + firstCharacters(title, kTitleChars) + QStringLiteral("」");
}

std::vector<int> deletionOrder(std::vector<int> selectedRows)
{
    std::sort(selectedRows.begin(), selectedRows.end(), std::greater<>());
    selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
    return selectedRows;
}

std::vector<int> entriesForRows(const TSM& store, const std::vector<EntryId>& ids)
{
    std::vector<int> entries(ids.size(), -1);
    for (size_t i = 0; i < ids.size(); ++i)
        entries[i] = store.positionOf(ids[i]);
    if (!store.mayHoldCaseTwins())
        return entries;

    // Rows are grouped by their entry's folded path: a path that only one
    // row holds is answered by the store's index; several rows with one
    // path (twins in letter case) take the matching entries in store
    // order, one each, found in a single walk over the store.
    QHash<QString, std::vector<size_t>> rowsOfKey;
    rowsOfKey.reserve(qsizetype(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        if (entries[i] >= 0)
            rowsOfKey[platform::foldCase(store.field(entries[i], field::FilePath))].push_back(i);

    QHash<QString, std::vector<size_t>> shared;
    for (auto it = rowsOfKey.cbegin(); it != rowsOfKey.cend(); ++it) {
        if (it->size() == 1)
            entries[it->front()] = store.entryActedOn(ids[it->front()]);
        else
            shared.insert(it.key(), it.value());
    }
    // A row of a group takes an entry only if the walk finds one for it.
    for (const std::vector<size_t>& rows : std::as_const(shared))
        for (const size_t i : rows)
            entries[i] = -1;
    if (shared.isEmpty())
        return entries;

    QHash<QString, size_t> taken;
    for (int k = 0; k < store.entryCount(); ++k) {
        const QString key = platform::foldCase(store.field(k, field::FilePath));
        const auto rows = shared.constFind(key);
        if (rows == shared.cend())
            continue;
        size_t& next = taken[key];
        if (next < rows->size())
            entries[(*rows)[next++]] = k;
    }
    return entries;
}

EntryDeletionOutcome deleteEntries(TSM& store, ListModel& rows, const std::vector<int>& selectedRows,
                                   DataFile& dataFile, const FileDeletion& files)
{
    std::vector<int> order = deletionOrder(selectedRows);
    order.erase(std::remove_if(order.begin(), order.end(), [&](int r) { return r < 0 || r >= rows.rowCount(); }),
                order.end());

    QStringList paths;
    std::vector<EntryId> ids;
    paths.reserve(qsizetype(order.size()));
    ids.reserve(order.size());
    for (int r : order) {
        paths.append(rows.row(r).fields[field::FilePath]);
        ids.push_back(rows.row(r).entryId);
    }
    const std::vector<int> entries = entriesForRows(store, ids);

    EntryDeletionOutcome outcome;
    std::vector<int> removed;
    removed.reserve(order.size());
    bool reportsOff = false;
    for (size_t i = 0; i < order.size(); ++i) {
        if (entries[i] < 0)
            continue;
        removed.push_back(entries[i]);
        if (!files.deleteFiles)
            continue;
        if (deleteFavoriteFile(paths[qsizetype(i)], files.favorites)) {
            ++outcome.filesDeleted;
            continue;
        }
        ++outcome.filesFailed;
        if (!reportsOff && files.reportFailure)
            reportsOff = files.reportFailure(rows.row(order[i]).fields[field::Title]);
    }

    store.removeEntries(removed);
    outcome.entriesRemoved = int(removed.size());
    rows.removeRowsAt(order);
    outcome.rowsRemoved = int(order.size());
    saveAfterChange(ChangeKind::Deletion, dataFile, store);
    if (outcome.filesDeleted > 0)
        platform::notifyFolderChanged(files.favorites);
    return outcome;
}

}  // namespace edit
