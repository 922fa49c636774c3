#include "import/favorites_scan.h"

#include "platform/platform.h"
#include "store/file_access.h"
#include "store/text_file.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Internet shortcuts are a few hundred bytes; a video or an archive in the
// folder must not be read whole to find that it has no URL.
constexpr qint64 kShortcutHeadBytes = 64 * 1024;

}  // namespace

void ScanFolder(const QString& folder, ScanLists& lists)
{
    const QString base = platform::withoutTrailingSeparator(folder);
    const QFileInfoList items =
        QDir(base).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Unsorted);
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
        } else if (item.fileName().startsWith(QLatin1Char('.'))) {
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

QString readShortcutUrl(const QString& path)
{
    // Never opened with a call that can wait: the file may have become a
    // FIFO or a device since the scan listed it.
    QByteArray head;
    if (!readFileHead(path, kShortcutHeadBytes, head))
        return {};
    const QStringList lines = decodeText(head).lines;
    bool inSection = false;
    bool sectionSeen = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            if (sectionSeen)
                return {};  // only the first such section counts
            inSection = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("InternetShortcut"),
                                                                       Qt::CaseInsensitive) == 0;
            sectionSeen = inSection;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(QLatin1String("URL"), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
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

ImportCounts importFavorites(TSM& store, const QString& root, const QString& initialColor,
                             const std::function<void(int, const ImportCounts&)>& progress, const RenameAsk& askRename)
{
    ScanLists lists = scanFavorites(root);
    ImportCounts counts;
    counts.notImported = renameWindowsNames(lists, root, askRename);
    counts.files = int(lists.files.size());
    counts.folders = int(lists.folders.size());
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < counts.files; ++i) {
        if (progress)
            progress(i, counts);
        const QString& path = lists.files[i];
        // Entries appended in this run are looked up too: two files whose
        // paths differ only in letter case could not be told apart later.
        if (store.findEntry(path) >= 0)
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
        store.appendEntry(entry);
        ++counts.imported;
    }
    return counts;
}
