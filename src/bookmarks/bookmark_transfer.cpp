/*
 * Turns a bookmark file into shortcuts below the Favorites folder, and the store's entries back
 * into links. readBookmarkFileAt loads and parses the file; writeShortcuts, countShortcuts and
 * planShortcuts then all go through runShortcuts, which differs between them only in the writer's
 * mode, so their numbers are made alike. The resulting ShortcutCounts feed the question before an
 * import and the report after it. With a plan, the files are written later, and countFailure
 * corrects the counts for a file that fails.
 */
#include "bookmarks/bookmark_transfer.h"

#include "bookmarks/shortcut_writer.h"
#include "platform/app_error.h"
#include "store/file_access.h"
#include "web/web_address.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A bookmark file larger than this is refused before it is read: the largest
// exports with icons are a few tens of megabytes.
constexpr qint64 kMaxBookmarkFileBytes = 512LL * 1024 * 1024;

// Why a link does not become a shortcut; empty when it does.
QString refusalOf(const BookmarkLink& link)
{
    if (link.url.isEmpty())
        return QStringLiteral("アドレスがない");
    if (!isWebAddress(link.url)) {
        const qsizetype colon = link.url.indexOf(QLatin1Char(':'));
        if (colon > 0 && colon <= 32)
            return QStringLiteral("http/https 以外のアドレス (%1:)").arg(link.url.left(colon).toLower());
        return QStringLiteral("http/https 以外のアドレス");
    }
    for (const QChar c : link.url)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("制御文字を含むアドレス");
    return {};
}

// The folders of an entry: where its shortcut lies below the Favorites
// folder; none for a shortcut elsewhere.
QStringList foldersOf(const QString& filePath, const QString& root)
{
    // The slash keeps a sibling such as /fav2/a.url from passing as part of /fav. Below /fav,
    // /fav/News/Tech/a.url gives News and Tech: the last part is the file's own name and is
    // dropped.
    const QString prefix = root + QLatin1Char('/');
    if (!filePath.startsWith(prefix))
        return {};
    QStringList parts = filePath.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    return parts;
}

// The second format takes hours of one digit, as in 9:05. The text names no zone, so it is read as
// local time; text that fits neither format gives an invalid time.
QDateTime timeOfUpdated(const QString& updated)
{
    for (const char* format : {"yyyy/MM/dd HH:mm", "yyyy/MM/dd H:mm"}) {
        const QDateTime time = QDateTime::fromString(updated, QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    return {};
}

}  // namespace

// Fails in two ways: a missing, oversized or unrecognised file gives nullopt and a message, while
// one that cannot be opened or read throws AppError. error must not be null.
std::optional<BookmarkFile> readBookmarkFileAt(const QString& path, QString* error)
{
    QByteArray bytes;
    const platform::WholeFile found = readWholeFile(path, kMaxBookmarkFileBytes, bytes);
    switch (found.kind) {
        case platform::WholeFile::Read:
            break;
        case platform::WholeFile::Missing:
        case platform::WholeFile::NotRegular:
            *error = QStringLiteral("ブックマークファイルが見つかりません: %1").arg(path);
            return std::nullopt;
        // The size is filled in before the path, so that a percent sign and digit in the path are
        // not taken for a place marker.
        case platform::WholeFile::TooLarge:
            *error = QStringLiteral("ブックマークファイルが大きすぎます (%1 バイト): %2").arg(found.size).arg(path);
            return std::nullopt;
        case platform::WholeFile::CannotOpen:
            throw AppError(QStringLiteral("ファイル \"%1\" を開けません。%2").arg(path, found.reason));
        case platform::WholeFile::CannotRead:
            throw AppError(QStringLiteral("ファイル \"%1\" を読めません。%2").arg(path, found.reason));
    }
    QString reason;
    auto bookmarks = readBookmarkFile(bytes, &reason);
    if (!bookmarks)
        *error = reason + QStringLiteral(": ") + path;
    return bookmarks;
}

namespace {

// Why a link whose shortcut could not be written was skipped.
QString writeFailure(const QString& reason)
{
    return QStringLiteral("書き込めない (%1)").arg(reason);
}

// Each link ends up either in written or under one reason in skipped, so read equals written plus
// the sum of skipped. Code that adds a new outcome has to keep this balance.
ShortcutCounts runShortcuts(const BookmarkFile& bookmarks, const QString& root, ShortcutWriter::Mode mode,
                            ShortcutPlan* plan = nullptr)
{
    ShortcutCounts counts;
    counts.read = int(bookmarks.links.size()) + bookmarks.tooDeep;
    counts.truncated = bookmarks.truncated;
    for (auto it = bookmarks.skipped.cbegin(); it != bookmarks.skipped.cend(); ++it) {
        counts.read += it.value();
        counts.skipped[it.key()] += it.value();
    }
    ShortcutWriter writer(root, mode);
    const auto countRenamed = [&counts](unsigned changes) {
        if (changes == 0)
            return;
        ++counts.renamed;
        for (const QString& how : nameChangeTexts(changes))
            ++counts.renamedHow[how];
    };
    for (const BookmarkLink& link : bookmarks.links) {
        QString reason = refusalOf(link);
        if (reason.isEmpty()) {
            const ShortcutResult result = writer.write(link);
            // Folder changes count whatever becomes of the shortcut itself.
            for (const unsigned changes : result.folderChanges)
                countRenamed(changes);
            countRenamed(result.changes);
            if (result.kind == ShortcutResult::Written) {
                ++counts.written;
                // Pushed only for a Written result, to keep the positions in step with the plan's
                // files; countFailure looks a file's changes up by that index.
                if (plan)
                    plan->nameChanges.push_back(result.changes);
                continue;
            }
            reason = result.kind == ShortcutResult::AlreadyThere ? kShortcutThere : writeFailure(result.reason);
            // Adds 1 for a failure and 0 for a shortcut already there, which is skipped but is no
            // error.
            counts.failed += result.kind == ShortcutResult::Failed;
        }
        ++counts.skipped[reason];
    }
    // These links never reached the loop; they were added to read at the start, and this gives
    // them their reason.
    if (bookmarks.tooDeep > 0)
        counts.skipped[QStringLiteral("フォルダが深すぎる (%1 段まで)").arg(kMaxBookmarkDepth)] += bookmarks.tooDeep;
    if (plan)
        plan->files = writer.takePlanned();
    return counts;
}

void makeFavoritesFolder(const QString& root)
{
    if (!QFileInfo(root).isDir() && !QDir().mkpath(root))
        throw AppError(QStringLiteral("お気に入りフォルダを作れません: %1").arg(root));
}

}  // namespace

ShortcutCounts writeShortcuts(const BookmarkFile& bookmarks, const QString& root)
{
    makeFavoritesFolder(root);
    return runShortcuts(bookmarks, root, ShortcutWriter::Mode::Write);
}

// Unlike its two neighbours it does not make root first, so root may still be missing here.
ShortcutCounts countShortcuts(const BookmarkFile& bookmarks, const QString& root)
{
    return runShortcuts(bookmarks, root, ShortcutWriter::Mode::Count);
}

ShortcutPlan planShortcuts(const BookmarkFile& bookmarks, const QString& root)
{
    makeFavoritesFolder(root);
    ShortcutPlan plan;
    plan.counts = runShortcuts(bookmarks, root, ShortcutWriter::Mode::Plan, &plan);
    return plan;
}

// Moves one file from written to skipped, which leaves their sum equal to read. Call it at most
// once for a file, since each call subtracts again. Only the changes to the file's own title are
// taken back; those of its folders stay counted, as the folders were made with the plan.
void ShortcutPlan::countFailure(size_t file, const QString& reason)
{
    --counts.written;
    ++counts.failed;
    ++counts.skipped[writeFailure(reason)];
    // A shortcut that was not written kept no name of its own to report.
    const unsigned changes = file < nameChanges.size() ? nameChanges[file] : 0;
    if (changes == 0)
        return;
    --counts.renamed;
    // A change whose count falls to 0 is removed, or the report would list it with a zero.
    for (const QString& how : nameChangeTexts(changes))
        if (--counts.renamedHow[how] == 0)
            counts.renamedHow.remove(how);
}

QString browserImportQuestion(const QString& source, const QString& root, const ShortcutCounts& planned)
{
    const int there = planned.skipped.value(kShortcutThere);
    // Starts below zero so the sum leaves out those already there, which have their own line: with
    // 3 there and 2 others, -3 + 5 gives 2.
    int skipped = -there;
    for (int n : planned.skipped)
        skipped += n;
    return QStringLiteral(
               "%1のブックマークを\r\nお気に入りフォルダ (%2) に取り込みますか？\r\n\r\n"
               "書き込むショートカット: %3\r\n既にあるもの: %4\r\n飛ばすもの: %5")
        .arg(source, root)
        .arg(planned.written)
        .arg(there)
        .arg(skipped);
}

QStringList importReport(const ShortcutCounts& counts, const QString& root, int added)
{
    // This total takes in failed shortcuts and those already there, since both have a reason in
    // skipped.
    int skippedTotal = 0;
    for (int n : counts.skipped)
        skippedTotal += n;
    QStringList lines = {
        QStringLiteral("読み込んだリンク: %1").arg(counts.read),
        QStringLiteral("書き込んだファイル: %1 (%2)").arg(counts.written).arg(root),
        QStringLiteral("追加した項目: %1").arg(added),
        QStringLiteral("飛ばしたリンク: %1").arg(skippedTotal),
    };
    // QMap iterates by key, so the reasons come sorted by their text, not by how often they
    // occurred.
    for (auto it = counts.skipped.cbegin(); it != counts.skipped.cend(); ++it)
        lines << QStringLiteral("  %1: %2").arg(it.key()).arg(it.value());
    if (counts.renamed > 0) {
        lines << QStringLiteral("名前を変えたもの: %1 (Windows で使えない文字など)").arg(counts.renamed);
        for (auto it = counts.renamedHow.cbegin(); it != counts.renamedHow.cend(); ++it)
            lines << QStringLiteral("  %1: %2").arg(it.key()).arg(it.value());
    }
    if (counts.truncated)
        lines << QStringLiteral("ブックマークファイルが途中で終わっています: 読めたところまでを取り込みました");
    return lines;
}

QString exportDepthNote(int cutDeep)
{
    if (cutDeep <= 0)
        return {};
    return QStringLiteral("フォルダが深すぎる項目: %1 (%2 段目のフォルダに書き出しました)")
        .arg(cutDeep)
        .arg(kMaxBookmarkDepth);
}

// Links come in the store's order, one for each entry. added stays invalid: only the updated time
// is read, and it goes into modified. A shortcut outside root gets no folders and so counts as a
// link at the top.
std::vector<BookmarkLink> linksOfStore(const TSM& store, const QString& root)
{
    std::vector<BookmarkLink> links;
    links.reserve(size_t(store.entryCount()));
    for (int e = 0; e < store.entryCount(); ++e) {
        BookmarkLink link;
        link.folders = foldersOf(store.field(e, field::FilePath), root);
        link.title = store.field(e, field::Title);
        link.url = store.field(e, field::Url);
        link.modified = timeOfUpdated(store.field(e, field::Updated));
        links.push_back(std::move(link));
    }
    return links;
}
