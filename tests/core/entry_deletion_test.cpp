// Deleting entries of selected rows, removing many rows at once, title
// change and moving a shortcut: each one change of store, files and data
// file, which the rows follow.
#include "commands/change_applier.h"
#include "edit/entry_deletion.h"
#include "edit/entry_edits.h"
#include "list/list_model.h"
#include "platform/file_ops.h"
#include "store/data_file.h"
#include "support/gtest_qt_print.h"
#include "support/store_view.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The URL is built from the title, so entries with different titles differ in more than one field.
// The path is stored as given and no file is created for it; tests that need a real file call put
// first.
Entry entryOf(const QString& title, const QString& path, const QString& folder = {})
{
    Entry e;
    e[field::Title] = title;
    e[field::FilePath] = path;
    e[field::Url] = QStringLiteral("https://example.com/") + title;
    e[field::Color] = QStringLiteral("clWindow");
    e[field::Folder] = folder;
    return e;
}

QStringList titlesOf(const TSM& store)
{
    QStringList titles;
    for (int k = 0; k < store.entryCount(); ++k)
        titles << store.field(k, field::Title);
    return titles;
}

// Reads the fields held by the rows rather than the store, so comparing the results of the two
// overloads shows whether the list has followed a change.
QStringList titlesOf(const ListModel& rows)
{
    QStringList titles;
    for (const ListRow& row : rows.rows())
        titles << row.fields[field::Title];
    return titles;
}

// Rows for every entry, with identities 100, 101, ...
void showAll(const TSM& store, ListModel& rows)
{
    std::vector<ListRow> list;
    // Each row gets two identifiers: its own identity, 100 + k, and the id of its entry. Deletion
    // and edits find the entry through the latter; a row built without it stands for no entry.
    for (int k = 0; k < store.entryCount(); ++k)
        list.push_back(ListRow{storeEntry(store, k), quint64(100 + k), store.idAt(k)});
    rows.setRows(std::move(list));
}

// Loads the file into a fresh store, so a comparison with storeLines checks what a reload would
// bring back, not the raw bytes.
QStringList dataFileLines(const QString& path)
{
    TSM saved;
    DataFile(path).load(saved);
    return storeLines(saved);
}

TEST(DeletionTitle, QuotesTheFirstFortyCharactersOrNamesAllRows)
{
    const QString forty = QString(40, QChar(0x3042));            // あ
    // The limit counts characters, not UTF-16 units: 39 x's and this face make 40 characters in 41
    // units, and the face must be kept whole while the "yz" after it is cut. After 40 x's the same
    // face is the 41st character and is dropped.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
    struct Case {
        int selected;
        QString title;
        QString text;
    } cases[] = {
        {1, QStringLiteral("News"), QStringLiteral("「News」")},
        {1, QString(), QStringLiteral("「」")},
        {1, forty, QStringLiteral("「") + forty + QStringLiteral("」")},
        {1, forty + QStringLiteral("い"), QStringLiteral("「") + forty + QStringLiteral("」")},
        {1, QString(39, u'x') + face + QStringLiteral("yz"),
         QStringLiteral("「") + QString(39, u'x') + face + QStringLiteral("」")},
        {1, QString(40, u'x') + face, QStringLiteral("「") + QString(40, u'x') + QStringLiteral("」")},
        {2, QStringLiteral("News"), QStringLiteral("選択しているすべての項目")},
        {10, QString(), QStringLiteral("選択しているすべての項目")},
    };
    // With more than one row selected the title plays no part: 2 rows with "News" and 10 rows with
    // an empty title give the same text.
    for (const Case& c : cases)
        EXPECT_EQ(edit::deletionTitleText(c.selected, c.title), c.text) << c.title.toStdString();
}

TEST(DeletionOrder, BottomMostSelectedRowFirst)
{
    EXPECT_EQ(edit::deletionOrder({2, 5, 7}), (std::vector<int>{7, 5, 2}));
    // Unsorted input is sorted downwards and a repeated row counts once, so {9, 0, 4, 4} becomes
    // {9, 4, 0}.
    EXPECT_EQ(edit::deletionOrder({9, 0, 4, 4}), (std::vector<int>{9, 4, 0}));
    EXPECT_EQ(edit::deletionOrder({3}), (std::vector<int>{3}));
    EXPECT_TRUE(edit::deletionOrder({}).empty());
}

// Rows name their entries by id; twins in letter case stand for one file
// and are taken in store order, one per row, from the row of either.
TEST(EntriesForRows, EachRowTakesTheNextMatchInStoreOrder)
{
    TSM store;
    store.appendEntry(entryOf(QStringLiteral("upper"), QStringLiteral("/F/A.url")));
    store.appendEntry(entryOf(QStringLiteral("b"), QStringLiteral("/F/b.url")));
    store.appendEntry(entryOf(QStringLiteral("lower"), QStringLiteral("/f/a.url")));
    store.appendEntry(entryOf(QStringLiteral("gone"), QStringLiteral("/F/gone.url")));
    const EntryId upper = store.idAt(0), b = store.idAt(1), lower = store.idAt(2), gone = store.idAt(3);
    // The id of "gone" was read before the removal and stays usable as a key; looking it up must
    // now yield -1 rather than another entry.
    store.removeEntries({3});
    // The twins stand at 0 and 2. A lone row of "lower" therefore gets 0, the first match; with
    // "upper" after it, the second row gets 2. A third twin row finds both already taken and gets
    // -1.
    struct Case {
        std::vector<EntryId> ids;
        std::vector<int> entries;
    } cases[] = {
        {{lower}, {0}}, {{lower, upper}, {0, 2}}, {{b, lower, gone}, {1, 0, -1}}, {{lower, upper, upper}, {0, 2, -1}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edit::entriesForRows(store, c.ids), c.entries) << c.ids.size();
}

// Without twins each row takes its own entry wherever it now stands.
TEST(EntriesForRows, RowsFollowTheirEntriesAcrossRemovals)
{
    TSM store;
    for (const char* name : {"a", "b", "c", "d"})
        store.appendEntry(entryOf(QString::fromLatin1(name), QStringLiteral("/f/%1.url").arg(QLatin1String(name))));
    // The ids are listed in the order d, a, c, b. Once b is removed from position 1, a, c and d
    // stand at 0, 1 and 2, so the result is 2, 0, 1 and -1 for b.
    const std::vector<EntryId> ids = {store.idAt(3), store.idAt(0), store.idAt(2), store.idAt(1)};
    store.removeEntries({1});
    EXPECT_FALSE(store.mayHoldCaseTwins());
    EXPECT_EQ(edit::entriesForRows(store, ids), (std::vector<int>{2, 0, 1, -1}));
}

// A store, its data file and a favourites folder inside a temporary directory, with a
// ChangeApplier joining them and a list that follows the store. SetUp creates the folder but
// leaves the data file unwritten, so a test can take its presence as proof of a save.
class EntryDeletion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // directory that was not created.
        ASSERT_TRUE(dir.isValid());
        dataFile = dir.filePath(QStringLiteral("mizuoidata.txt"));
        data = std::make_unique<DataFile>(dataFile);
        root = dir.filePath(QStringLiteral("Favorites"));
        ASSERT_TRUE(QDir().mkpath(root));
        // The root is handed over as a function, which reads the member each time it is called.
        changes = std::make_unique<ChangeApplier>(store, *data, [this] { return root; });
        rows.follow(&store);
    }
    // The path is relative to the temporary directory, not to the favourites root:
    // "Favorites/a.url" lies inside the root, "Outside/c.url" beside it. Missing parent folders
    // are created.
    QString put(const QString& relative, const QByteArray& bytes = "x")
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed open is
        // recorded and the test goes on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Members are destroyed in reverse order, so the list that follows the store and the applier
    // built on it both go before the store does. Keep that order when adding members.
    QTemporaryDir dir;
    QString dataFile;
    std::unique_ptr<DataFile> data;
    QString root;
    TSM store;
    std::unique_ptr<ChangeApplier> changes;
    ListModel rows;  // follows the store, as the window's list does
};

TEST_F(EntryDeletion, RemovesExactlyTheSelectedRowsAndTheirEntriesAndSaves)
{
    for (int k = 0; k < 10; ++k)
        store.appendEntry(entryOf(QStringLiteral("t%1").arg(k), root + QStringLiteral("/%1.url").arg(k)));
    showAll(store, rows);

    const edit::EntryDeletionOutcome outcome = edit::deleteEntries(*changes, store, rows, {2, 5, 7});
    EXPECT_EQ(outcome.rowsRemoved, 3);
    EXPECT_EQ(outcome.entriesRemoved, 3);
    // No file options were passed, so no deletion of a file is even tried and neither counter
    // moves.
    EXPECT_EQ(outcome.filesDeleted + outcome.filesFailed, 0);
    const QStringList left = {"t0", "t1", "t3", "t4", "t6", "t8", "t9"};
    EXPECT_EQ(titlesOf(rows), left);
    EXPECT_EQ(titlesOf(store), left);
    // Seven rows are left and the last is t9, which showAll gave the identity 100 + 9.
    EXPECT_EQ(rows.row(6).id, 109u);  // rows keep their identities
    EXPECT_EQ(dataFileLines(dataFile), storeLines(store));
}

TEST_F(EntryDeletion, RowsWithoutEntriesGoFromTheListAndTheFileIsStillSaved)
{
    store.appendEntry(entryOf(QStringLiteral("kept"), root + QStringLiteral("/kept.url")));
    ListModel shown;
    shown.follow(&store);
    // The ghost row carries no entry id, so deleting it removes one row and no entry.
    shown.setRows({ListRow{entryOf(QStringLiteral("ghost"), root + QStringLiteral("/ghost.url")), 1},
                   ListRow{storeEntry(store, 0), 2, store.idAt(0)}});
    // The file must be absent here, so that finding it filled below proves the deletion saved
    // although no entry was removed.
    ASSERT_FALSE(QFileInfo::exists(dataFile));
    const edit::EntryDeletionOutcome outcome = edit::deleteEntries(*changes, store, shown, {0});
    EXPECT_EQ(outcome.rowsRemoved, 1);
    EXPECT_EQ(outcome.entriesRemoved, 0);
    EXPECT_EQ(titlesOf(shown), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(titlesOf(store), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(dataFileLines(dataFile), storeLines(store));
    // This list is a local of the test and is gone before the fixture's store, so it stops
    // following first.
    shown.follow(nullptr);
}

TEST_F(EntryDeletion, DifferentCaseTwinsTheRowOfEitherRemovesTheFirst)
{
    store.appendEntry(entryOf(QStringLiteral("first"), root + QStringLiteral("/News.url")));
    store.appendEntry(entryOf(QStringLiteral("second"), root + QStringLiteral("/NEWS.URL")));
    showAll(store, rows);
    // Row 1 belongs to "second", but the twin lookup leads to the first match, position 0. Row 1
    // goes because it was selected and row 0 because its entry is gone: two rows for one entry.
    // "second" stays in the store with no row showing it.
    const edit::EntryDeletionOutcome outcome = edit::deleteEntries(*changes, store, rows, {1});
    EXPECT_EQ(titlesOf(store), QStringList{QStringLiteral("second")});
    // The selected row goes, and with the first twin its own row.
    EXPECT_EQ(titlesOf(rows), QStringList{});
    EXPECT_EQ(outcome.rowsRemoved, 2);
    EXPECT_EQ(outcome.entriesRemoved, 1);

    // Both rows selected: both entries go, as one row after the other would.
    store.clear();
    store.appendEntry(entryOf(QStringLiteral("first"), root + QStringLiteral("/News.url")));
    store.appendEntry(entryOf(QStringLiteral("second"), root + QStringLiteral("/NEWS.URL")));
    store.appendEntry(entryOf(QStringLiteral("other"), root + QStringLiteral("/other.url")));
    showAll(store, rows);
    // With both twin rows selected each takes a different twin, so both entries go and "other" is
    // untouched.
    edit::deleteEntries(*changes, store, rows, {0, 1});
    EXPECT_EQ(titlesOf(store), QStringList{QStringLiteral("other")});
}

TEST_F(EntryDeletion, DeletesFilesReportingFailuresUntilSwitchedOff)
{
    const QString outside = put(QStringLiteral("Outside/c.url"), "outside");
    // Of the five paths, this is the one that both exists and lies inside the root, so it is the
    // one deletion that can succeed.
    const QString a = put(QStringLiteral("Favorites/Sub/a.url"));
    store.appendEntry(entryOf(QStringLiteral("A"), a));
    store.appendEntry(entryOf(QStringLiteral("B"), root + QStringLiteral("/gone-b.url")));
    store.appendEntry(entryOf(QStringLiteral("C"), outside));
    store.appendEntry(entryOf(QStringLiteral("D"), root + QStringLiteral("/gone-d.url")));
    store.appendEntry(entryOf(QStringLiteral("E"), root + QStringLiteral("/gone-e.url")));
    showAll(store, rows);

    QStringList reports;
    edit::FileDeletion files;
    files.deleteFiles = true;
    // The return value says whether to stop reporting. It silences later reports but does not stop
    // the deletions themselves.
    files.reportFailure = [&](const QString& title) {
        reports << title;
        return title == QStringLiteral("C");  // "これ以降、この画面を表示しない" ticked at C
    };
    // Visited bottom-up: D, C (outside: refused), B; E is not selected.
    const edit::EntryDeletionOutcome outcome = edit::deleteEntries(*changes, store, rows, {0, 1, 2, 3}, files);
    EXPECT_EQ(reports, (QStringList{QStringLiteral("D"), QStringLiteral("C")}));
    // D has no file and is reported; C is refused and reported, and its answer ends the reports; B
    // has no file and is counted silently. A comes last and is still deleted. That makes three
    // failures, two reports and one deleted file.
    EXPECT_EQ(outcome.filesDeleted, 1);
    EXPECT_EQ(outcome.filesFailed, 3);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(platform::itemKind(outside), platform::ItemKind::RegularFile);
    // The entries go all the same.
    EXPECT_EQ(titlesOf(store), QStringList{QStringLiteral("E")});
    EXPECT_EQ(titlesOf(rows), QStringList{QStringLiteral("E")});
    EXPECT_EQ(dataFileLines(dataFile), storeLines(store));
}

TEST_F(EntryDeletion, WithoutTheFileOptionNoFileIsTouched)
{
    const QString a = put(QStringLiteral("Favorites/a.url"));
    store.appendEntry(entryOf(QStringLiteral("A"), a));
    showAll(store, rows);
    // deleteFiles keeps its default here and just the callback is set, so a callback alone must
    // not lead to files being deleted.
    edit::FileDeletion files;
    files.reportFailure = [](const QString&) {
        ADD_FAILURE() << "a report without the file option";
        return false;
    };
    const edit::EntryDeletionOutcome outcome = edit::deleteEntries(*changes, store, rows, {0}, files);
    EXPECT_EQ(outcome.filesDeleted, 0);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_EQ(store.entryCount(), 0);
}

// A file at a shortcut's path too large to be one is deleted as asked,
// though it cannot be given back.
TEST_F(EntryDeletion, AFileTooLargeToKeepIsDeletedAllTheSame)
{
    const QString big = put(QStringLiteral("Favorites/big.url"));
    // 17 << 20 is 17,825,792 bytes, or 17 MiB.
    ASSERT_TRUE(QFile::resize(big, qint64(17) << 20));  // sparse: costs no disk
    store.appendEntry(entryOf(QStringLiteral("big"), big));
    showAll(store, rows);
    edit::FileDeletion files;
    files.deleteFiles = true;
    const edit::EntryDeletionOutcome outcome = edit::deleteEntries(*changes, store, rows, {0}, files);
    EXPECT_EQ(outcome.filesDeleted, 1);
    EXPECT_EQ(outcome.filesFailed, 0);
    EXPECT_FALSE(QFileInfo::exists(big));
    // The reverse change holds no file, so undoing this deletion could not bring the file back.
    // The deletion itself still counts as a success.
    EXPECT_TRUE(outcome.applied.reverse.files.empty());
    EXPECT_EQ(store.entryCount(), 0);
}

// Few runs of neighbouring rows go as separate removals, so kept rows keep
// their persistent indexes (selection, current row); many go in one reset.
TEST(ListModelRemoval, RemovesRowsKeepingOrderAndIdentities)
{
    struct Case {
        const char* what;
        int count;
        std::vector<int> positions;
        bool reset;
    };
    std::vector<int> scattered;
    // Rows 0, 2, ... 198 give a hundred runs of one row each, the case where a single reset is
    // expected instead of separate removals.
    for (int r = 0; r < 200; r += 2)
        scattered.push_back(r);
    // Positions may come unsorted, repeated or out of range. In the strays case -1 and 10 lie
    // outside rows 0 to 9 and 3 appears twice, so just rows 3 and 4 go.
    const Case cases[] = {
        {"three single rows", 10, {7, 2, 5}, false},
        {"one run at the end", 10, {8, 9, 7}, false},
        {"all rows", 4, {0, 1, 2, 3}, false},
        {"duplicates and strays", 10, {3, 3, -1, 10, 4}, false},
        {"nothing", 5, {}, false},
        {"a hundred scattered rows", 200, scattered, true},
    };
    for (const Case& c : cases) {
        ListModel rows;
        std::vector<ListRow> list;
        for (int r = 0; r < c.count; ++r) {
            Entry e;
            e[field::Title] = QString::number(r);
            list.push_back(ListRow{e, quint64(1000 + r)});
        }
        rows.setRows(std::move(list));
        const int keptProbe = c.count - 1;  // the last row, unless it goes
        // A persistent index is moved by the model as rows above it go, and becomes invalid when
        // its own row goes.
        const QPersistentModelIndex probe(rows.index(keptProbe, 0));
        // The spies are attached after setRows, so signals from filling the list are not counted.
        QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);

        rows.removeRowsAt(c.positions);

        std::vector<quint64> expected;
        for (int r = 0; r < c.count; ++r)
            if (std::find(c.positions.begin(), c.positions.end(), r) == c.positions.end())
                expected.push_back(quint64(1000 + r));
        std::vector<quint64> ids;
        for (const ListRow& row : rows.rows())
            ids.push_back(row.id);
        EXPECT_EQ(ids, expected) << c.what;
        EXPECT_EQ(rows.rowCount(), int(expected.size())) << c.what;
        EXPECT_EQ(reset.count(), c.reset ? 1 : 0) << c.what;
        // A model reset invalidates persistent indexes, so the probe is checked just where
        // separate removals are expected.
        if (!c.reset) {
            // The probe survives if the last expected identity is its own. With rows 2, 5 and 7 of
            // ten removed it moves from row 9 to row 6; with 7, 8 and 9 removed it must be
            // invalid. The check for an empty list covers the case where all rows go.
            const bool probeKept = !expected.empty() && expected.back() == quint64(1000 + keptProbe);
            EXPECT_EQ(probe.isValid(), probeKept) << c.what;
            if (probeKept) {
                EXPECT_EQ(probe.row(), int(expected.size()) - 1) << c.what;
            }
            // The arguments of rowsRemoved are parent, first row and last row, so this checks that
            // each announced range is in order.
            for (const QList<QVariant>& signal : removed)
                EXPECT_LE(signal.at(1).toInt(), signal.at(2).toInt()) << c.what;
        }
    }
}

// Shares the deletion fixture unchanged, so titles and moves are tested against the same store,
// list and data file under a suite name of their own.
class EntryEdits : public EntryDeletion {};

TEST_F(EntryEdits, TitleChangeWritesEntryRowAndFileOrNothing)
{
    store.appendEntry(entryOf(QStringLiteral("old"), root + QStringLiteral("/a.url")));
    store.appendEntry(entryOf(QStringLiteral("other"), root + QStringLiteral("/b.url")));
    showAll(store, rows);

    // A new title, the same title again and an empty one: each counts as a change that succeeds
    // and is saved.
    for (const QString& title : {QStringLiteral("新しい名前"), QStringLiteral("新しい名前"), QString()}) {
        // Without this, the file left by the previous pass would satisfy the check below even if
        // the repeated title were not written.
        QFile::remove(dataFile);
        ASSERT_TRUE(edit::changeEntryTitle(*changes, store, rows, 0, title));
        EXPECT_EQ(store.field(0, field::Title), title);
        EXPECT_EQ(rows.row(0).fields[field::Title], title);
        EXPECT_EQ(rows.row(0).id, 100u);
        EXPECT_EQ(dataFileLines(dataFile), storeLines(store));  // written, unchanged text too
    }
    EXPECT_EQ(store.field(1, field::Title), QStringLiteral("other"));

    // This row has no entry id, so the change must return false, leave the row's text alone and
    // write no file.
    ListModel ghost;
    ghost.setRows({ListRow{entryOf(QStringLiteral("ghost"), root + QStringLiteral("/ghost.url")), 7}});
    QFile::remove(dataFile);
    EXPECT_FALSE(edit::changeEntryTitle(*changes, store, ghost, 0, QStringLiteral("x")));
    EXPECT_EQ(ghost.row(0).fields[field::Title], QStringLiteral("ghost"));
    EXPECT_FALSE(QFileInfo::exists(dataFile));
}

// Twins in letter case are one file: the row of the second renames the
// first entry, as the lookup by FilePath always did.
TEST_F(EntryEdits, TitleFromATwinsRowChangesTheFirstTwin)
{
    store.appendEntry(entryOf(QStringLiteral("upper"), root + QStringLiteral("/Twin.url")));
    store.appendEntry(entryOf(QStringLiteral("lower"), root + QStringLiteral("/twin.URL")));
    showAll(store, rows);
    ASSERT_TRUE(edit::changeEntryTitle(*changes, store, rows, 1, QStringLiteral("新")));
    EXPECT_EQ(store.field(0, field::Title), QStringLiteral("新"));
    EXPECT_EQ(store.field(1, field::Title), QStringLiteral("lower"));
    // The row that was edited shows the new title although its own entry, at position 1, still
    // holds "lower".
    EXPECT_EQ(rows.row(1).fields[field::Title], QStringLiteral("新"));
    // The first twin's own row shows what its entry now holds.
    EXPECT_EQ(rows.row(0).fields[field::Title], QStringLiteral("新"));
}

TEST(MoveBrowserText, NotesTheCurrentFolder)
{
    // An empty folder name gives the bare prompt; otherwise the name is added after a space.
    EXPECT_EQ(edit::moveBrowserText(QString()), QStringLiteral("移動先のﾌｫﾙﾀﾞを選択して下さい。"));
    EXPECT_EQ(edit::moveBrowserText(QStringLiteral("Links")),
              QStringLiteral("移動先のﾌｫﾙﾀﾞを選択して下さい。 現在は Links です"));
}

TEST_F(EntryEdits, MoveIntoTheRootAndTwoLevelsDownUpdatesEntryRowAndFile)
{
    const QString start = put(QStringLiteral("Favorites/Links/n.url"), "n");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Tools/Deep")));
    store.appendEntry(entryOf(QStringLiteral("before"), root + QStringLiteral("/x.url")));
    store.appendEntry(entryOf(QStringLiteral("n"), start, QStringLiteral("Links")));
    showAll(store, rows);

    // Entry 1 moves to the root itself, where the Folder field becomes empty. The file keeps its
    // name, n.url.
    ASSERT_TRUE(edit::moveEntryFile(*changes, store, 1, root, root));
    EXPECT_EQ(store.field(1, field::FilePath), root + QStringLiteral("/n.url"));
    EXPECT_EQ(store.field(1, field::Folder), QString());
    EXPECT_EQ(rows.row(1).fields[field::FilePath], root + QStringLiteral("/n.url"));
    EXPECT_EQ(rows.row(1).fields[field::Folder], QString());
    // Finding the entry by its new path shows that the path lookup was updated along with the
    // field.
    EXPECT_EQ(store.findEntry(root + QStringLiteral("/n.url")), 1);
    EXPECT_EQ(dataFileLines(dataFile), storeLines(store));

    const QString deep = root + QStringLiteral("/Tools/Deep");
    ASSERT_TRUE(edit::moveEntryFile(*changes, store, 1, deep, root));
    EXPECT_EQ(store.field(1, field::FilePath), deep + QStringLiteral("/n.url"));
    // Folder takes the last part of the target path, so Tools/Deep is stored as "Deep", not as a
    // path relative to the root.
    EXPECT_EQ(store.field(1, field::Folder), QStringLiteral("Deep"));
    EXPECT_EQ(rows.row(1).fields[field::Folder], QStringLiteral("Deep"));
    EXPECT_TRUE(QFileInfo::exists(deep + QStringLiteral("/n.url")));
    EXPECT_EQ(dataFileLines(dataFile), storeLines(store));
    EXPECT_EQ(titlesOf(rows), (QStringList{QStringLiteral("before"), QStringLiteral("n")}));  // in place
}

TEST_F(EntryEdits, RefusedMovesChangeNothing)
{
    const QString mine = put(QStringLiteral("Favorites/n.url"), "mine");
    // A file of the same name already stands in the target folder. The different contents let the
    // end of the test tell whether either was overwritten.
    const QString theirs = put(QStringLiteral("Favorites/Links/n.url"), "theirs");
    store.appendEntry(entryOf(QStringLiteral("n"), mine));
    store.appendEntry(entryOf(QStringLiteral("gone"), root + QStringLiteral("/gone.url"), QStringLiteral("Old")));
    showAll(store, rows);
    const QStringList lines = storeLines(store);

    // Refused because Links/n.url exists and a move does not replace it.
    EXPECT_FALSE(edit::moveEntryFile(*changes, store, 0, root + QStringLiteral("/Links"), root));
    // Refused because gone.url is not on disk; its entry must keep the path and the folder "Old".
    EXPECT_FALSE(edit::moveEntryFile(*changes, store, 1, root + QStringLiteral("/Links"), root));
    EXPECT_EQ(storeLines(store), lines);
    EXPECT_EQ(rows.row(0).fields[field::FilePath], mine);
    EXPECT_EQ(rows.row(1).fields[field::Folder], QStringLiteral("Old"));
    // A refused move does not save, so the data file has still not been created.
    EXPECT_FALSE(QFileInfo::exists(dataFile));
    QFile a(mine), b(theirs);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "mine");
    EXPECT_EQ(b.readAll(), "theirs");
}

}  // namespace
