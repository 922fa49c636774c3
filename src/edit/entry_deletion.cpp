#include "edit/entry_deletion.h"

#include "list/list_model.h"
#include "platform/platform.h"

#include <QHash>

#include <algorithm>

namespace edit {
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

EntryDeletionOutcome deleteEntries(ChangeApplier& changes, const TSM& store, ListModel& rows,
                                   const std::vector<int>& selectedRows, const FileDeletion& files)
{
    std::vector<int> order = deletionOrder(selectedRows);
    order.erase(std::remove_if(order.begin(), order.end(), [&](int r) { return r < 0 || r >= rows.rowCount(); }),
                order.end());

    std::vector<EntryId> rowEntries;
    rowEntries.reserve(order.size());
    for (int r : order)
        rowEntries.push_back(rows.row(r).entryId);
    const std::vector<int> entries = entriesForRows(store, rowEntries);

    Change change;
    change.kind = ChangeKind::Deletion;
    std::vector<EntryId> removed;
    removed.reserve(order.size());
    // The paths and titles of the rows whose files are deleted, in the
    // order of their operations.
    QStringList paths;
    QStringList titles;
    // Rows the store's notice will not take: no entry, or a twin's removed.
    std::vector<quint64> leftRows;
    for (size_t i = 0; i < order.size(); ++i) {
        const ListRow& row = rows.row(order[i]);
        if (entries[i] < 0 || store.idAt(entries[i]) != row.entryId)
            leftRows.push_back(row.id);
        if (entries[i] < 0)
            continue;
        removed.push_back(store.idAt(entries[i]));
        if (!files.deleteFiles)
            continue;
        change.files.push_back(FileOperation::remove(row.fields[field::FilePath]));
        paths.append(row.fields[field::FilePath]);
        titles.append(row.fields[field::Title]);
    }
    EntryDeletionOutcome outcome;
    outcome.entriesRemoved = int(removed.size());
    if (!removed.empty())
        change.steps.push_back(StoreStep::remove(std::move(removed)));

    // Failures come in the order of the operations, so each is the next
    // operation of its path.
    qsizetype next = 0;
    const auto report = [&](const FileFailure& failure) {
        while (next < paths.size() && paths[next] != failure.path)
            ++next;
        const QString title = next < titles.size() ? titles[next++] : QString();
        return files.reportFailure ? files.reportFailure(title) : true;
    };
    const int rowsBefore = rows.rowCount();
    outcome.applied = changes.apply(std::move(change), report);

    std::vector<int> left;
    for (const quint64 id : leftRows)
        if (const int r = rows.findRow(id); r >= 0)
            left.push_back(r);
    if (!left.empty())
        rows.removeRowsAt(std::move(left));
    outcome.rowsRemoved = rowsBefore - rows.rowCount();
    outcome.filesDeleted = outcome.applied.filesDone;
    outcome.filesFailed = int(outcome.applied.failures.size());
    return outcome;
}

}  // namespace edit
