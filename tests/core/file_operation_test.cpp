// The shortcut-file side of a change: each operation done inside the
// Favorites folder, then its reverse, gives the files back byte for byte,
// and the reverse of that does it again; refused ones leave every file as
// it was, inside the folder and out.
#include "platform/app_error.h"
#include "support/case_names.h"
#include "support/gtest_qt_print.h"
#include "support/tree_files.h"
#include "web/file_operation.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>
#include <map>

namespace {

// The two contents differ in their address, so a comparison of bytes shows which one a file holds.
const QByteArray kOld = "[InternetShortcut]\r\nURL=https://old.example/\r\n";
const QByteArray kNew = "[InternetShortcut]\r\nURL=https://new.example/\r\n";

// What lies below a folder: each item's path (from the folder), with its
// bytes, its link target or that it is a folder; links not followed.
using Tree = std::map<QString, QByteArray>;

// An unreadable file gives a marker text rather than empty bytes, so it can't pass for an empty
// file when trees are compared.
QByteArray readBytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

Tree treeOf(const QString& top)
{
    Tree tree;
    // Hidden and System bring in dot files and links whose target is missing, so a stray item of
    // either sort shows up as a difference. Without the FollowSymlinks flag the walk doesn't enter
    // linked folders.
    QDirIterator it(top, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // The extra one drops the slash: below "/t/Favorites" the path "/t/Favorites/sub/b.url"
        // becomes "sub/b.url".
        const QString name = path.mid(top.size() + 1);
        // Links are asked for first because isDir follows them: a link to a folder would otherwise
        // be listed as a folder, and one to a file as that file's bytes.
        if (info.isSymLink())
            tree[name] = "link to " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            tree[name] = "folder";
        else
            tree[name] = readBytesOf(path);
    }
    return tree;
}

// A temporary folder with Favorites in it (a shortcut at its top, one in a
// subfolder, an empty subfolder) and a folder beside it that is not ours.
class FileOperationTest : public ::testing::Test {
public:
    // Lays out the same starting tree for each test. A fatal failure here keeps the test body from
    // running on a folder that wasn't made.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        favorites = dir_.filePath(QStringLiteral("Favorites"));
        outside = dir_.filePath(QStringLiteral("outside"));
        putFile(favorites, QStringLiteral("a.url"), kOld);
        putFile(favorites, QStringLiteral("sub/b.url"), kShortcutBytes);
        QDir().mkpath(favorites + QStringLiteral("/empty"));
        putFile(outside, QStringLiteral("o.url"), kOld);
        // The trash a folder goes to lies in the temporary folder.
        trash = dir_.filePath(QStringLiteral("data/Trash"));
        // qgetenv gives an empty array both for an unset variable and for an empty one, so whether
        // it was set is kept separately for TearDown.
        hadDataHome_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        // The desktop trash lies in the Trash folder below XDG_DATA_HOME. Redirecting it keeps the
        // user's own trash out of the tests and puts the trash where the member above expects it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
    }
    // The environment belongs to the whole process, so the old value is put back, or the variable
    // removed again, before the next test.
    void TearDown() override
    {
        if (hadDataHome_)
            qputenv("XDG_DATA_HOME", savedDataHome_);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    // The one item in the trash, as performing the trash put it there.
    QString trashed(const QString& name) const { return trash + QStringLiteral("/files/") + name; }
    QString fav(const QString& relative) const { return favorites + u'/' + relative; }
    // Joins both folders into one map, with "F/" for Favorites and "O/" for the folder outside, so
    // one comparison also catches a change in the wrong place. The trash is not part of it: a
    // trashed folder simply disappears from this map.
    Tree everything() const
    {
        Tree all;
        for (const auto& [name, bytes] : treeOf(favorites))
            all[QStringLiteral("F/") + name] = bytes;
        for (const auto& [name, bytes] : treeOf(outside))
            all[QStringLiteral("O/") + name] = bytes;
        return all;
    }

    QString favorites;
    QString outside;
    QString trash;

private:
    // Removes the temporary folder with its contents when the fixture is destroyed.
    QTemporaryDir dir_;
    QByteArray savedDataHome_;
    bool hadDataHome_ = false;
};

struct DoneCase {
    const char* name;
    // A function rather than a ready operation, because the paths exist only once the fixture has
    // made its temporary folder.
    std::function<FileOperation(const FileOperationTest&)> op;
    // What changes in the tree (from everything()): a path to its new
    // contents, or to an empty text when it goes.
    Tree changes;
};

// The base is already a GoogleTest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class FileOperationDone : public FileOperationTest, public ::testing::WithParamInterface<DoneCase> {};

// Folders are items of the tree as well. Moving b.url out of "sub" leaves the entry "F/sub" in
// place, while trashing "sub" must list both the folder and the file in it.
const DoneCase kDone[] = {
    {"DeleteAShortcut",
     [](const FileOperationTest& t) { return FileOperation::remove(t.fav(u"a.url"_qs)); },
     {{u"F/a.url"_qs, {}}}},
    {"DeleteInASubfolder",
     [](const FileOperationTest& t) { return FileOperation::remove(t.fav(u"sub/b.url"_qs)); },
     {{u"F/sub/b.url"_qs, {}}}},
    {"DeleteWhatIsExpected",
     [](const FileOperationTest& t) {
         // The bytes given match the file, so the added check must let the deletion through; the
         // refused cases hold the opposite.
         FileOperation op = FileOperation::remove(t.fav(u"a.url"_qs));
         op.expected = kOld;
         return op;
     },
     {{u"F/a.url"_qs, {}}}},
    {"MoveIntoASubfolder",
     [](const FileOperationTest& t) { return FileOperation::move(t.fav(u"a.url"_qs), t.fav(u"empty"_qs), 7); },
     {{u"F/a.url"_qs, {}}, {u"F/empty/a.url"_qs, kOld}}},
    {"MoveUpToTheTop",
     [](const FileOperationTest& t) { return FileOperation::move(t.fav(u"sub/b.url"_qs), t.favorites, 7); },
     {{u"F/sub/b.url"_qs, {}}, {u"F/b.url"_qs, kShortcutBytes}}},
    {"Rewrite",
     [](const FileOperationTest& t) { return FileOperation::rewrite(t.fav(u"a.url"_qs), kOld, kNew, 7); },
     {{u"F/a.url"_qs, kNew}}},
    {"WriteANewFile",
     [](const FileOperationTest& t) { return FileOperation::write(t.fav(u"sub/new.url"_qs), kNew); },
     {{u"F/sub/new.url"_qs, kNew}}},
    {"TrashAFolderWithAllItHolds",
     [](const FileOperationTest& t) { return FileOperation::trash(t.fav(u"sub"_qs)); },
     {{u"F/sub"_qs, {}}, {u"F/sub/b.url"_qs, {}}}},
};

// Performs the operation, its reverse, the reverse of that and once more the reverse, so the tree
// goes from before to expected, before, expected and before. The second round shows that an
// operation returned by a reverse is as complete as the first one.
TEST_P(FileOperationDone, ReverseGivesTheFilesBackAndItsReverseDoesItAgain)
{
    const DoneCase& c = GetParam();
    const Tree before = everything();
    // The expected tree starts as a copy of the whole, so whatever the case doesn't list must stay
    // as it was.
    Tree expected = before;
    for (const auto& [name, bytes] : c.changes)
        if (bytes.isEmpty())
            expected.erase(name);
        else
            expected[name] = bytes;

    const FileOperation back = performFileOperation(c.op(*this), favorites);
    EXPECT_EQ(everything(), expected);
    // An empty path means there is nothing to give back. The steps below need a real reverse, so
    // the test stops here without one.
    ASSERT_FALSE(back.path.isEmpty());
    // The entry number has to survive into the reverse, for example the 7 of the moves. The
    // operation is built anew to read it, which works because these builders touch no files.
    EXPECT_EQ(back.entry, c.op(*this).entry);

    const FileOperation again = performFileOperation(back, favorites);
    EXPECT_EQ(everything(), before);

    const FileOperation backAgain = performFileOperation(again, favorites);
    EXPECT_EQ(everything(), expected);
    performFileOperation(backAgain, favorites);
    EXPECT_EQ(everything(), before);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FileOperationDone, ::testing::ValuesIn(kDone), NamedByField());

// A deleted shortcut comes back with its time as well as its bytes, and a
// rewritten one keeps its permission bits.
TEST_F(FileOperationTest, DeletedFileComesBackWithItsTime)
{
    const QString path = fav(u"a.url"_qs);
    // The odd 789 milliseconds show whether the time is restored in full and not cut to whole
    // seconds.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6, 789), QTimeZone::utc());
    {
        // Opened for reading and writing because writing alone would truncate the file, and
        // setFileTime needs it open. The block closes it before the deletion.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const FileOperation back = performFileOperation(FileOperation::remove(path), favorites);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(back.kind, FileOperation::Kind::Write);
    performFileOperation(back, favorites);
    EXPECT_EQ(readBytesOf(path), kOld);
    // Compared as milliseconds since the epoch, so the differing time zones of the two values
    // don't matter.
    EXPECT_EQ(QFileInfo(path).lastModified().toMSecsSinceEpoch(), old.toMSecsSinceEpoch());
}

TEST_F(FileOperationTest, RewriteKeepsThePermissionBits)
{
    const QString path = fav(u"a.url"_qs);
    const auto bits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, bits));
    const FileOperation back = performFileOperation(FileOperation::rewrite(path, kOld, kNew, 1), favorites);
    // The mask keeps the owner, group and other digits and drops the third one from the right,
    // where Qt reports the rights of the current user. That digit isn't in the bits set above and
    // would make the comparison fail.
    EXPECT_EQ(QFile::permissions(path) & 0x7077, bits);
    performFileOperation(back, favorites);
    EXPECT_EQ(QFile::permissions(path) & 0x7077, bits);
    EXPECT_EQ(readBytesOf(path), kOld);
}

// A link in Favorites is deleted as a link, never what it points at, and
// is not the program's to write back.
TEST_F(FileOperationTest, DeletedLinkGoesAsALinkWithNothingToGiveBack)
{
    const QString link = putLink(favorites, outside + u"/o.url"_qs, u"l.url"_qs);
    const FileOperation back = performFileOperation(FileOperation::remove(link), favorites);
    EXPECT_TRUE(back.path.isEmpty());
    // Asks about the link itself; the bytes checked next show that its target was left alone.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytesOf(outside + u"/o.url"_qs), kOld);
}

// A file too large to be a shortcut is deleted as any shortcut could be,
// with nothing kept to write it back; where bytes are expected, it stays.
TEST_F(FileOperationTest, FileTooLargeToKeepIsDeletedForGood)
{
    // One byte over 16 MiB: 16 << 20 is 16777216, and the file has 16777217.
    const QString path = putFile(favorites, u"large.url"_qs, QByteArray((16 << 20) + 1, 'x'));
    // The deletion with expected bytes goes first, as it must leave the file there for the plain
    // deletion that follows.
    FileOperation careful = FileOperation::remove(path);
    careful.expected = kOld;
    EXPECT_THROW(performFileOperation(careful, favorites), AppError);
    EXPECT_TRUE(QFileInfo::exists(path));
    const FileOperation back = performFileOperation(FileOperation::remove(path), favorites);
    EXPECT_TRUE(back.path.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Unlike DoneCase, the function gets a fixture it may change, so it can add links and files or
// perform earlier operations first.
struct RefusedCase {
    const char* name;
    // Lays out what the case needs and gives the operation.
    std::function<FileOperation(FileOperationTest&)> op;
};

class FileOperationRefused : public FileOperationTest, public ::testing::WithParamInterface<RefusedCase> {};

// A path such as fav("../outside/o.url") begins with the Favorites path as text but leads out of
// it, so comparing the beginning of the path would not be enough to refuse it.
const RefusedCase kRefused[] = {
    {"DeleteOutside", [](FileOperationTest& t) { return FileOperation::remove(t.fav(u"../outside/o.url"_qs)); }},
    {"DeleteThroughALinkedFolder",
     [](FileOperationTest& t) {
         // Here the path has no ".." and still ends outside, because "away" inside Favorites is a
         // link to the other folder.
         putLink(t.favorites, t.outside, u"away"_qs);
         return FileOperation::remove(t.fav(u"away/o.url"_qs));
     }},
    {"DeleteAFolder", [](FileOperationTest& t) { return FileOperation::remove(t.fav(u"empty"_qs)); }},
    {"DeleteMissing", [](FileOperationTest& t) { return FileOperation::remove(t.fav(u"none.url"_qs)); }},
    {"DeleteChangedBytes",
     [](FileOperationTest& t) {
         FileOperation op = FileOperation::remove(t.fav(u"a.url"_qs));
         // The file holds kOld, so the mismatch is the reason to refuse.
         op.expected = kNew;
         return op;
     }},
    {"DeleteALinkWhereBytesAreExpected",
     [](FileOperationTest& t) {
         // The link leads to a.url, whose bytes are the expected ones. The refusal must therefore
         // come from its being a link and not from a difference in content.
         putLink(t.favorites, t.fav(u"a.url"_qs), u"l.url"_qs);
         FileOperation op = FileOperation::remove(t.fav(u"l.url"_qs));
         op.expected = kOld;
         return op;
     }},
    {"MoveOutside", [](FileOperationTest& t) { return FileOperation::move(t.fav(u"a.url"_qs), t.outside, 1); }},
    {"MoveFromOutside",
     [](FileOperationTest& t) { return FileOperation::move(t.outside + u"/o.url"_qs, t.fav(u"sub"_qs), 1); }},
    {"MoveIntoALinkedFolder",
     [](FileOperationTest& t) {
         putLink(t.favorites, t.outside, u"away"_qs);
         return FileOperation::move(t.fav(u"a.url"_qs), t.fav(u"away"_qs), 1);
     }},
    {"MoveOntoATakenName",
     [](FileOperationTest& t) {
         // The taken file holds other bytes than the one being moved, so an overwrite would show
         // in the tree.
         putFile(t.favorites, u"sub/a.url"_qs, kNew);
         return FileOperation::move(t.fav(u"a.url"_qs), t.fav(u"sub"_qs), 1);
     }},
    {"RewriteOutside",
     [](FileOperationTest& t) { return FileOperation::rewrite(t.fav(u"../outside/o.url"_qs), kOld, kNew, 1); }},
    {"RewriteThroughALink",
     [](FileOperationTest& t) {
         putLink(t.favorites, t.outside + u"/o.url"_qs, u"l.url"_qs);
         return FileOperation::rewrite(t.fav(u"l.url"_qs), kOld, kNew, 1);
     }},
    {"RewriteChangedBytes",
     [](FileOperationTest& t) { return FileOperation::rewrite(t.fav(u"a.url"_qs), kShortcutBytes, kNew, 1); }},
    {"RewriteReadOnly",
     [](FileOperationTest& t) {
         // The old bytes given are right, so what stands in the way is the missing write
         // permission.
         QFile::setPermissions(t.fav(u"a.url"_qs), QFileDevice::ReadOwner);
         return FileOperation::rewrite(t.fav(u"a.url"_qs), kOld, kNew, 1);
     }},
    {"WriteOutside", [](FileOperationTest& t) { return FileOperation::write(t.fav(u"../outside/w.url"_qs), kNew); }},
    {"WriteThroughALinkedFolder",
     [](FileOperationTest& t) {
         putLink(t.favorites, t.outside, u"away"_qs);
         return FileOperation::write(t.fav(u"away/w.url"_qs), kNew);
     }},
    {"WriteOverAFile", [](FileOperationTest& t) { return FileOperation::write(t.fav(u"a.url"_qs), kNew); }},
    {"WriteOverALink",
     [](FileOperationTest& t) {
         putLink(t.favorites, t.outside + u"/o.url"_qs, u"l.url"_qs);
         return FileOperation::write(t.fav(u"l.url"_qs), kNew);
     }},
    {"WriteOverALinkToNothing",
     [](FileOperationTest& t) {
         // A test for existence follows the link and finds nothing there, yet the name is taken.
         // Writing through it would create none.url in the outside folder.
         putLink(t.favorites, t.outside + u"/none.url"_qs, u"l.url"_qs);
         return FileOperation::write(t.fav(u"l.url"_qs), kNew);
     }},
    {"WriteOverAFolder", [](FileOperationTest& t) { return FileOperation::write(t.fav(u"empty"_qs), kNew); }},
    {"WriteIntoAMissingFolder",
     [](FileOperationTest& t) { return FileOperation::write(t.fav(u"gone/w.url"_qs), kNew); }},
    {"TrashOutside", [](FileOperationTest& t) { return FileOperation::trash(t.outside); }},
    {"TrashTheFavoritesFolderItself", [](FileOperationTest& t) { return FileOperation::trash(t.favorites); }},
    {"TrashThroughALinkedFolder",
     [](FileOperationTest& t) {
         // The folder to be trashed is a real one; what makes it off limits is that the way to it
         // passes through a link.
         QDir().mkpath(t.outside + u"/far"_qs);
         putLink(t.favorites, t.outside, u"away"_qs);
         return FileOperation::trash(t.fav(u"away/far"_qs));
     }},
    {"TrashAFile", [](FileOperationTest& t) { return FileOperation::trash(t.fav(u"a.url"_qs)); }},
    {"TrashAgainWhereSomethingElseLies",
     [](FileOperationTest& t) {
         // Trashes "sub", brings it back and then fills its old place in the trash. Repeating the
         // trash must refuse that place, neither mixing the two folders nor choosing another name.
         const FileOperation back = performFileOperation(FileOperation::trash(t.fav(u"sub"_qs)), t.favorites);
         const FileOperation again = performFileOperation(back, t.favorites);
         putFile(t.trash, u"files/sub/other.url"_qs, kNew);
         return again;
     }},
    {"UntrashOntoATakenPlace",
     [](FileOperationTest& t) {
         const FileOperation back = performFileOperation(FileOperation::trash(t.fav(u"sub"_qs)), t.favorites);
         // A plain file now has the folder's name, so bringing the folder back would have to
         // replace it.
         putFile(t.favorites, u"sub"_qs, kNew);
         return back;
     }},
    {"UntrashWhatIsGoneFromTheTrash",
     [](FileOperationTest& t) {
         const FileOperation back = performFileOperation(FileOperation::trash(t.fav(u"sub"_qs)), t.favorites);
         // Removes the trashed folder but leaves its information file, so a record alone must not
         // be enough to bring it back.
         QDir(t.trashed(u"sub"_qs)).removeRecursively();
         return back;
     }},
    {"UntrashAnItemTheTrashHasFromElsewhere",
     [](FileOperationTest& t) {
         // Another item took the same name in the trash after the first
         // was emptied from it: its information file names another place.
         FileOperation back = performFileOperation(FileOperation::trash(t.fav(u"sub"_qs)), t.favorites);
         // Clears both parts of the first item, then trashes "empty" and renames its folder and
         // its information file to "sub". The pair is complete, and only the recorded origin,
         // Favorites/empty, shows that it isn't the item the reverse was made for.
         QDir(t.trashed(u"sub"_qs)).removeRecursively();
         QFile::remove(t.trash + u"/info/sub.trashinfo"_qs);
         performFileOperation(FileOperation::trash(t.fav(u"empty"_qs)), t.favorites);
         QFile::rename(t.trashed(u"empty"_qs), t.trashed(u"sub"_qs));
         QFile::rename(t.trash + u"/info/empty.trashinfo"_qs, t.trash + u"/info/sub.trashinfo"_qs);
         return back;
     }},
    {"UntrashOutside",
     [](FileOperationTest& t) {
         FileOperation back = performFileOperation(FileOperation::trash(t.fav(u"sub"_qs)), t.favorites);
         // The item in the trash stays as it was; only the reverse's path is turned to a place
         // outside Favorites.
         back.path = t.outside + u"/sub"_qs;
         return back;
     }},
    {"UntrashSomethingNotInATrash",
     [](FileOperationTest& t) { return FileOperation::untrash(t.outside + u"/o.url"_qs, t.fav(u"o.url"_qs)); }},
    {"TakingBackAWriteOfAChangedFile",
     [](FileOperationTest& t) {
         // The reverse of a write takes the file away again, but only while it still holds what
         // was written. Here kNew was written and kOld has replaced it, so the deletion would lose
         // someone else's change.
         const QString path = t.fav(u"w.url"_qs);
         const FileOperation back = performFileOperation(FileOperation::write(path, kNew), t.favorites);
         putFile(t.favorites, u"w.url"_qs, kOld);
         return back;
     }},
};

TEST_P(FileOperationRefused, ThrowsAndChangesNothing)
{
    // The operation is built before the trees are recorded, because building it may itself add
    // links or trash folders, and those preparations are no part of what must stay unchanged.
    FileOperation op = GetParam().op(*this);
    const Tree before = everything();
    const Tree trashBefore = treeOf(trash);
    // The check alone must refuse as well as the performing call, so a caller can learn of the
    // refusal without starting the change.
    EXPECT_THROW(checkFileOperation(op, favorites), AppError);
    EXPECT_THROW(performFileOperation(op, favorites), AppError);
    EXPECT_EQ(everything(), before);
    // The trash is compared on its own because everything() leaves it out; a refused operation
    // must not leave an item or an information file there.
    EXPECT_EQ(treeOf(trash), trashBefore);
}

INSTANTIATE_TEST_SUITE_P(EveryRefusal, FileOperationRefused, ::testing::ValuesIn(kRefused), NamedByField());

}  // namespace
