// Which shortcut files may be deleted or moved, and the moves themselves.
#include "web/favorite_files.h"
#include "platform/file_ops.h"
#include "support/gtest_qt_print.h"
#include "support/tree_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using shortcut_files::FileVerdict;
using platform::ItemKind;

// Checks the rules for touching shortcut files against real files, folders, links and a FIFO in a
// temporary tree. A path is first judged by the folder it really lies in, and deletion and moving
// must then agree with that judgement. Refusals are checked by their result and by what is on disk
// afterwards, since a refused operation must leave both sides as they were. The lower-level
// platform moves are also called directly, for the cases where the target name is taken or the
// item is a link.
const char* verdictName(FileVerdict v)
{
    switch (v) {
        case FileVerdict::Allowed:
            return "Allowed";
        case FileVerdict::Missing:
            return "Missing";
        case FileVerdict::NotAFile:
            return "NotAFile";
        case FileVerdict::Outside:
            return "Outside";
    }
    return "?";
}

// A Favorites folder with a sibling "Outside" and a sibling whose name only
// starts like it, "Favorites2".
class FavoritesFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        top = dir.path();
        root = top + QStringLiteral("/Favorites");
        // mkpath makes missing parents too, so the first name also creates Favorites and
        // Favorites/Sub.
        for (const char* folder : {"Favorites/Sub/Deep", "Outside", "Favorites2"})
            ASSERT_TRUE(QDir().mkpath(top + QLatin1Char('/') + QLatin1String(folder)));
    }

    // Writes bytes to a file below the temporary folder; its full path.
    QString put(const QString& relative, const QByteArray& bytes = kShortcutBytes)
    {
        return putFile(top, relative, bytes);
    }
    // The target comes first and is passed on as given, while the second argument is the link's
    // own place below the temporary folder.
    QString link(const QString& target, const QString& relative) { return putLink(top, target, relative); }
    static QByteArray contents(const QString& path)
    {
        // The marker keeps a missing or unreadable file from comparing equal to an empty one.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir dir;
    QString top;
    QString root;
};

TEST(LiesWithin, RootItselfAndBelowOnly)
{
    // A plain prefix test would fail here: "/h/Favorites2" starts with "/h/Favorites" but is a
    // sibling. The root "/" already ends in its separator, so appending another one would match
    // nothing. An empty text on either side is never within.
    struct Case {
        const char* folder;
        const char* root;
        bool within;
    } cases[] = {
        {"/h/Favorites", "/h/Favorites", true},
        {"/h/Favorites/A/B", "/h/Favorites", true},
        {"/h/Favorites2", "/h/Favorites", false},
        {"/h/Favorites2/A", "/h/Favorites", false},
        {"/h", "/h/Favorites", false},
        {"/h/Other", "/h/Favorites", false},
        {"/anything", "/", true},
        {"", "/h/Favorites", false},
        {"/h/Favorites", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortcut_files::liesWithin(QString::fromUtf8(c.folder), QString::fromUtf8(c.root)), c.within)
            << c.folder << " in " << c.root;
}

// Each case has a file of its own, so that deleting one leaves the others.
TEST_F(FavoritesFiles, JudgesEachPathByWhereItLiesAndDeletesOnlyAllowedOnes)
{
    const QString outsideTarget = put(QStringLiteral("Outside/target.url"), "outside");
    put(QStringLiteral("Outside/escaped.url"), "escaped");
    put(QStringLiteral("Outside/through-link.url"), "through link");
    // Two linked folders inside Favorites: Away leads out of it, SubLink to a folder within it.
    link(top + QStringLiteral("/Outside"), QStringLiteral("Favorites/Away"));
    link(root + QStringLiteral("/Sub"), QStringLiteral("Favorites/SubLink"));
    // A FIFO exists but is neither a regular file nor a folder. Opening one to read normally waits
    // for a writer, so a check by opening could hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe.url")).constData(), 0600), 0);
    put(QStringLiteral("Favorites/c.url"));

    struct Case {
        const char* what;
        QString path;
        FileVerdict verdict;
    };
    // Some entries create their file or link while the list is built. The folder part of a path is
    // resolved, but not its last name: through-link.url lies behind the Away link and is Outside,
    // while link.url itself lies in Favorites and is Allowed although its target does not. For the
    // same reason a dangling link is Allowed and not Missing.
    const std::vector<Case> cases = {
        {"inside", put(QStringLiteral("Favorites/a.url")), FileVerdict::Allowed},
        {"two levels down", put(QStringLiteral("Favorites/Sub/Deep/b.url")), FileVerdict::Allowed},
        {"dot-dot staying inside", root + QStringLiteral("/Sub/../c.url"), FileVerdict::Allowed},
        {"dot-dot escaping", root + QStringLiteral("/../Outside/escaped.url"), FileVerdict::Outside},
        {"linked folder leading outside", root + QStringLiteral("/Away/through-link.url"), FileVerdict::Outside},
        {"name starting like Favorites", put(QStringLiteral("Favorites2/x.url")), FileVerdict::Outside},
        {"relative path", QStringLiteral("Favorites/a.url"), FileVerdict::Outside},
        {"the Favorites folder itself", root, FileVerdict::Outside},
        {"a folder", root + QStringLiteral("/Sub/Deep"), FileVerdict::NotAFile},
        {"ending in a separator", root + QStringLiteral("/Sub/"), FileVerdict::NotAFile},
        {"ending in dot-dot", root + QStringLiteral("/Sub/.."), FileVerdict::NotAFile},
        {"a FIFO", root + QStringLiteral("/pipe.url"), FileVerdict::NotAFile},
        {"link to a file outside", link(outsideTarget, QStringLiteral("Favorites/link.url")), FileVerdict::Allowed},
        {"link to a folder inside", root + QStringLiteral("/SubLink"), FileVerdict::Allowed},
        {"dangling link", link(root + QStringLiteral("/gone.url"), QStringLiteral("Favorites/dangling.url")),
         FileVerdict::Allowed},
        {"missing file", root + QStringLiteral("/missing.url"), FileVerdict::Missing},
        {"missing folder", root + QStringLiteral("/NoSuch/x.url"), FileVerdict::Missing},
    };

    // Every path is judged before the next loop deletes anything, so no verdict depends on an
    // earlier deletion.
    for (const Case& c : cases) {
        const shortcut_files::FileJudgement j = shortcut_files::judgeFavoriteFile(c.path, root);
        EXPECT_STREQ(verdictName(j.verdict), verdictName(c.verdict)) << c.what;
        // The resolved path is filled for an allowed file and empty for every other verdict.
        EXPECT_EQ(j.resolved.isEmpty(), c.verdict != FileVerdict::Allowed) << c.what;
        // Without a Favorites folder every path is Outside, even one that is missing or a folder.
        EXPECT_EQ(shortcut_files::judgeFavoriteFile(c.path, QString()).verdict, FileVerdict::Outside) << c.what;
    }

    for (const Case& c : cases) {
        // The kind before is kept because a refused path has no single expected state: a folder
        // must stay a folder, a FIFO a FIFO, and a missing file missing.
        const ItemKind before = platform::itemKind(c.path);
        // Deletion is called with the raw path and must reach the same verdict by itself; true
        // comes back for allowed paths only.
        EXPECT_EQ(shortcut_files::deleteFavoriteFile(c.path, root), c.verdict == FileVerdict::Allowed) << c.what;
        const ItemKind after = platform::itemKind(c.path);
        if (c.verdict == FileVerdict::Allowed)
            EXPECT_EQ(after, ItemKind::Missing) << c.what;
        else
            EXPECT_EQ(after, before) << c.what;
    }
    // Links went as links: what they pointed to is untouched.
    EXPECT_EQ(contents(outsideTarget), "outside");
    // SubLink was among the deleted paths. The folder it pointed to must still be there with its
    // subfolder.
    EXPECT_EQ(platform::itemKind(root + QStringLiteral("/Sub/Deep")), ItemKind::Folder);
    EXPECT_EQ(contents(top + QStringLiteral("/Outside/escaped.url")), "escaped");
    EXPECT_EQ(contents(top + QStringLiteral("/Outside/through-link.url")), "through link");
    EXPECT_EQ(platform::itemKind(top + QStringLiteral("/Favorites2/x.url")), ItemKind::RegularFile);
}

TEST_F(FavoritesFiles, FavoritesReachedThroughALinkIsTheSameFolder)
{
    const QString file = put(QStringLiteral("Favorites/a.url"));
    // The link lies beside Favorites, so the two spellings share no prefix below the temporary
    // folder. They match only if both the file's folder and the root are resolved before being
    // compared.
    const QString linkedRoot = link(root, QStringLiteral("FavLink"));
    EXPECT_EQ(shortcut_files::judgeFavoriteFile(file, linkedRoot).verdict, FileVerdict::Allowed);
    EXPECT_EQ(shortcut_files::judgeFavoriteFile(linkedRoot + QStringLiteral("/a.url"), root).verdict, FileVerdict::Allowed);
    // The resolved path names the real folder, whichever spelling was passed in.
    EXPECT_EQ(shortcut_files::judgeFavoriteFile(linkedRoot + QStringLiteral("/a.url"), root).resolved, file);
}

TEST(MovedPaths, NewFilePathAndFolderField)
{
    const QString favorites = QStringLiteral("/h/Favorites");
    const QString old = QStringLiteral("/h/Favorites/Links/News.url");
    // Only the file name is carried over: the old folder "Links" is dropped, and News.url is put
    // directly below the new folder.
    EXPECT_EQ(shortcut_files::movedFilePath(old, favorites), QStringLiteral("/h/Favorites/News.url"));
    EXPECT_EQ(shortcut_files::movedFolderName(favorites, favorites), QString());
    const QString deep = QStringLiteral("/h/Favorites/Tools/Deep");
    EXPECT_EQ(shortcut_files::movedFilePath(old, deep), QStringLiteral("/h/Favorites/Tools/Deep/News.url"));
    // The folder field takes the last part of the path alone, "Deep" and not "Tools/Deep". For the
    // Favorites folder itself it is empty.
    EXPECT_EQ(shortcut_files::movedFolderName(deep, favorites), QStringLiteral("Deep"));
    // Only the exact Favorites text means "no folder".
    EXPECT_EQ(shortcut_files::movedFolderName(QStringLiteral("/h/favorites"), favorites), QStringLiteral("favorites"));
}

TEST_F(FavoritesFiles, MovesIntoTheRootAndTwoLevelsDown)
{
    const QString start = put(QStringLiteral("Favorites/Sub/a.url"), "a");
    ASSERT_TRUE(shortcut_files::moveFavoriteFile(start, root, root));
    EXPECT_EQ(platform::itemKind(start), ItemKind::Missing);
    EXPECT_EQ(contents(root + QStringLiteral("/a.url")), "a");

    const QString deep = root + QStringLiteral("/Sub/Deep");
    // Starts from where the first move left the file, so this step relies on the one before.
    ASSERT_TRUE(shortcut_files::moveFavoriteFile(root + QStringLiteral("/a.url"), deep, root));
    EXPECT_EQ(platform::itemKind(root + QStringLiteral("/a.url")), ItemKind::Missing);
    EXPECT_EQ(contents(deep + QStringLiteral("/a.url")), "a");
}

TEST_F(FavoritesFiles, RefusesToReplaceAFileOfTheSameName)
{
    const QString mine = put(QStringLiteral("Favorites/a.url"), "mine");
    const QString theirs = put(QStringLiteral("Favorites/Sub/a.url"), "theirs");
    // The target argument is a folder; the file keeps its name there, which is how it meets the
    // other a.url.
    EXPECT_FALSE(shortcut_files::moveFavoriteFile(mine, root + QStringLiteral("/Sub"), root));
    EXPECT_EQ(contents(mine), "mine");
    EXPECT_EQ(contents(theirs), "theirs");

    // The same through both ways of the platform's move.
    EXPECT_FALSE(platform::moveFileNoReplace(mine, theirs));
    EXPECT_FALSE(platform::moveFileByLink(mine, theirs));
    // A move by a second name ends by removing the old one. Both files are read again to show that
    // the refusal came before that.
    EXPECT_EQ(contents(mine), "mine");
    EXPECT_EQ(contents(theirs), "theirs");
}

TEST_F(FavoritesFiles, RefusesMissingSourcesAndTargetsOutside)
{
    const QString file = put(QStringLiteral("Favorites/a.url"), "a");
    const QString outsideFile = put(QStringLiteral("Outside/o.url"), "o");
    link(top + QStringLiteral("/Outside"), QStringLiteral("Favorites/Away"));
    put(QStringLiteral("Favorites/plain-file"), "not a folder");

    // The target folder is fine here, so only the missing source can be the reason. In the next
    // call it is the source lying outside.
    EXPECT_FALSE(shortcut_files::moveFavoriteFile(root + QStringLiteral("/missing.url"), root + QStringLiteral("/Sub"), root));
    EXPECT_FALSE(shortcut_files::moveFavoriteFile(outsideFile, root, root));
    // Each target fails in its own way: outside, outside through a link, a sibling with the same
    // beginning, outside through dot-dot, not there, not a folder, and a relative path, which
    // would depend on the working directory.
    const QString badTargets[] = {
        top + QStringLiteral("/Outside"),     root + QStringLiteral("/Away"),   top + QStringLiteral("/Favorites2"),
        root + QStringLiteral("/../Outside"), root + QStringLiteral("/NoSuch"), root + QStringLiteral("/plain-file"),
        QStringLiteral("Favorites/Sub"),
    };
    for (const QString& target : badTargets)
        EXPECT_FALSE(shortcut_files::moveFavoriteFile(file, target, root)) << target.toStdString();
    EXPECT_EQ(contents(file), "a");
    EXPECT_EQ(contents(outsideFile), "o");
    // A move that slipped through Away or dot-dot would have left a.url in this folder.
    EXPECT_EQ(QDir(top + QStringLiteral("/Outside")).entryList(QDir::Files), QStringList{QStringLiteral("o.url")});
}

TEST_F(FavoritesFiles, MovesALinkAsALink)
{
    const QString target = put(QStringLiteral("Outside/target.url"), "target");
    const QString linkPath = link(target, QStringLiteral("Favorites/link.url"));
    // The link's target lies outside Favorites, yet the move is allowed because the link itself
    // lies inside.
    ASSERT_TRUE(shortcut_files::moveFavoriteFile(linkPath, root + QStringLiteral("/Sub"), root));
    const QString moved = root + QStringLiteral("/Sub/link.url");
    EXPECT_EQ(platform::itemKind(linkPath), ItemKind::Missing);
    EXPECT_EQ(platform::itemKind(moved), ItemKind::SymLink);
    // The link was made with a full path, so it still leads to the same file from one folder
    // deeper.
    EXPECT_EQ(QFileInfo(moved).symLinkTarget(), target);
    EXPECT_EQ(contents(target), "target");
}

// The way taken where the file system cannot rename without replacing.
TEST_F(FavoritesFiles, MoveBySecondNameMovesFilesAndLinks)
{
    const QString file = put(QStringLiteral("Favorites/a.url"), "a");
    // Takes the full new path, unlike moveFavoriteFile, which takes a folder.
    ASSERT_TRUE(platform::moveFileByLink(file, root + QStringLiteral("/Sub/a.url")));
    EXPECT_EQ(platform::itemKind(file), ItemKind::Missing);
    EXPECT_EQ(contents(root + QStringLiteral("/Sub/a.url")), "a");

    const QString target = put(QStringLiteral("Outside/t.url"), "t");
    const QString linkPath = link(target, QStringLiteral("Favorites/l.url"));
    // The link itself must get the second name. If it were followed, l.url would become another
    // name of t.url and be a regular file.
    ASSERT_TRUE(platform::moveFileByLink(linkPath, root + QStringLiteral("/Sub/l.url")));
    EXPECT_EQ(platform::itemKind(root + QStringLiteral("/Sub/l.url")), ItemKind::SymLink);
    EXPECT_EQ(QFileInfo(root + QStringLiteral("/Sub/l.url")).symLinkTarget(), target);
    EXPECT_EQ(contents(target), "t");

    // The reason is an optional last argument, left out in the calls above; on failure it must
    // hold some text.
    QString reason;
    EXPECT_FALSE(
        platform::moveFileByLink(root + QStringLiteral("/none.url"), root + QStringLiteral("/x.url"), &reason));
    EXPECT_FALSE(reason.isEmpty());
}

TEST_F(FavoritesFiles, ExistenceBeforeAMoveIgnoresFolders)
{
    const QString file = put(QStringLiteral("Favorites/a.url"));
    // A dangling link still occupies its name, so it counts as existing. QFile::exists would
    // follow it and answer false.
    const QString dangling = link(root + QStringLiteral("/gone"), QStringLiteral("Favorites/d.url"));
    EXPECT_TRUE(shortcut_files::fileExistsAt(file));
    EXPECT_TRUE(shortcut_files::fileExistsAt(dangling));
    // A folder of that name is not a file that can be moved, so the answer is the same as for a
    // missing one.
    EXPECT_FALSE(shortcut_files::fileExistsAt(root + QStringLiteral("/Sub")));
    EXPECT_FALSE(shortcut_files::fileExistsAt(root + QStringLiteral("/missing.url")));
}

}  // namespace
