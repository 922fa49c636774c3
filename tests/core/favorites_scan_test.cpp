/*
 * The tests build a small folder tree in a temporary place, run the favorites scan, the import
 * into a store and the file readers over it, and compare counts, stored fields and bytes with
 * expected values. One fixture provides the tree, and a second adds a FIFO, a socket and links
 * that a careless read would hang on or fail to open. Where such a path is in play, the first read
 * goes to a thread with a time limit, so the call under test gets copies of its input and hands
 * its result back through a future.
 */
#include "import/favorites_scan.h"
#include "platform/file_kind.h"
#include "platform/platform.h"
#include "support/store_view.h"
#include "support/tree_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <type_traits>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Runs work on a thread of its own and waits at most `limit` for its result.
// When the time runs out, `unblock` is called again and again for a moment
// to free the thread (it may be stuck more than once); a thread still stuck
// after that is left detached, so a read that blocks fails the test instead
// of hanging the test program. The work must own everything it touches.
template <class Work>
std::optional<std::invoke_result_t<Work>> finishesWithin(std::chrono::seconds limit, Work work,
                                                         const std::function<void()>& unblock = {})
{
    // Any exception the work throws is kept in the task's future and comes out again at
    // result.get(), so it fails the test instead of ending the program.
    std::packaged_task<std::invoke_result_t<Work>()> task(std::move(work));
    // The future has to be taken before the next line moves the task into the thread, because the
    // moved-from task has no shared state left.
    std::future<std::invoke_result_t<Work>> result = task.get_future();
    // Detached at once, since destroying a joinable std::thread ends the program. A future from
    // std::async would not do either: its destructor waits for the thread, which is the very hang
    // to avoid.
    std::thread(std::move(task)).detach();
    if (result.wait_for(limit) == std::future_status::ready)
        return result.get();
    // At most 40 rounds of 50 ms, about two seconds on top of the limit. With an empty unblock the
    // loop is skipped.
    for (int attempt = 0; unblock && attempt < 40; ++attempt) {
        // Called on the waiting thread, so it may use the fixture, which is still alive here.
        unblock();
        if (result.wait_for(50ms) == std::future_status::ready)
            break;
    }
    // Work that finishes only after being unblocked still counts as late. Its result is dropped,
    // so a blocking read cannot pass by being rescued.
    return std::nullopt;
}

// Lets a reader stuck opening the FIFO go on: a writer that comes and goes
// wakes it, and it then reads an empty pipe.
void releaseFifoReaders(const QString& fifo)
{
    // Opening a FIFO for writing with O_NONBLOCK fails at once when nobody has it open or is
    // opening it for reading, so this call cannot get stuck itself.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Closing the only writer gives the woken reader end of file instead of a wait for data.
    if (fd >= 0)
        ::close(fd);
}

// A listening-less UNIX socket bound at path; -1 when it cannot be made.
int bindUnixSocket(const QString& path)
{
    // The name is turned into the bytes the file system uses, and its length in bytes, not
    // characters, is what must fit below.
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A length equal to the array is refused too, because one byte must remain for the ending zero
    // that the zeroed struct supplies.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind() is what creates the socket's file at path. That file stays when the descriptor is
    // closed and goes only when it is removed from its folder.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// googletest makes a new fixture object for each test, so every test starts with an empty root of
// its own, and the temporary folder is deleted with the object.
class FavoritesTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path() + QStringLiteral("/Favorites");
        QDir().mkpath(root);
    }

    QString put(const QString& relative, const QByteArray& bytes = kShortcutBytes)
    {
        return putFile(root, relative, bytes);
    }
    // Paths relative to the root, in store order. The extra 1 drops the slash after the root, so
    // root + "/A/a.b.url" becomes "A/a.b.url"; an entry from outside the root would be cut in the
    // wrong place.
    QStringList filePaths(const TSM& store) const
    {
        QStringList paths;
        for (int k = 0; k < store.entryCount(); ++k)
            paths << store.field(k, field::FilePath).mid(root.size() + 1);
        return paths;
    }

    QTemporaryDir dir;
    QString root;
};

TEST_F(FavoritesTree, ImportsBreadthFirstAndSkipsHiddenFiles)
{
    put(QStringLiteral("News.url"));
    put(QStringLiteral("A/a.b.url"));
    put(QStringLiteral("A/B/deep.url"));
    put(QStringLiteral("C/README"), "just text");
    put(QStringLiteral(".hidden.url"));
    // A leading dot hides a file but not a folder: .secret is entered, and its file is among the
    // five imported.
    put(QStringLiteral(".secret/inside.url"));
    // Hidden on Windows, but not once copied here: never favorites.
    put(QStringLiteral("desktop.ini"), "[.ShellClassInfo]\r\nLocalizedResourceName=@shell32.dll,-12693\r\n");
    // Spellings that differ from the usual one show that these names are matched without regard to
    // letter case.
    put(QStringLiteral("A/Desktop.INI"), "[.ShellClassInfo]\r\n");
    put(QStringLiteral("A/B/thumbs.DB"), QByteArray("\xD0\xCF\x11\xE0", 4));
    put(QStringLiteral("C/Thumbs.db"), QByteArray("\xD0\xCF\x11\xE0", 4));

    TSM store;
    const ImportCounts counts = importFavorites(store, root, QStringLiteral("clAqua"));
    // News.url, A/a.b.url, C/README, .secret/inside.url and A/B/deep.url. The dot file and the
    // four Windows files count neither as imported nor as found.
    EXPECT_EQ(counts.imported, 5);
    EXPECT_EQ(counts.files, 5);
    EXPECT_EQ(counts.folders, 4);  // A, C, .secret, A/B

    QStringList paths = filePaths(store);
    // The root's files first, then the first level's folders, then deeper.
    ASSERT_EQ(paths.size(), 5);
    // Only the first and the last place are checked. The three files between them lie in sibling
    // folders, and their order among themselves is left open.
    EXPECT_EQ(paths[0], QStringLiteral("News.url"));
    EXPECT_EQ(paths[4], QStringLiteral("A/B/deep.url"));
    EXPECT_TRUE(paths.contains(QStringLiteral(".secret/inside.url")));

    const int news = store.findEntry(root + QStringLiteral("/News.url"));
    const int ab = store.findEntry(root + QStringLiteral("/A/a.b.url"));
    const int readme = store.findEntry(root + QStringLiteral("/C/README"));
    const int deep = store.findEntry(root + QStringLiteral("/A/B/deep.url"));
    // The date depends on when the file was written, so the stored value is compared with itself
    // here and its format is checked at the end of the test.
    EXPECT_EQ(storeEntry(store, news), (Entry{"News", root + "/News.url", "http://x/", "clAqua",
                                              store.field(news, field::Updated), "", "", "", "", ""}));
    EXPECT_EQ(store.field(ab, field::Title), QStringLiteral("a.b"));
    // Folder holds the name of the nearest folder, not the path to it: "B" for A/B/deep.url, and
    // nothing for a file directly in the root.
    EXPECT_EQ(store.field(ab, field::Folder), QStringLiteral("A"));
    EXPECT_EQ(store.field(deep, field::Folder), QStringLiteral("B"));
    // A file with no dot in its name and no shortcut section is still imported, with an empty
    // title and an empty address.
    EXPECT_EQ(store.field(readme, field::Title), QString());
    EXPECT_EQ(store.field(readme, field::Url), QString());
    EXPECT_TRUE(QDateTime::fromString(store.field(news, field::Updated), QStringLiteral("yyyy/MM/dd HH:mm")).isValid());
}

TEST_F(FavoritesTree, SecondRunAddsNothingAndKeepsStoredFields)
{
    put(QStringLiteral("News.url"));
    put(QStringLiteral("Sub/Other.url"));
    TSM store;
    // Each text here differs from what an import would write, so an overwrite of the title or the
    // address would show.
    store.appendEntry(Entry{"mine", root + "/NEWS.URL", "kept", "clRed", "2000/01/01 00:00", "日", "", "*", "*", ""});
    const ImportCounts first = importFavorites(store, root, QStringLiteral("clWindow"));
    EXPECT_EQ(first.imported, 1);  // the stored path differs only in letter case
    EXPECT_EQ(store.field(0, field::Title), QStringLiteral("mine"));
    EXPECT_EQ(store.field(0, field::Url), QStringLiteral("kept"));

    const ImportCounts second = importFavorites(store, root, QStringLiteral("clWindow"));
    // files and folders count what the scan found, imported what was added, so a repeated run
    // reports 2 files and 0 imported.
    EXPECT_EQ(second.imported, 0);
    EXPECT_EQ(second.files, 2);
    EXPECT_EQ(second.folders, 1);
    EXPECT_EQ(store.entryCount(), 2);
}

// Files of one scan whose paths differ only in letter case are one
// favorite: the first found is taken, in the scan's order.
TEST_F(FavoritesTree, TwinsOfOneScanAreTakenOnce)
{
    // These are two separate files only on a file system that tells letter case apart; on another
    // the count of 3 below would not hold.
    put(QStringLiteral("Same.url"));
    put(QStringLiteral("SAME.url"));
    put(QStringLiteral("other.url"));
    // The order in which a folder lists its files is not fixed, so the expectation is built from a
    // scan of the same, unchanged tree.
    const QStringList found = scanFavorites(root).files;
    TSM store;
    const ImportCounts counts = importFavorites(store, root, QStringLiteral("clWindow"));
    EXPECT_EQ(counts.files, 3);
    EXPECT_EQ(counts.imported, 2);
    // The later of the twins in the scan's order is left out.
    QStringList expected = found;
    // With found as SAME, other, Same the twins have positions 0 and 2, the larger one is removed,
    // and SAME and other remain.
    expected.removeAt(
        std::max(found.indexOf(root + QStringLiteral("/Same.url")), found.indexOf(root + QStringLiteral("/SAME.url"))));
    QStringList stored;
    for (int k = 0; k < store.entryCount(); ++k)
        stored << store.field(k, field::FilePath);
    EXPECT_EQ(stored, expected);
}

TEST_F(FavoritesTree, LinksBackUpTheTreeDoNotLoop)
{
    put(QStringLiteral("A/a.url"));
    // This link points at a folder that contains it, so following it without a check would give
    // A/up/A/up and so on.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/A/up")));
    // This one makes no loop but offers a second way to the same folder. If both ways were taken,
    // a.url would be stored twice under different paths.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/A"), root + QStringLiteral("/again")));
    TSM store;
    const ImportCounts counts = importFavorites(store, root, QStringLiteral("clWindow"));
    EXPECT_EQ(counts.imported, 1);
    EXPECT_EQ(store.entryCount(), 1);
}

TEST_F(FavoritesTree, FileNamesWithLineBreaksAreLeftOut)
{
    // A line break is allowed in a file name here, so the file really exists. The good file beside
    // it shows that one is skipped without stopping the import.
    put(QStringLiteral("bad\nname.url"));
    put(QStringLiteral("good.url"));
    TSM store;
    const ImportCounts counts = importFavorites(store, root, QStringLiteral("clWindow"));
    EXPECT_EQ(counts.imported, 1);
    EXPECT_EQ(store.field(0, field::Title), QStringLiteral("good"));
}

TEST_F(FavoritesTree, SeparatorsAfterTheRootLeaveThePathsAsTheyAre)
{
    put(QStringLiteral("top.url"));
    put(QStringLiteral("A/a.url"));
    const ScanLists plain = scanFavorites(root);
    // Fatal on purpose: without it two empty scans would compare equal below and prove nothing.
    ASSERT_EQ(plain.files.size(), 2);
    // Joining names to such a root as written would give paths like root//top.url, which would not
    // equal the paths of an earlier import.
    for (const QString& written : {root + QStringLiteral("/"), root + QStringLiteral("///")}) {
        const ScanLists scanned = scanFavorites(written);
        EXPECT_EQ(scanned.files, plain.files) << written.toStdString();
        EXPECT_EQ(scanned.folders, plain.folders) << written.toStdString();
    }
}

TEST_F(FavoritesTree, EmptyOrMissingFolder)
{
    TSM store;
    const ImportCounts empty = importFavorites(store, root, QStringLiteral("clWindow"));
    EXPECT_EQ(empty.imported + empty.files + empty.folders, 0);
    // A missing folder gives zero files and no exception, the same as an empty one.
    const ImportCounts missing = importFavorites(store, root + QStringLiteral("/none"), QStringLiteral("clWindow"));
    EXPECT_EQ(missing.files, 0);
}

// What the folder may hold besides shortcut files: none of it can be read as
// one, and opening a FIFO for reading would wait for a writer forever.
class SpecialFiles : public FavoritesTree {
protected:
    // The base SetUp comes first because it creates the root. If an ASSERT fails in here,
    // googletest skips the test's body but still runs TearDown.
    void SetUp() override
    {
        FavoritesTree::SetUp();
        fifo = root + QStringLiteral("/pipe.url");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        socketPath = root + QStringLiteral("/socket.url");
        // The attempt also fails when the temporary path is too long for a socket address, which
        // is why the message names the path.
        socketFd = bindUnixSocket(socketPath);
        ASSERT_GE(socketFd, 0) << "cannot bind a UNIX socket at " << socketPath.toStdString();
        // /dev/zero has no end, so reading it to its end would not finish.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), root + QStringLiteral("/zero.url")));
        ASSERT_TRUE(QFile::link(fifo, root + QStringLiteral("/pipe-link.url")));
        // gone.url is not created, so this link leads nowhere.
        ASSERT_TRUE(QFile::link(root + QStringLiteral("/gone.url"), root + QStringLiteral("/dangling.url")));
    }
    void TearDown() override
    {
        // The descriptor is still -1 if SetUp stopped before the socket was made.
        if (socketFd >= 0)
            ::close(socketFd);
    }

    // All five names end in .url, so a check of the name alone would let them through. The links
    // stand for their targets: a device, the FIFO and nothing.
    QStringList specialPaths() const
    {
        return {fifo, socketPath, root + QStringLiteral("/zero.url"), root + QStringLiteral("/pipe-link.url"),
                root + QStringLiteral("/dangling.url")};
    }

    QString fifo;
    QString socketPath;
    int socketFd = -1;
};

TEST_F(SpecialFiles, AreLeftOutOfTheImportWithoutBlockingIt)
{
    const QString plain = put(QStringLiteral("a.url"), "[InternetShortcut]\nURL=http://a/\n");
    const QString nested = put(QStringLiteral("Sub/b.url"), "[InternetShortcut]\nURL=http://b/\n");
    const QString linked = root + QStringLiteral("/linked.url");
    ASSERT_TRUE(QFile::link(plain, linked));  // a link to a shortcut file is that file

    struct Outcome {
        ImportCounts counts;
        TSM store;
    };
    // The work copies root and builds its store inside the outcome, so a thread left behind after
    // the limit touches nothing of the finished test.
    const std::optional<Outcome> outcome = finishesWithin(
        5s,
        [root = root] {
            Outcome o;
            o.counts = importFavorites(o.store, root, QStringLiteral("clWindow"));
            return o;
        },
        [this] { releaseFifoReaders(fifo); });
    // Fatal, because the outcome is dereferenced from here on.
    ASSERT_TRUE(outcome) << "the import did not finish: it blocked on a special file";

    // a.url, linked.url and Sub/b.url. A link to a regular file keeps its own path and becomes an
    // entry of its own, with the address read from its target.
    EXPECT_EQ(outcome->counts.files, 3);
    EXPECT_EQ(outcome->counts.imported, 3);
    EXPECT_EQ(outcome->counts.folders, 1);
    EXPECT_EQ(outcome->store.entryCount(), 3);
    const std::pair<QString, const char*> imported[] = {
        {plain, "http://a/"}, {linked, "http://a/"}, {nested, "http://b/"}};
    for (const auto& [path, url] : imported) {
        // Entries are looked up by path, since the order of a.url and linked.url in the folder is
        // not fixed.
        const int k = outcome->store.findEntry(path);
        ASSERT_GE(k, 0) << path.toStdString();
        EXPECT_EQ(outcome->store.field(k, field::Url), QString::fromUtf8(url)) << path.toStdString();
    }
    for (const QString& path : specialPaths())
        EXPECT_LT(outcome->store.findEntry(path), 0) << path.toStdString();

    ScanLists lists;
    // A path missing from the store could also have been dropped after the scan, so the scan's own
    // list is checked as well.
    ScanFolder(root, lists);
    for (const QString& path : specialPaths())
        EXPECT_FALSE(lists.files.contains(path)) << path.toStdString();
}

TEST_F(SpecialFiles, OnlyRegularFilesAreReadAndNothingWaits)
{
    const QString plain = put(QStringLiteral("a.url"), "abcdef");
    ASSERT_TRUE(QFile::link(plain, root + QStringLiteral("/linked.url")));
    // 100,000 bytes, well above the limit of 5,000 in one case and well below 1 << 20 in the
    // other.
    const QByteArray bigBytes = QByteArray("0123456789").repeated(10'000);
    const QString big = put(QStringLiteral("big.url"), bigBytes);
    struct Case {
        QString path;
        qint64 maxBytes;
        std::optional<QByteArray> bytes;  // none: refused
    };
    // A limit of 0 on a readable file is a success with no bytes, which the optional keeps apart
    // from a refusal. A limit of 3 on "abcdef" gives the first three bytes.
    std::vector<Case> cases = {
        {plain, 100, "abcdef"},
        {plain, 3, "abc"},
        {plain, 0, ""},
        {big, 1 << 20, bigBytes},  // a limit far above the file costs no more than the file
        {big, 5000, bigBytes.first(5000)},
        {root + QStringLiteral("/linked.url"), 100, "abcdef"},
        {root, 100, std::nullopt},
        {root + QStringLiteral("/missing.url"), 100, std::nullopt},
    };
    for (const QString& path : specialPaths())
        cases.push_back({path, 100, std::nullopt});

    const auto results = finishesWithin(
        5s,
        [cases] {
            std::vector<std::optional<QByteArray>> out;
            for (const Case& c : cases) {
                // Old content in the buffer shows whether the reader replaces it on success and
                // empties it on refusal.
                QByteArray bytes = "stale";
                const bool read = platform::readFileHead(c.path, c.maxBytes, bytes);
                out.push_back(read ? std::optional(bytes) : std::nullopt);
                // A refusal that leaves bytes behind is turned into a text no case expects, so it
                // fails the comparison and shows the leftovers in the message.
                if (!read && !bytes.isEmpty())
                    out.back() = "refused, yet bytes were left: " + bytes;
            }
            return out;
        },
        [this] { releaseFifoReaders(fifo); });
    ASSERT_TRUE(results) << "reading blocked on a special file";
    ASSERT_EQ(results->size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ((*results)[i], cases[i].bytes) << cases[i].path.toStdString() << " max " << cases[i].maxBytes;

    // A regular file whose size says 0 while it has bytes (the kernel's own
    // files) is read to its end all the same.
    QByteArray status;
    ASSERT_TRUE(platform::readFileHead(QStringLiteral("/proc/self/status"), 1 << 20, status));
    EXPECT_TRUE(status.startsWith("Name:")) << status.left(40).toStdString();
    EXPECT_TRUE(status.endsWith('\n'));
}

// The rule for files read whole: a regular file within the bound, its size
// taken from the open file before reading, anything else named as what it is.
TEST_F(SpecialFiles, WholeFilesAreReadWithinTheirBoundOrNamedForWhatTheyAre)
{
    using platform::WholeFile;
    const QString plain = put(QStringLiteral("a.url"), "abcdef");
    // Sparse: if it were read, a gigabyte would be in memory.
    const QString huge = root + QStringLiteral("/huge.html");
    {
        QFile file(huge);
        // resize() sets the length without writing data, so the file reports 1 << 30 bytes.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 30));
    }
    using platform::FileKind;
    // kind is how the read ended and what is the type of file found. They are separate because a
    // regular file can be read or be too large, and several types all end as NotRegular.
    struct Case {
        QString path;
        qint64 maxBytes;
        WholeFile::Kind kind;
        FileKind what;
        qint64 size;  // -1: not checked
        QByteArray bytes;
    };
    // The bound is inclusive: six bytes fit a limit of 6, while a limit of 5 gives TooLarge and
    // still reports the size 6. A link is judged by its target, so pipe-link.url is a Fifo and a
    // dangling link is Missing.
    std::vector<Case> cases = {
        {plain, 6, WholeFile::Read, FileKind::Regular, 6, "abcdef"},
        {plain, 5, WholeFile::TooLarge, FileKind::Regular, 6, ""},
        {huge, 1 << 20, WholeFile::TooLarge, FileKind::Regular, qint64(1) << 30, ""},
        {root, 100, WholeFile::NotRegular, FileKind::Folder, -1, ""},
        {root + QStringLiteral("/missing.url"), 100, WholeFile::Missing, FileKind::Missing, -1, ""},
        {root + QStringLiteral("/dangling.url"), 100, WholeFile::Missing, FileKind::Missing, -1, ""},
        // The kernel's files say 0 bytes: the bound holds on what is read.
        {QStringLiteral("/proc/self/status"), 10, WholeFile::TooLarge, FileKind::Regular, -1, ""},
        {fifo, 100, WholeFile::NotRegular, FileKind::Fifo, -1, ""},
        {root + QStringLiteral("/pipe-link.url"), 100, WholeFile::NotRegular, FileKind::Fifo, -1, ""},
        {socketPath, 100, WholeFile::NotRegular, FileKind::Socket, -1, ""},
        {root + QStringLiteral("/zero.url"), 100, WholeFile::NotRegular, FileKind::Device, -1, ""},
    };

    const auto results = finishesWithin(
        5s,
        [cases] {
            std::vector<std::pair<WholeFile, QByteArray>> out;
            for (const Case& c : cases) {
                QByteArray bytes = "stale";
                const WholeFile found = platform::readWholeFile(c.path, c.maxBytes, bytes);
                out.emplace_back(found, bytes);
            }
            return out;
        },
        [this] { releaseFifoReaders(fifo); });
    ASSERT_TRUE(results) << "reading blocked on a special file";
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path.toStdString());
        const auto& [found, bytes] = (*results)[i];
        EXPECT_EQ(found.kind, cases[i].kind);
        EXPECT_EQ(found.what, cases[i].what);
        if (cases[i].size >= 0) {
            EXPECT_EQ(found.size, cases[i].size);
        }
        // Bytes are expected only for the Read case. Every other outcome must leave the buffer
        // empty, although it held "stale" before the call.
        EXPECT_EQ(bytes, cases[i].bytes);
    }
}

// A regular file that cannot be opened is not called missing.
TEST_F(SpecialFiles, AWholeFileThatCannotBeOpenedIsNamedSo)
{
    using platform::WholeFile;
    // Permission bits do not stop root from opening a file, so the case cannot be produced then.
    if (::geteuid() == 0)
        GTEST_SKIP() << "as root every file opens";
    const QString locked = put(QStringLiteral("locked.url"), "x");
    // An empty permission set takes reading away from the owner too, and the open fails although
    // the file is there.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    QByteArray bytes;
    const WholeFile found = platform::readWholeFile(locked, 100, bytes);
    EXPECT_EQ(found.kind, WholeFile::CannotOpen);
    // Just its presence is checked, as the wording may come from the system.
    EXPECT_FALSE(found.reason.isEmpty());
}

// The scan leaves them out, yet a shortcut file may be replaced by one
// between the scan and the read: the reader itself must not wait either.
TEST_F(SpecialFiles, ShortcutReaderGivesNoUrlAndDoesNotWait)
{
    const auto urls = finishesWithin(
        5s,
        [paths = specialPaths()] {
            QStringList out;
            for (const QString& path : paths)
                out << readShortcutUrl(path);
            return out;
        },
        [this] { releaseFifoReaders(fifo); });
    ASSERT_TRUE(urls) << "reading a shortcut blocked on a special file";
    // One empty string per path: a refused file gives an empty address and no exception, so the
    // list keeps its full length.
    EXPECT_EQ(*urls, QStringList(specialPaths().size(), QString()));
}

// The title is the file name up to its last dot: a.b.url gives "a.b". Without a dot it is empty
// rather than the whole name, as it is when the one dot comes first. Dots in folder names do not
// count, which /f.d/README shows.
TEST(TitleOfPath, DotRules)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/f/News.url", "News"}, {"/f/a.b.url", "a.b"}, {"/f/README", ""}, {"/f.d/README", ""},
        {"/f/.url", ""},         {"/f/x.", "x"},        {"/f/ab.c", "ab"},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(titleOfPath(QString::fromUtf8(path)), QString::fromUtf8(title)) << path;
}

TEST_F(FavoritesTree, ReadsTheUrlOfShortcutFiles)
{
    // The section and the key match in any letter case, blanks around key and value are dropped,
    // lines starting with a semicolon are skipped, and the first URL wins. BASEURL is a different
    // key. Only the first section of that name is read, so an address in a repeated one is not
    // found. A lone carriage return ends a line. The UTF-16 text contains zero bytes, so its
    // length is given: 28 characters of two bytes are 56.
    const std::pair<QByteArray, const char*> cases[] = {
        {"[InternetShortcut]\r\nURL=http://a/\r\n", "http://a/"},
        {"[DEFAULT]\nBASEURL=http://no/\n[internetshortcut]\n ; URL=http://comment/\n url = http://b/ \n", "http://b/"},
        {"\xEF\xBB\xBF[InternetShortcut]\rURL=http://c/\rURL=http://second/\r", "http://c/"},
        {QByteArray("\xFF\xFE", 2) +
             QByteArray("[\0I\0n\0t\0e\0r\0n\0e\0t\0S\0h\0o\0r\0t\0c\0u\0t\0]\0\n\0U\0R\0L\0=\0h\0:\0/\0/\0d\0", 56),
         "h://d"},
        {"[Other]\nURL=http://wrong/\n", ""},
        {"URL=http://nosection/\n", ""},
        {"[InternetShortcut]\nURL=\n", ""},
        {"[InternetShortcut]\nIconFile=x\n[InternetShortcut]\nURL=http://later/\n", ""},
        {QByteArray("\x00\x01\xFF garbage\n", 13), ""},
    };
    int n = 0;
    for (const auto& [bytes, url] : cases) {
        // Each case gets a file of its own, f0.url, f1.url and so on, so no result can come from
        // an earlier case's bytes.
        const QString path = put(QStringLiteral("f%1.url").arg(n++), bytes);
        EXPECT_EQ(readShortcutUrl(path), QString::fromUtf8(url)) << bytes.toStdString();
    }
    EXPECT_EQ(readShortcutUrl(root + QStringLiteral("/missing.url")), QString());
}

TEST_F(FavoritesTree, TheEntryTakesWindowsUnicodeAddress)
{
    // The plain address has question marks where characters were lost, while the .W section holds
    // the full one in UTF-7. The part from + to - there decodes to こんにちは, and that address is
    // stored.
    put(QStringLiteral("こんにちは.url"),
        "[InternetShortcut]\r\nURL=http://example.jp/?????\r\n[InternetShortcut.W]\r\n"
        "URL=http://example.jp/+MFMwkzBrMGEwbw-\r\n");
    // The encoded part of this .W address is broken, so the plain address is kept, question marks
    // included.
    put(QStringLiteral("damaged.url"),
        "[InternetShortcut]\r\nURL=http://ko.example.kr/???\r\n[InternetShortcut.W]\r\nURL=http://ko.example.kr/"
        "+1Vy!\r\n");
    TSM store;
    importFavorites(store, root, QStringLiteral("clAqua"));
    ASSERT_EQ(store.entryCount(), 2);
    // Looked up by path because the two files may be scanned in either order.
    EXPECT_EQ(store.field(store.findEntry(root + QStringLiteral("/こんにちは.url")), field::Url),
              QStringLiteral("http://example.jp/こんにちは"));
    EXPECT_EQ(store.field(store.findEntry(root + QStringLiteral("/damaged.url")), field::Url),
              QStringLiteral("http://ko.example.kr/???"));
}

TEST_F(FavoritesTree, ReadsOnlyTheHeadOfLargeFiles)
{
    // The URL line lies beyond the bounded head: a big file is not read whole.
    const QString path =
        put(QStringLiteral("video.url"), "[InternetShortcut]\n" + QByteArray(200 * 1024, ' ') + "\nURL=http://far/\n");
    // The section line is inside the head, so the empty result comes from the bound. The URL line
    // starts only after 19 + 204,800 + 1 = 204,820 bytes.
    EXPECT_EQ(readShortcutUrl(path), QString());
}

TEST_F(FavoritesTree, DateOfTheFileOrNow)
{
    const QString path = put(QStringLiteral("d.url"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The time is set through the open file. The 31 seconds are cut off and not rounded, so the
    // text below says 09:07.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2013, 4, 5), QTime(9, 7, 31)), QFileDevice::FileModificationTime));
    file.close();
    // The current time is passed in, so the fallback text can be compared exactly.
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4));
    EXPECT_EQ(updatedTextOf(path, now), QStringLiteral("2013/04/05 09:07"));
    EXPECT_EQ(updatedTextOf(root + QStringLiteral("/missing"), now), QStringLiteral("2026/01/02 03:04"));
    EXPECT_EQ(updatedTextOf(root, now), QStringLiteral("2026/01/02 03:04"));  // a folder has no such date

    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The file exists and has a valid time, so this fallback depends on the date itself. DOS times
    // start in 1980.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(1975, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(updatedTextOf(path, now), QStringLiteral("2026/01/02 03:04"));  // before DOS times began
}

}  // namespace
