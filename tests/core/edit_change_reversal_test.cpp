// Each editing change, applied and then taken back through the same
// applier, leaves the store (every field, ids and order), the rows, the
// data file and the shortcut files exactly as a store loaded from the data
// file's bytes before the change.
#include "commands/change_applier.h"
#include "edit/entry_deletion.h"
#include "edit/entry_edits.h"
#include "list/list_model.h"
#include "store/data_file.h"
#include "support/gtest_qt_print.h"
#include "support/store_view.h"
#include "support/test_files.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Applies a deletion, a title change or a folder move to a scene on disk, then applies the reverse
// that the change returned and compares everything with the state before. The scene holds the
// Favorites folder, the data file, the store loaded from it, the applier and the rows that follow
// the store. Snapshots of ids, rows and files are taken before the change. File states include the
// modification time, so a file put back with the right bytes but a new time counts as a
// difference.
struct FileState {
    QByteArray bytes;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
};

// Every file below folder, by its path relative to it.
QMap<QString, FileState> filesBelow(const QString& folder)
{
    QMap<QString, FileState> files;
    // Hidden and system files are included, so something left behind under a dot name shows up in
    // the comparison. Folders themselves are not listed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), FileState{readBytes(path), QFileInfo(path).lastModified()});
    }
    return files;
}

struct RowState {
    // The row's own number in the list, apart from the id of its entry; showAll gives the rows
    // 100, 101 and so on.
    quint64 id;
    EntryId entryId;
    Entry fields;
    bool operator==(const RowState&) const = default;
};

std::vector<RowState> rowStates(const ListModel& rows)
{
    std::vector<RowState> states;
    for (const ListRow& row : rows.rows())
        states.push_back(RowState{row.id, row.entryId, row.fields.fields()});
    return states;
}

std::vector<EntryId> idsOf(const TSM& store)
{
    std::vector<EntryId> ids;
    for (int k = 0; k < store.entryCount(); ++k)
        ids.push_back(store.idAt(k));
    return ids;
}

// A Favorites folder of four shortcuts (one entry's file is missing), a
// data file of their entries with every field set, the store loaded from
// it and a row for every entry, following the store as the window's do.
struct Scene {
    Scene()
    {
        EXPECT_TRUE(dir.isValid());
        root = dir.filePath(QStringLiteral("Favorites"));
        EXPECT_TRUE(QDir().mkpath(root + QStringLiteral("/Tools")));
        EXPECT_TRUE(QDir().mkpath(root + QStringLiteral("/Links")));
        // Far enough back that a file merely written again by the reversal would carry a visibly
        // different time.
        const QDateTime old = QDateTime::currentDateTime().addDays(-400);
        TSM written;
        const struct {
            const char* relative;  // below the Favorites folder
            const char* folder;
            bool present;
        } shortcuts[] = {{"a.url", "", true},
                         {"Links/b.url", "Links", true},
                         {"c.url", "", true},
                         {"gone.url", "", false},
                         {"Links/e.url", "Links", true}};
        for (const auto& s : shortcuts) {
            const QString relative = QString::fromLatin1(s.relative);
            const QString path = root + u'/' + relative;
            if (s.present) {
                writeBytes(path, "[InternetShortcut]\r\nURL=https://example.com/" + relative.toUtf8() + "\r\n");
                QFile file(path);
                // ReadWrite keeps the bytes just written, where WriteOnly alone would empty the
                // file. The time can only be set on an open file.
                EXPECT_TRUE(file.open(QIODevice::ReadWrite));
                EXPECT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
            }
            Entry e;
            // Every field gets a text of its own, such as "Links/b.url 2", so a lost or exchanged
            // field is noticed. The path and the folder are then overwritten with real values,
            // which the file operations need.
            for (int f = 0; f < field::Count; ++f)
                e[f] = QStringLiteral("%1 %2").arg(relative).arg(f);
            e[field::FilePath] = path;
            e[field::Folder] = QString::fromLatin1(s.folder);
            written.appendEntry(e);
        }
        dataPath = dir.filePath(QStringLiteral("mizuoidata.txt"));
        data = std::make_unique<DataFile>(dataPath);
        data->save(written);
        dataBytes = readBytes(dataPath);
        // Loaded from the saved bytes instead of taken from the store that wrote them, so it
        // starts out like the fresh store the test loads from the same bytes.
        loadDataBytes(store, dataBytes);
        // The lambda holds this scene's address and reads root at each call, so the scene must
        // stay where it was built.
        changes = std::make_unique<ChangeApplier>(store, *data, [this] { return root; });
        rows.follow(&store);
        showAll();
    }
    ~Scene() { rows.follow(nullptr); }

    // A row for every entry, as the window fills the list.
    void showAll()
    {
        std::vector<ListRow> list;
        // Row numbers follow the position: entry 0 gets 100, entry 4 gets 104. A refill after a
        // reversal therefore repeats the old numbers, and rows match only if the entries are back
        // in their old order.
        for (int k = 0; k < store.entryCount(); ++k)
            list.push_back(ListRow{storeEntry(store, k), quint64(100 + k), store.idAt(k)});
        rows.setRows(std::move(list));
    }

    QTemporaryDir dir;
    QString root;
    QString dataPath;
    QByteArray dataBytes;
    std::unique_ptr<DataFile> data;
    TSM store;
    // Declared after the data file and the store it was built with, so it is destroyed before
    // them.
    std::unique_ptr<ChangeApplier> changes;
    ListModel rows;
};

TEST(EditChangeReversal, ApplyingAndTakingBackGivesEverythingBack)
{
    struct Case {
        const char* what;
        std::function<std::optional<AppliedChange>(Scene&)> change;
        bool insertsEntries;  // rows of entries put back come with the next fill
    };
    const Case cases[] = {
        {"deletion with files (one of them missing)",
         [](Scene& t) -> std::optional<AppliedChange> {
             edit::FileDeletion files;
             files.deleteFiles = true;
             files.reportFailure = [](const QString&) { return false; };
             // Entries 0, 3 and 4 are a.url, gone.url and Links/e.url. The second was never
             // written to disk, which gives two files deleted and one failed.
             edit::EntryDeletionOutcome outcome = edit::deleteEntries(*t.changes, t.store, t.rows, {0, 3, 4}, files);
             EXPECT_EQ(outcome.filesDeleted, 2);
             EXPECT_EQ(outcome.filesFailed, 1);
             // A member of a local object is not moved by a plain return, hence the explicit move.
             return std::move(outcome.applied);
         },
         true},
        {"deletion without files",
         [](Scene& t) -> std::optional<AppliedChange> {
             return edit::deleteEntries(*t.changes, t.store, t.rows, {1, 2}).applied;
         },
         true},
        {"title change",
         [](Scene& t) { return edit::changeEntryTitle(*t.changes, t.store, t.rows, 2, QStringLiteral("新しい題")); },
         false},
        {"folder move",
         [](Scene& t) {
             // Entry 1 is Links/b.url; its file goes to Tools, so the disk, the store and the data
             // file all change.
             return edit::moveEntryFile(*t.changes, t.store, 1, t.root + QStringLiteral("/Tools"), t.root);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so nothing a reversal failed to restore reaches the next one.
        Scene t;
        const std::vector<EntryId> ids = idsOf(t.store);
        const std::vector<RowState> shown = rowStates(t.rows);
        const QMap<QString, FileState> files = filesBelow(t.root);
        TSM fresh;
        loadDataBytes(fresh, t.dataBytes);
        ASSERT_EQ(storeLines(t.store), storeLines(fresh));

        const std::optional<AppliedChange> applied = c.change(t);
        ASSERT_TRUE(applied);
        // Guards the test itself: a change that did nothing would make every comparison after the
        // reversal pass.
        ASSERT_NE(storeLines(t.store), storeLines(fresh));
        ASSERT_NE(readBytes(t.dataPath), t.dataBytes);

        // The reverse is a change like any other and goes through the same applier, which also
        // writes the data file again.
        const AppliedChange back = t.changes->apply(applied->reverse);
        EXPECT_TRUE(back.failures.empty());
        if (c.insertsEntries)
            t.showAll();

        EXPECT_EQ(storeLines(t.store), storeLines(fresh));
        // Ids are compared with the snapshot: an entry that came back with the same fields under a
        // new id would fail here.
        EXPECT_EQ(idsOf(t.store), ids);
        EXPECT_EQ(rowStates(t.rows), shown);
        EXPECT_EQ(readBytes(t.dataPath), t.dataBytes);
        // Covers names, bytes and times, so a deleted shortcut must return with its 400-day-old
        // time and no extra file may remain.
        EXPECT_EQ(filesBelow(t.root), files);
    }
}

}  // namespace
