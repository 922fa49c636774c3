/*
 * Takes the names that are not UTF-8 from being noticed during the scan to being imported or
 * reported. ScanFolder calls collectWindowsNames for each folder it lists; renameWindowsNames then
 * works through lists.windowsNames, asking at most once, and feeds renamed files and folders back
 * into the same ScanLists that the import plan reads next. Walking a renamed folder calls
 * ScanFolder again, which may add further names to the list being worked through, so one loop
 * reaches nested folders too.
 */
#include "import/windows_names.h"

#include "import/favorites_scan.h"
#include "platform/raw_names.h"

#include <QFileInfo>

namespace {

constexpr qsizetype kNamesInQuestion = 5;

// folder must be root itself or lie below it, and root must end without a separator. With root
// "/h/Fav" and folder "/h/Fav/a/b" the result is "a/b/"; for root itself it is empty.
QString belowRoot(const QString& folder, const QString& root)
{
    return folder.size() > root.size() ? folder.mid(root.size() + 1) + QLatin1Char('/') : QString();
}

QString manyMoreText(qsizetype more)
{
    return QStringLiteral("ほか %1 件").arg(more);
}

// A renamed folder is walked as the scan walks any folder: once, unless it
// leads back into the tree.
void walkRenamedFolder(const QString& path, ScanLists& lists)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || lists.seen.contains(canonical))
        return;
    // Marked before the walk, so that ScanFolder skips a link inside the folder that leads back to
    // it.
    lists.seen.insert(canonical);
    const qsizetype first = lists.folders.size();
    lists.folders.append(path);
    // Starts at the folder just added: those before it have been scanned, and ScanFolder appends
    // the subfolders it finds for this loop to reach.
    for (qsizetype i = first; i < lists.folders.size(); ++i)
        ScanFolder(lists.folders[i], lists);
}

}  // namespace

QByteArray WindowsName::bytePath() const
{
    return platform::bytePath(folder) + '/' + name;
}

std::optional<QString> WindowsName::utf8Name() const
{
    return platform::ansiFileName(name);
}

QString WindowsName::shown(const QString& root) const
{
    return belowRoot(folder, root) + platform::escapedName(name) + (isFolder ? QStringLiteral("/") : QString());
}

void collectWindowsNames(const QString& folder, std::vector<WindowsName>& names)
{
    // The UTF-8 names are the scan's own.
    for (const platform::RawEntry& entry : platform::rawEntries(platform::bytePath(folder), true)) {
        const bool isFolder = entry.kind == platform::RawKind::Folder;
        if (isFolder || (entry.kind == platform::RawKind::File && !entry.name.startsWith('.')))
            names.push_back({folder, entry.name, isFolder});
    }
}

QString renameQuestion(const std::vector<WindowsName>& names, const QString& root)
{
    QString text = QStringLiteral(
        "ファイル名が Windows の文字コードのままです(Windows で作った zip から出した名前など)。\r\n"
        "このままでは取り込めません。\r\n\r\n");
    // Eight names give five lines and then "ほか 3 件".
    const qsizetype shown = std::min<qsizetype>(qsizetype(names.size()), kNamesInQuestion);
    for (qsizetype i = 0; i < shown; ++i) {
        const WindowsName& name = names[size_t(i)];
        text += QStringLiteral("　") + belowRoot(name.folder, root) + name.utf8Name().value_or(QString()) +
                (name.isFolder ? QStringLiteral("/") : QString()) + QStringLiteral("\r\n");
    }
    if (qsizetype(names.size()) > shown)
        text += QStringLiteral("　") + manyMoreText(qsizetype(names.size()) - shown) + QStringLiteral("\r\n");
    text += QStringLiteral(
        "\r\nこれらの名前を UTF-8 の名前に変えて取り込みますか？\r\n"
        "(名前を変えたフォルダの中の名前も同じように変えます。\r\n"
        "　同じ名前がすでにあるものは変えずに、取り込めなかったものとしてお知らせします)");
    return text;
}

QStringList renameWindowsNames(ScanLists& lists, const QString& root, const RenameAsk& ask)
{
    std::vector<WindowsName> decodable;
    for (const WindowsName& name : lists.windowsNames)
        if (name.utf8Name())
            decodable.push_back(name);
    // Without a decodable name, or with no ask given, nothing is asked and nothing renamed. The
    // one answer also covers names met later inside renamed folders.
    const bool rename = !decodable.empty() && ask && ask(decodable);

    QStringList left;
    // The list grows while walked: a renamed folder adds the names it holds.
    for (size_t i = 0; i < lists.windowsNames.size(); ++i) {
        const WindowsName name = lists.windowsNames[i];  // a copy: the list may grow
        const std::optional<QString> utf8 = name.utf8Name();
        if (!utf8) {
            left << name.shown(root) + QStringLiteral("：名前を読めません");
            continue;
        }
        // For a name met inside a renamed folder, name.folder is already the new UTF-8 path,
        // because the walk started from target.
        const QString target = name.folder + QLatin1Char('/') + *utf8;
        if (!rename) {
            left << name.shown(root) + QStringLiteral("(") + *utf8 + QStringLiteral(")");
            continue;
        }
        QString reason;
        // A folder that fails here is not walked, so its one line in the report stands for what it
        // holds as well.
        if (!platform::renameNoReplace(name.bytePath(), platform::bytePath(target), &reason)) {
            left << name.shown(root) + QStringLiteral("：") + *utf8 + QStringLiteral(" に変えられません。") + reason;
            continue;
        }
        if (name.isFolder)
            walkRenamedFolder(target, lists);
        else
            lists.files.append(target);
    }
    return left;
}

QStringList notImportedReport(const QStringList& names, qsizetype shownAtMost)
{
    if (names.isEmpty())
        return {};
    QStringList lines{QStringLiteral("名前が UTF-8 でないため取り込まなかったもの: %1 件").arg(names.size())};
    // With 25 names and a limit of 20 the report has 22 lines: the heading, 20 names and "ほか 5 件".
    const qsizetype shown = std::min(names.size(), shownAtMost);
    for (qsizetype i = 0; i < shown; ++i)
        lines << QStringLiteral("　") + names[i];
    if (names.size() > shown)
        lines << QStringLiteral("　") + manyMoreText(names.size() - shown);
    return lines;
}
