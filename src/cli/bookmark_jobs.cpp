// --import-bookmarks: a browser's bookmark file into shortcuts and entries;
// --export-bookmarks: every entry into a bookmark file.
#include "bookmarks/bookmark_file.h"
#include "bookmarks/shortcut_writer.h"
#include "cli/job_parts.h"
#include "commands/window_settings.h"
#include "fetch/head_client.h"
#include "import/favorites_scan.h"
#include "store/ini_file.h"
#include "store/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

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
    const QString prefix = root + QLatin1Char('/');
    if (!filePath.startsWith(prefix))
        return {};
    QStringList parts = filePath.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    return parts;
}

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

int importBookmarks(const QString& file, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    TSM store;
    if (!loadStore(store, env, err))
        return ExitFailed;
    const QFileInfo info(file);
    if (!info.isFile()) {
        err << kProgram << ": ブックマークファイルが見つかりません: " << file << Qt::endl;
        return ExitFailed;
    }
    if (info.size() > kMaxBookmarkFileBytes) {
        err << kProgram << ": ブックマークファイルが大きすぎます (" << info.size() << " バイト): " << file << Qt::endl;
        return ExitFailed;
    }
    QString error;
    const auto bookmarks = readBookmarkFile(readFileBytes(file), &error);
    if (!bookmarks) {
        err << kProgram << ": " << error << ": " << file << Qt::endl;
        return ExitFailed;
    }

    const QString root = favoritesOf(env);
    if (!QFileInfo(root).isDir() && !QDir().mkpath(root)) {
        err << kProgram << ": お気に入りフォルダを作れません: " << root << Qt::endl;
        return ExitFailed;
    }
    ShortcutWriter writer(root);
    int written = 0;
    int failed = 0;
    QMap<QString, int> skipped;
    for (const BookmarkLink& link : bookmarks->links) {
        QString reason = refusalOf(link);
        if (reason.isEmpty()) {
            const ShortcutResult result = writer.write(link);
            if (result.kind == ShortcutResult::Written) {
                ++written;
                continue;
            }
            reason = result.kind == ShortcutResult::AlreadyThere
                         ? QStringLiteral("同じ名前とアドレスのショートカットが既にある")
                         : QStringLiteral("書き込めない (%1)").arg(result.reason);
            failed += result.kind == ShortcutResult::Failed;
        }
        ++skipped[reason];
    }
    if (bookmarks->tooDeep > 0)
        skipped[QStringLiteral("フォルダが深すぎる (%1 段まで)").arg(kMaxBookmarkDepth)] += bookmarks->tooDeep;

    // The menu's import, so the data file holds the new shortcuts as the
    // window would have taken them.
    const IniFile ini(env.files.settingsFile());
    const QString initialColor = readInitialColor(ini);
    const ImportCounts counts = importFavorites(store, root, initialColor);
    saveDataFile(store, env.files.dataFile());

    int skippedTotal = 0;
    for (int n : skipped)
        skippedTotal += n;
    out << "読み込んだリンク: " << bookmarks->links.size() + size_t(bookmarks->tooDeep) << Qt::endl;
    out << "書き込んだファイル: " << written << " (" << root << ")" << Qt::endl;
    out << "追加した項目: " << counts.imported << Qt::endl;
    out << "飛ばしたリンク: " << skippedTotal << Qt::endl;
    for (auto it = skipped.cbegin(); it != skipped.cend(); ++it)
        out << "  " << it.key() << ": " << it.value() << Qt::endl;
    if (bookmarks->truncated)
        out << "ブックマークファイルが途中で終わっています: 読めたところまでを取り込みました" << Qt::endl;
    // A link that could not be written (a full disk, a folder gone) is lost
    // unless the user hears of it: the job fails.
    if (failed > 0) {
        err << kProgram << ": 書き込めないショートカットがありました (" << failed << " 件): " << root << Qt::endl;
        return ExitFailed;
    }
    return ExitOk;
}

int exportBookmarks(const QString& file, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    // The program's own files are never replaced by a page of links.
    const QString target = QFileInfo(file).absoluteFilePath();
    const platform::ProgramFiles& files = env.files;
    for (const QString& own : {files.dataFile(), files.searchHistoryFile(), files.settingsFile(), files.colorFile()}) {
        const QFileInfo ownFile(own);
        if (target == ownFile.absoluteFilePath() ||
            (ownFile.exists() && QFileInfo(file).canonicalFilePath() == ownFile.canonicalFilePath())) {
            err << kProgram << ": プログラムのファイルには書き出せません: " << file << Qt::endl;
            return ExitFailed;
        }
    }
    TSM store;
    if (!loadStore(store, env, err))
        return ExitFailed;
    const QString root = favoritesOf(env);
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
    writeFileBytes(file, writeBookmarkFile(links));
    out << "書き出した項目: " << links.size() << " (" << file << ")" << Qt::endl;
    return ExitOk;
}
