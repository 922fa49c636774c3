#include "import/favorites_scan.h"

#include "platform/platform.h"
#include "store/file_access.h"
#include "store/path_index.h"
#include "store/text_file.h"
#include "web/shortcut_file.h"

#include <QDir>
#include <QFileInfo>

void ScanFolder(const QString& folder, ScanLists& lists)
{
    const QString base = platform::withoutTrailingSeparator(folder);
    const QFileInfoList items =
        QDir(base).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& item : items) {
        const QString path = base + QLatin1Char('/') + item.fileName();
        if (item.isDir()) {
            const QString canonical = item.canonicalFilePath();
            if (canonical.isEmpty() || lists.seen.contains(canonical))
                continue;  // a link back into the tree, or a dangling one
            lists.seen.insert(canonical);
            lists.folders.append(path);
        } else if (!item.isFile()) {
            // A FIFO, a socket or a device (a link to one alike) cannot be a
            // shortcut, and opening a FIFO to read it would wait for a
            // writer; a dangling link leads nowhere.
            continue;
        } else if (isHiddenName(item.fileName())) {
            continue;  // hidden
        } else if (!isOneLine(path)) {
            continue;  // the data file holds one field per line
        } else {
            lists.files.append(path);
        }
    }
    collectWindowsNames(base, lists.windowsNames);
}

ScanLists scanFavorites(const QString& root)
{
    ScanLists lists;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (!canonicalRoot.isEmpty())
        lists.seen.insert(canonicalRoot);
    ScanFolder(root, lists);
    for (int i = 0; i < lists.folders.size(); ++i)
        ScanFolder(lists.folders[i], lists);
    return lists;
}

QString titleOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < slash + 2)
        return {};
    return path.mid(slash + 1, dot - slash - 1);
}

QString updatedTextOf(const QString& path, const QDateTime& now)
{
    QDateTime written;
    if (!platform::dosFileTime(path, written) && !platform::dosFileTime(platform::shortPathOf(path), written))
        written = now;
    return written.toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

QString folderNameOf(const QString& path, const QString& root)
{
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
    if (folder == root)
        return {};
    return QFileInfo(folder).fileName();
}

PlannedImport planFavoritesImport(const TSM& store, const QString& root, const QString& initialColor,
                                  const std::function<void(int, const ImportCounts&)>& progress,
                                  const RenameAsk& askRename)
{
    ScanLists lists = scanFavorites(root);
    PlannedImport plan;
    ImportCounts& counts = plan.counts;
    counts.notImported = renameWindowsNames(lists, root, askRename);
    counts.files = int(lists.files.size());
    counts.folders = int(lists.folders.size());
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<PlacedEntry> added;
    // The paths of the entries planned so far, by their place in added:
    // two files whose paths differ only in letter case could not be told
    // apart later, so the second counts as held.
    PathIndex planned;
    planned.reserve(size_t(counts.files));
    const auto plannedAt = [&added](int k) { return QStringView(added[size_t(k)].fields[field::FilePath]); };
    // The new entries lie together in memory in store order, as appended
    // or loaded ones do.
    EntryChunks chunks;
    for (int i = 0; i < counts.files; ++i) {
        if (progress)
            progress(i, counts);
        const QString& path = lists.files[i];
        if (store.findEntry(path) >= 0 || planned.find(
                                              path, [](quint64 k) { return int(k); }, plannedAt) >= 0)
            continue;
        QString url = readShortcutUrl(path);
        if (url.isEmpty())
            url = readShortcutUrl(platform::shortPathOf(path));
        Entry entry;
        entry[field::Title] = titleOfPath(path);
        entry[field::FilePath] = path;
        entry[field::Url] = url;
        entry[field::Color] = initialColor;
        entry[field::Updated] = updatedTextOf(path, now);
        entry[field::Folder] = folderNameOf(path, root);
        const int k = int(added.size());
        added.push_back({store.entryCount() + k, kNoEntry, SharedEntry::placedIn(entry, chunks)});
        planned.add(path, quint64(k));
        ++counts.imported;
    }
    plan.step = StoreStep::insert(std::move(added));
    return plan;
}

ImportCounts importFavorites(TSM& store, const QString& root, const QString& initialColor,
                             const std::function<void(int, const ImportCounts&)>& progress, const RenameAsk& askRename)
{
    PlannedImport plan = planFavoritesImport(store, root, initialColor, progress, askRename);
    store.apply({std::move(plan.step)});
    return plan.counts;
}
