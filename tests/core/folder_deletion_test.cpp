// The folder list of the folder deletion, the trash, and the order in which
// ticked folders go.
#include "commands/change_applier.h"
#include "commands/change_history.h"
#include "edit/folder_list.h"
#include "platform/app_error.h"
#include "platform/file_ops.h"
#include "store/data_file.h"
#include "store/tsm.h"
#include "support/byte_names.h"
#include "support/gtest_qt_print.h"
#include "support/tree_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace {

using platform::ItemKind;

// The ideographic space stands between a folder's path and its count in every line of the list.
// The tests also split lines on it, which works because no folder name they make contains one.
const QString kSpace = QString(QChar(0x3000));

// A Favorites folder beside an "Outside" one, with HOME and XDG_DATA_HOME
// moved into the temporary folder so that the trash used is its own.
class FavoritesFolders : public ::testing::Test {
protected:
    // The data folder is deliberately not made here, so the trash doesn't exist when a test
    // starts. WithoutATrashTheFolderStaysWhereItIs depends on that, since it puts a plain file at
    // the very path the trash would take.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        top = dir.path();
        root = top + QStringLiteral("/Favorites");
        trash = top + QStringLiteral("/data/Trash");
        ASSERT_TRUE(QDir().mkpath(root));
        ASSERT_TRUE(QDir().mkpath(top + QStringLiteral("/home")));
        savedHome = qgetenv("HOME");
        savedDataHome = qgetenv("XDG_DATA_HOME");
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // the saved bytes alone can't tell TearDown whether to put the variable back or to unset
        // it.
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(top + QStringLiteral("/home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(top + QStringLiteral("/data")));
    }
    void TearDown() override
    {
        removeTreeByBytes(bytePathOf(top));  // QDir leaves names that are not UTF-8
        qputenv("HOME", savedHome);
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", savedDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    // Paths are relative to the temporary folder, not to Favorites, so a file in the tree needs
    // the "Favorites/" in front. The full path comes back, and makeTree uses it as the target of a
    // link.
    QString put(const QString& relative, const QByteArray& bytes = "x")
    {
        return putFile(top, relative, bytes);
    }
    QString folder(const QString& relative)
    {
        const QString path = top + QLatin1Char('/') + relative;
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    QString link(const QString& target, const QString& relative) { return putLink(top, target, relative); }
    // The applier of a window whose Favorites folder is favorites.
    ChangeApplier& changesFor(const QString& favorites)
    {
        // Both objects are built anew at each call, so a reference returned by an earlier call in
        // the same test must not be used after a later one.
        dataFile = std::make_unique<DataFile>(top + QStringLiteral("/mizuoidata.txt"));
        // The path is captured by copy because favorites is a reference parameter: the applier
        // stays in use after this function returns, when the caller's string may be gone.
        changes = std::make_unique<ChangeApplier>(store, *dataFile, [favorites] { return favorites; });
        return *changes;
    }
    // The folder's trash refused or failed.
    void expectNotTrashed(const QString& path, const QString& favorites)
    {
        // A call that returns normally is the failure here. Only the start of the message is
        // compared, up to the blank line, because the reason that follows differs from case to
        // case. The message has to name the path exactly as the caller spelled it.
        try {
            performFileOperation(FileOperation::trash(path), favorites);
            ADD_FAILURE() << "trashed: " << path.toStdString();
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("フォルダ ") + path +
                                               QStringLiteral(" をごみ箱へ移動できませんでした。\r\n\r\n")))
                << e.message().toStdString();
        }
    }
    // Names come back sorted, so expected lists are in name order and say nothing about which
    // folder went first. A trash that was never made gives an empty list, the same as one that was
    // emptied.
    QStringList trashed() const
    {
        return QDir(trash + QStringLiteral("/files"))
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The tree the list tests read:
    //   Links: a.url, b.url, a link to a.url, .hidden.url, a FIFO, a link to
    //          /dev/null, a dangling link; Links/Tools: t.url
    //   Empty; OnlySubs/Inner: x.url; HiddenOnly: .h.url; .secret: s.url
    //   Away: a link to Outside (files and a subfolder of its own)
    //   and r.url in the Favorites folder itself.
    void makeTree()
    {
        put(QStringLiteral("Favorites/r.url"));
        const QString a = put(QStringLiteral("Favorites/Links/a.url"));
        put(QStringLiteral("Favorites/Links/b.url"));
        link(a, QStringLiteral("Favorites/Links/alias.url"));
        put(QStringLiteral("Favorites/Links/.hidden.url"));
        // A FIFO with an ordinary .url name shows that the count looks at the kind of item and not
        // just at its name. It must never be opened for reading, as that would block with no
        // writer at the other end.
        ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/Links/pipe.url")).constData(), 0600), 0);
        link(QStringLiteral("/dev/null"), QStringLiteral("Favorites/Links/null.url"));
        // Nothing ever makes gone.url, which is what keeps this link dangling. Adding a file of
        // that name to the tree would change the count of Links from 3 to 4.
        link(root + QStringLiteral("/gone.url"), QStringLiteral("Favorites/Links/dangling.url"));
        put(QStringLiteral("Favorites/Links/Tools/t.url"));
        folder(QStringLiteral("Favorites/Empty"));
        put(QStringLiteral("Favorites/OnlySubs/Inner/x.url"));
        put(QStringLiteral("Favorites/HiddenOnly/.h.url"));
        put(QStringLiteral("Favorites/.secret/s.url"));
        put(QStringLiteral("Outside/o1.url"));
        put(QStringLiteral("Outside/o2.url"));
        put(QStringLiteral("Outside/Far/f.url"));
        link(top + QStringLiteral("/Outside"), QStringLiteral("Favorites/Away"));
    }

    QTemporaryDir dir;
    QString top;
    QString root;
    QString trash;
    QByteArray savedHome;
    QByteArray savedDataHome;
    bool hadDataHome = false;
    TSM store;
    std::unique_ptr<DataFile> dataFile;
    // Declared after store and dataFile, which its constructor is given, so that it is destroyed
    // before either of them.
    std::unique_ptr<ChangeApplier> changes;
};

TEST_F(FavoritesFolders, CountsFoldersDirectlyInside)
{
    makeTree();
    // Links, Empty, OnlySubs, HiddenOnly, .secret and the link Away.
    EXPECT_EQ(edit::CountSubFolders(root), 6);
    // A slash at the end of the path must not change the result, as callers may pass the folder
    // either way.
    EXPECT_EQ(edit::CountSubFolders(root + QLatin1Char('/')), 6);
    EXPECT_EQ(edit::CountSubFolders(root + QStringLiteral("/Empty")), 0);
    folder(QStringLiteral("OnlyHidden/.x"));
    EXPECT_EQ(edit::CountSubFolders(top + QStringLiteral("/OnlyHidden")), 1);
    // A folder that doesn't exist counts as 0, just like an empty one, so the count can't be used
    // to find out whether a folder is there.
    EXPECT_EQ(edit::CountSubFolders(top + QStringLiteral("/none")), 0);
}

TEST_F(FavoritesFolders, CountFolFilesQueuesSubfoldersAndCountsVisibleRegularFiles)
{
    makeTree();
    // The queue starts with an entry of its own to show that subfolders are appended behind what
    // is already waiting. A walk that goes breadth first would lose folders if each call began the
    // queue afresh.
    QStringList queue{QStringLiteral("earlier")};
    // a.url, b.url and the link to a.url; not the hidden file, the FIFO,
    // the link to a device or the dangling link.
    EXPECT_EQ(edit::CountFolFiles(root + QStringLiteral("/Links/"), queue), 3);
    EXPECT_EQ(queue, (QStringList{QStringLiteral("earlier"), root + QStringLiteral("/Links/Tools")}));

    QStringList linkQueue;
    // Followed, the link would give 2 for o1.url and o2.url and would queue Far. A link to a
    // folder is therefore listed but never entered, which also keeps a link back to a parent from
    // making the walk endless.
    EXPECT_EQ(edit::CountFolFiles(root + QStringLiteral("/Away"), linkQueue), 0);
    EXPECT_TRUE(linkQueue.isEmpty()) << "a linked folder was walked";
}

TEST_F(FavoritesFolders, ListsBreadthFirstWithPathBelowFavoritesAndCount)
{
    makeTree();
    const edit::FolderList list = edit::MakeFolList(root, edit::FolderFilter::All);
    // Only visible files directly inside a folder count. HiddenOnly has 0 because its one file is
    // hidden, while .secret has 1: the folder is hidden but s.url is not. OnlySubs has 0 although
    // Inner below it holds a file.
    const QStringList firstLevel = {
        QStringLiteral("Links") + kSpace + QStringLiteral("3"),
        QStringLiteral("Empty") + kSpace + QStringLiteral("0"),
        QStringLiteral("OnlySubs") + kSpace + QStringLiteral("0"),
        QStringLiteral("HiddenOnly") + kSpace + QStringLiteral("0"),
        QStringLiteral(".secret") + kSpace + QStringLiteral("1"),
        QStringLiteral("Away") + kSpace + QStringLiteral("0"),
    };
    const QStringList secondLevel = {
        QStringLiteral("Links/Tools") + kSpace + QStringLiteral("1"),
        QStringLiteral("OnlySubs/Inner") + kSpace + QStringLiteral("1"),
    };
    ASSERT_EQ(list.lines.size(), firstLevel.size() + secondLevel.size()) << list.lines.join(u'|').toStdString();
    // Each level in the order the system lists it, every first-level
    // folder before any second-level one.
    for (qsizetype i = 0; i < list.lines.size(); ++i) {
        const QStringList& level = i < firstLevel.size() ? firstLevel : secondLevel;
        EXPECT_TRUE(level.contains(list.lines[i])) << i << ": " << list.lines[i].toStdString();
    }
    ASSERT_EQ(list.paths.size(), list.lines.size());
    // Line i and path i must be the same folder, since the user ticks lines and the deletion takes
    // paths. Cutting "Links/Tools" plus space and "1" at the space leaves "Links/Tools", which
    // joined to root must give the path.
    for (qsizetype i = 0; i < list.lines.size(); ++i)
        EXPECT_EQ(root + QLatin1Char('/') + list.lines[i].section(kSpace, 0, 0), list.paths[i]);
}

TEST_F(FavoritesFolders, NoFavoritesFilterKeepsFoldersWithoutCountedFiles)
{
    makeTree();
    const edit::FolderList list = edit::MakeFolList(root, edit::FolderFilter::NoFavorites);
    QStringList lines = list.lines;
    lines.sort();
    // Links, Links/Tools, OnlySubs/Inner and .secret drop out as they have counted files. What
    // remains need not be empty: OnlySubs still has x.url further down and HiddenOnly its hidden
    // file, and both would go along if the folder were deleted.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("Away") + kSpace + QStringLiteral("0"),
                         QStringLiteral("Empty") + kSpace + QStringLiteral("0"),
                         QStringLiteral("HiddenOnly") + kSpace + QStringLiteral("0"),
                         QStringLiteral("OnlySubs") + kSpace + QStringLiteral("0"),
                     }));
    EXPECT_EQ(list.paths.size(), list.lines.size());
}

// A Favorites folder kept elsewhere, with a link in its usual place.
TEST_F(FavoritesFolders, AFavoritesFolderThatIsALinkIsListedAsTheTreeItself)
{
    makeTree();
    const QString linked = link(root, QStringLiteral("LinkedFavorites"));
    for (const edit::FolderFilter filter : {edit::FolderFilter::All, edit::FolderFilter::NoFavorites}) {
        const edit::FolderList direct = edit::MakeFolList(root, filter);
        // A link given as the starting folder is followed, unlike the link Away met during the
        // walk. The paths keep the spelling of the link, so /Links below root becomes /Links below
        // linked; this lets them pass as folders below the Favorites folder the applier knows.
        const edit::FolderList throughLink = edit::MakeFolList(linked + QLatin1Char('/'), filter);
        EXPECT_EQ(throughLink.lines, direct.lines);
        QStringList paths;
        for (const QString& path : direct.paths)
            paths << linked + path.mid(root.size());
        EXPECT_EQ(throughLink.paths, paths);
    }

    const edit::FolderList list = edit::MakeFolList(linked, edit::FolderFilter::All);
    const qsizetype tools = list.lines.indexOf(QStringLiteral("Links/Tools") + kSpace + QStringLiteral("1"));
    ASSERT_GE(tools, 0) << list.lines.join(u'|').toStdString();
    std::vector<bool> ticks(size_t(list.paths.size()), false);
    ticks[size_t(tools)] = true;
    int recycled = 0;
    edit::FolderDeletionHooks hooks;
    hooks.recycled = [&] { ++recycled; };
    // The applier gets the link as its Favorites folder, matching the start of the listed paths.
    // Tools must then leave the real tree, while its neighbour a.url and the link stay.
    edit::deleteTickedFolders(changesFor(linked), list.paths, ticks, hooks);
    EXPECT_EQ(recycled, 1);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Links/Tools")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Links/a.url")));
}

TEST_F(FavoritesFolders, NamesThatAreNotUtf8AreCountedListedAndNeverTrashed)
{
    // Zip: two files named in code page 932 or in no code page, one plain,
    // one hidden; ニュース (code page 932): two files and テスト (code page
    // 932) with one.
    const QByteArray favorites = bytePathOf(root);
    // The tree is built from bytes throughout, because a QString path can't carry these names to
    // the file system unchanged.
    const QByteArray zip = favorites + "/Zip";
    const QByteArray news = favorites + '/' + kAnsiNews;
    ASSERT_TRUE(makeBytePath(zip));
    ASSERT_TRUE(putBytePath(zip + '/' + kAnsiTest + ".url", "x"));
    ASSERT_TRUE(putBytePath(zip + '/' + kUndecodable + ".url", "x"));
    ASSERT_TRUE(putBytePath(zip + "/plain.url", "x"));
    ASSERT_TRUE(putBytePath(zip + "/." + kAnsiTest + ".url", "x"));
    ASSERT_TRUE(makeBytePath(news));
    ASSERT_TRUE(putBytePath(news + '/' + kAnsiAsahi + ".url", "x"));
    ASSERT_TRUE(putBytePath(news + "/x.url", "x"));
    ASSERT_TRUE(makeBytePath(news + '/' + kAnsiTest));
    ASSERT_TRUE(putBytePath(news + '/' + kAnsiTest + "/t.url", "x"));

    EXPECT_EQ(edit::CountSubFolders(root), 2);
    QStringList queue;
    // The two files whose names are not UTF-8 count like plain.url, which makes 3. The fourth file
    // is left out for its leading dot, not for its encoding.
    EXPECT_EQ(edit::CountFolFiles(root + QStringLiteral("/Zip"), queue), 3);
    EXPECT_TRUE(queue.isEmpty());

    // Bytes outside ASCII are written as \x and two digits, while those that happen to be ASCII,
    // such as j, [ and X, stand as they are. The readable name follows in parentheses, for the
    // last folder of the path only, so the line of the inner folder shows its parent in escapes
    // alone.
    const QString newsLine = QStringLiteral("\\x83j\\x83\\x85\\x81[\\x83X(ニュース)") + kSpace + QStringLiteral("2");
    const QString innerLine =
        QStringLiteral("\\x83j\\x83\\x85\\x81[\\x83X/\\x83e\\x83X\\x83g(テスト)") + kSpace + QStringLiteral("1");
    edit::FolderList list = edit::MakeFolList(root, edit::FolderFilter::All);
    QStringList lines = list.lines;
    lines.sort();
    // Sorting puts Zip first because Z comes before the backslash, and the outer folder before the
    // inner one because ( comes before /.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Zip") + kSpace + QStringLiteral("3"), newsLine, innerLine}));
    EXPECT_TRUE(edit::MakeFolList(root, edit::FolderFilter::NoFavorites).lines.isEmpty());

    // No path reaches ニュース, and a path spelled from its line could be
    // another folder's: ticked, it stays and is named; Zip goes.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/\\x83j\\x83\\x85\\x81[\\x83X")));
    // The list is made again to take in the new folder. Its line has the same escapes as that of
    // ニュース but no parentheses, and all four folders are now ticked.
    list = edit::MakeFolList(root, edit::FolderFilter::All);
    std::vector<bool> ticks(size_t(list.paths.size()), true);
    QStringList refused;
    int recycled = 0;
    edit::FolderDeletionHooks hooks;
    // This hook is handed the index of the line instead of a path, since there is no path to give.
    // The text for the user has to be looked up in the list the ticks were made for.
    hooks.notUtf8 = [&](qsizetype line) { refused << list.lines[line]; };
    hooks.recycled = [&] { ++recycled; };
    edit::deleteTickedFolders(changesFor(root), list.paths, ticks, hooks);
    refused.sort();
    EXPECT_EQ(refused, (QStringList{newsLine, innerLine}));
    EXPECT_EQ(recycled, 2);  // Zip and the folder named like ニュース's line
    EXPECT_TRUE(bytePathExists(news + '/' + kAnsiTest + "/t.url"));
    // Only the name of the ticked folder itself decides whether it can go. Files inside with names
    // that are not UTF-8 move along with it, their bytes unchanged.
    EXPECT_TRUE(bytePathExists(bytePathOf(trash) + "/files/Zip/" + kAnsiTest + ".url"));
    EXPECT_EQ(
        edit::notUtf8FolderText(newsLine),
        QStringLiteral("フォルダ \\x83j\\x83\\x85\\x81[\\x83X(ニュース) は名前が Windows の文字コードのままなので、"
                       "ごみ箱へ移動しませんでした。\r\n\r\n"
                       "「MS-Internet Explorer(TM)からの取込」で名前を UTF-8 に変えてから削除して下さい。"));
}

TEST(FolderLine, LongPathsAreCutAt512Characters)
{
    const QString favorites = QStringLiteral("/h/Favorites");
    EXPECT_EQ(edit::folderLine(QStringLiteral("/h/Favorites/Links/Tools"), favorites, 12),
              QStringLiteral("Links/Tools") + kSpace + QStringLiteral("12"));
    EXPECT_EQ(edit::folderLine(QStringLiteral("/h/Favorites/A"), favorites + QLatin1Char('/'), 0),
              QStringLiteral("A") + kSpace + QStringLiteral("0"));
    // The path below Favorites has 300 + 1 + 300 = 601 characters. Cut at 512 it keeps all of the
    // a's, the slash and 211 b's, and the count is added after the cut, so it is never lost.
    const QString below = QString(300, u'a') + QLatin1Char('/') + QString(300, u'b');
    EXPECT_EQ(edit::folderLine(favorites + QLatin1Char('/') + below, favorites, 7),
              below.left(512) + kSpace + QStringLiteral("7"));
}

TEST_F(FavoritesFolders, FolderAndSubfolderBothTickedGoSeparatelySubfolderFirst)
{
    makeTree();
    const edit::FolderList list = edit::MakeFolList(root, edit::FolderFilter::All);
    std::vector<bool> ticks(size_t(list.paths.size()), false);
    ticks[size_t(list.paths.indexOf(root + QStringLiteral("/Links")))] = true;
    ticks[size_t(list.paths.indexOf(root + QStringLiteral("/Links/Tools")))] = true;

    QStringList events;
    edit::FolderDeletionHooks hooks;
    hooks.missing = [&](const QString& path) { events << QStringLiteral("missing ") + path; };
    hooks.failed = [&](const QString& path, const QString&) { events << QStringLiteral("failed ") + path; };
    hooks.recycled = [&] { events << QStringLiteral("recycled"); };
    edit::deleteTickedFolders(changesFor(root), list.paths, ticks, hooks);

    // The list has a parent before its subfolders, so working from its end takes Tools before
    // Links. The other way round Tools would already be in the trash inside Links, and its tick
    // would be reported as missing.
    EXPECT_EQ(events, (QStringList{QStringLiteral("recycled"), QStringLiteral("recycled")}));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Links")));
    // Tools went first, on its own; Links followed without it.
    EXPECT_EQ(trashed(), (QStringList{QStringLiteral("Links"), QStringLiteral("Tools")}));
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/files/Tools/t.url")));
    EXPECT_FALSE(QFileInfo::exists(trash + QStringLiteral("/files/Links/Tools")));
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/files/Links/a.url")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Empty")));
}

TEST_F(FavoritesFolders, EachLineIsHeardOfInTurnAndTheFoldersThatWentAreOneStep)
{
    const QString a = root + QStringLiteral("/A");
    // The folder's name of 250 bytes is within the 255 a file system commonly allows, but with the
    // ten of ".trashinfo" it comes to 260.
    const QString tooLong = root + QLatin1Char('/') + QString(250, u'n');  // no information file can name it
    const QString gone = root + QStringLiteral("/Gone");
    const QString c = root + QStringLiteral("/C");
    put(QStringLiteral("Favorites/A/a.url"), "a");
    put(QStringLiteral("Favorites/A/Deep/d.url"), "d");
    put(tooLong.mid(top.size() + 1) + QStringLiteral("/k.url"), "k");
    put(QStringLiteral("Favorites/C/c.url"), "c");

    QStringList events;
    edit::FolderDeletionHooks hooks;
    hooks.missing = [&](const QString& path) { events << QStringLiteral("missing ") + path; };
    hooks.failed = [&](const QString& path, const QString&) { events << QStringLiteral("failed ") + path; };
    hooks.recycled = [&] { events << QStringLiteral("recycled"); };
    hooks.notUtf8 = [&](qsizetype line) { events << QStringLiteral("not UTF-8 %1").arg(line); };
    // The last path is the Favorites folder itself, left unticked, so it must cause no event. The
    // hooks then hear of the indexes 4, 3, 2, 1 and 0, and neither a missing folder, nor one
    // without a path, nor a failure stops the ones after it.
    edit::deleteTickedFolders(changesFor(root), {a, tooLong, QString(), gone, c, root},
                              {true, true, true, true, true, false}, hooks);
    // From the last line to the first.
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("recycled"), QStringLiteral("missing ") + gone, QStringLiteral("not UTF-8 2"),
                           QStringLiteral("failed ") + tooLong, QStringLiteral("recycled")}));
    EXPECT_EQ(trashed(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_TRUE(QFileInfo::exists(tooLong + QStringLiteral("/k.url")));

    // Two folders went, yet the history holds a single step, so one undo must bring back both A
    // and C. The lines that did not go leave no step of their own.
    ASSERT_EQ(changes->history().steps().size(), 1u);
    EXPECT_EQ(changes->history().nextUndo()->caption, QStringLiteral("フォルダの削除"));
    changes->undo();
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    EXPECT_EQ(bytesOf(a + QStringLiteral("/a.url")), "a");
    EXPECT_EQ(bytesOf(a + QStringLiteral("/Deep/d.url")), "d");
    EXPECT_EQ(bytesOf(c + QStringLiteral("/c.url")), "c");
    EXPECT_TRUE(trashed().isEmpty());
    // Undo has to clear the information files as well as the folders, or the trash would go on
    // listing items it no longer holds.
    EXPECT_TRUE(QDir(trash + QStringLiteral("/info")).isEmpty());
}

TEST_F(FavoritesFolders, AFolderRemovedBehindTheListsBackIsReportedAndTheRestGoesOn)
{
    makeTree();
    const edit::FolderList list = edit::MakeFolList(root, edit::FolderFilter::All);
    const QString empty = root + QStringLiteral("/Empty");
    const QString hiddenOnly = root + QStringLiteral("/HiddenOnly");
    std::vector<bool> ticks(size_t(list.paths.size()), false);
    ticks[size_t(list.paths.indexOf(empty))] = true;
    ticks[size_t(list.paths.indexOf(hiddenOnly))] = true;
    // Removed only after the list was made, so the list still names it. Whether Empty comes before
    // or after HiddenOnly depends on the system's order, and the result must be the same either
    // way.
    ASSERT_TRUE(QDir().rmdir(empty));

    QStringList missing;
    int recycled = 0;
    edit::FolderDeletionHooks hooks;
    hooks.missing = [&](const QString& path) { missing << path; };
    hooks.recycled = [&] { ++recycled; };
    edit::deleteTickedFolders(changesFor(root), list.paths, ticks, hooks);
    EXPECT_EQ(missing, QStringList{empty});
    EXPECT_EQ(recycled, 1);
    EXPECT_FALSE(QFileInfo::exists(hiddenOnly));
    EXPECT_EQ(edit::missingFolderText(empty), QStringLiteral("フォルダ ") + empty + QStringLiteral(" は存在しません"));
}

TEST_F(FavoritesFolders, TrashKeepsFoldersWholeAndNeverReplaces)
{
    put(QStringLiteral("Favorites/Same/one.url"), "one");
    ASSERT_TRUE(platform::moveToTrash(root + QStringLiteral("/Same")));
    put(QStringLiteral("Favorites/Same/two.url"), "two");
    // The slash at the end must be dropped before the name is taken from the path. As Same is
    // already in the trash, the second folder becomes Same.1 and is not merged into the first.
    ASSERT_TRUE(platform::moveToTrash(root + QStringLiteral("/Same/")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Same")));
    EXPECT_EQ(trashed(), (QStringList{QStringLiteral("Same"), QStringLiteral("Same.1")}));
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/files/Same/one.url")));
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/files/Same.1/two.url")));

    QFile info(trash + QStringLiteral("/info/Same.trashinfo"));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QByteArray text = info.readAll();
    // The path is where the folder came from, taken as file name bytes and percent-encoded except
    // for the slashes.
    EXPECT_TRUE(text.startsWith("[Trash Info]\nPath=" + QFile::encodeName(root).toPercentEncoding("/") + "/Same\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nDeletionDate=")) << text.toStdString();
}

TEST_F(FavoritesFolders, ALinkedFolderGoesToTheTrashAsALink)
{
    makeTree();
    performFileOperation(FileOperation::trash(root + QStringLiteral("/Away")), root);
    // itemKind tells a link from what it points to. QFileInfo::exists follows links, so it could
    // not show that the trash holds the link and not a copy of Outside.
    EXPECT_EQ(platform::itemKind(root + QStringLiteral("/Away")), ItemKind::Missing);
    EXPECT_EQ(platform::itemKind(trash + QStringLiteral("/files/Away")), ItemKind::SymLink);
    EXPECT_TRUE(QFileInfo::exists(top + QStringLiteral("/Outside/o1.url")));
    EXPECT_TRUE(QFileInfo::exists(top + QStringLiteral("/Outside/Far/f.url")));
}

TEST_F(FavoritesFolders, RecycleTakesOnlyFoldersBelowFavorites)
{
    makeTree();
    folder(QStringLiteral("Favorites2/F"));
    // Several of these would pass a plain comparison of text. Favorites2/F begins with the same
    // letters as root, /../Outside begins with root and a slash, and Links/.. leads back to root
    // itself. Away may be trashed as a link, but Far behind it belongs to Outside.
    const QString refused[] = {
        root,
        root + QLatin1Char('/'),
        top + QStringLiteral("/Outside/Far"),
        root + QStringLiteral("/Away/Far"),  // through a link that leads outside
        root + QStringLiteral("/../Outside"),
        top + QStringLiteral("/Favorites2/F"),
        root + QStringLiteral("/r.url"),  // a file, not a folder
        root + QStringLiteral("/Links/.."),
    };
    for (const QString& path : refused)
        expectNotTrashed(path, root);
    EXPECT_TRUE(trashed().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(top + QStringLiteral("/Outside/Far/f.url")));
    EXPECT_TRUE(QFileInfo::exists(top + QStringLiteral("/Favorites2/F")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/r.url")));
}

TEST_F(FavoritesFolders, WithoutATrashTheFolderStaysWhereItIs)
{
    put(QStringLiteral("Favorites/Keep/k.url"), "k");
    // The trash's own folder is taken by a file: nothing can go there.
    put(QStringLiteral("data/Trash"), "not a folder");
    expectNotTrashed(root + QStringLiteral("/Keep"), root);
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Keep/k.url")));

    // The same refusal is met again through the ticked list. There it must not come out as an
    // exception: it reaches the failed hook with the message, so that the remaining lines can
    // still be handled.
    QStringList failed;
    edit::FolderDeletionHooks hooks;
    hooks.failed = [&](const QString& path, const QString& message) {
        failed << path;
        EXPECT_TRUE(message.startsWith(QStringLiteral("フォルダ ") + path)) << message.toStdString();
    };
    hooks.recycled = [] { ADD_FAILURE() << "reported as recycled"; };
    edit::deleteTickedFolders(changesFor(root), {root + QStringLiteral("/Keep")}, {true}, hooks);
    EXPECT_EQ(failed, QStringList{root + QStringLiteral("/Keep")});
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Keep/k.url")));
}

TEST_F(FavoritesFolders, ANameTooLongForTheTrashLeavesNothingBehind)
{
    // The information file's name (the name + ".trashinfo") cannot be made.
    const QString name = QString(250, u'n');
    put(QStringLiteral("Favorites/") + name + QStringLiteral("/k.url"), "k");
    expectNotTrashed(root + QLatin1Char('/') + name, root);
    EXPECT_TRUE(QFileInfo::exists(root + QLatin1Char('/') + name + QStringLiteral("/k.url")));
    EXPECT_TRUE(trashed().isEmpty());
    // An information file without its folder would show up in the trash as an item that can't be
    // restored, so a failed move must leave neither part.
    EXPECT_TRUE(QDir(trash + QStringLiteral("/info")).isEmpty());
}

TEST_F(FavoritesFolders, NothingToTrashAtAMissingPath)
{
    QString reason;
    // moveToTrash reports failure by its result and an optional reason, where performFileOperation
    // throws an AppError. The last call leaves the reason out, and an empty path is refused like a
    // missing one.
    EXPECT_FALSE(platform::moveToTrash(root + QStringLiteral("/none"), &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(platform::moveToTrash(QString()));
}

}  // namespace
