// The one place a change is carried out: files first, a failing one
// leaving out the store edits of its entry (and no others), the failures
// told until the listener has heard enough, and the data file saved as the
// kind of change says.
#include "commands/change_applier.h"
#include "store/data_file.h"
#include "store/tsm.h"
#include "support/gtest_qt_print.h"
#include "support/store_view.h"
#include "support/test_files.h"
#include "support/tree_files.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <vector>

namespace {

class ChangeApplierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        favorites = dir_.filePath(QStringLiteral("Favorites"));
        for (const char* name : {"a", "b", "c", "d"})
            putFile(favorites, QString::fromLatin1(name) + QStringLiteral(".url"), kShortcutBytes);
        QDir().mkpath(favorites + QStringLiteral("/sub"));
        QList<Entry> entries;
        for (const char* name : {"a", "b", "c", "d"})
            entries.append(
                makeEntry(QString::fromLatin1(name), fav(QString::fromLatin1(name) + QStringLiteral(".url"))));
        writeStore(dir_.path(), entries);
        dataFile.emplace(dir_.filePath(QStringLiteral("mizuoidata.txt")));
        dataFile->load(store);
        store.listen([this](const StoreNotice& n) { heard.push_back(n); });
        applier.emplace(store, *dataFile, [this] { return favorites; });
    }
    QString fav(const QString& name) const { return favorites + u'/' + name; }
    QByteArray fileBytes() const { return readBytes(dataFile->path()); }
    EntryId id(int k) const { return store.idAt(k); }
    // A move of entry k's file into sub/, with the edits that follow it.
    void moveToSub(Change& change, int k, const QString& name)
    {
        change.files.push_back(FileOperation::move(fav(name), fav(u"sub"_qs), id(k)));
        change.steps.front().edits.push_back({id(k), field::FilePath, fav(u"sub/"_qs + name)});
        change.steps.front().edits.push_back({id(k), field::Folder, u"sub"_qs});
    }

    QTemporaryDir dir_;
    QString favorites;
    TSM store;
    std::optional<DataFile> dataFile;
    std::optional<ChangeApplier> applier;
    std::vector<StoreNotice> heard;
};

// Entry 1's file is missing, so its move fails: its edits go, those of the
// entry whose file moved, of an entry with no file, and the removal stay.
TEST_F(ChangeApplierTest, FailedFileLeavesOutTheEditsOfItsEntryOnly)
{
    ASSERT_TRUE(QFile::remove(fav(u"b.url"_qs)));
    Change change{ChangeKind::FolderMove, {}, {StoreStep::setFields({})}};
    moveToSub(change, 0, u"a.url"_qs);
    moveToSub(change, 1, u"b.url"_qs);
    change.steps.front().edits.push_back({id(2), field::Title, u"三"_qs});
    change.steps.push_back(StoreStep::remove({id(3)}));
    const QStringList linesBefore = storeLines(store);
    const EntryId a = id(0), b = id(1), c = id(2), d = id(3);

    std::vector<FileFailure> told;
    AppliedChange done = applier->apply(change, [&](const FileFailure& f) {
        told.push_back(f);
        return false;
    });

    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].entry, b);
    EXPECT_EQ(told[0].path, fav(u"b.url"_qs));
    EXPECT_TRUE(told[0].reason.contains(fav(u"b.url"_qs))) << told[0].reason.toStdString();
    EXPECT_EQ(done.failures.size(), 1u);
    EXPECT_EQ(done.filesDone, 1);
    EXPECT_TRUE(QFileInfo::exists(fav(u"sub/a.url"_qs)));
    ASSERT_EQ(store.entryCount(), 3);
    EXPECT_EQ(store.field(store.positionOf(a), field::FilePath), fav(u"sub/a.url"_qs));
    EXPECT_EQ(store.field(store.positionOf(a), field::Folder), u"sub"_qs);
    EXPECT_EQ(store.field(store.positionOf(b), field::FilePath), fav(u"b.url"_qs));
    EXPECT_EQ(store.field(store.positionOf(b), field::Folder), QString());
    EXPECT_EQ(store.field(store.positionOf(c), field::Title), u"三"_qs);
    EXPECT_EQ(store.positionOf(d), -1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].changed, (std::vector<EntryId>{a, c}));
    // Saved at once, as a move is.
    EXPECT_EQ(fileBytes(), dataFileBytes(store));

    // The reverse takes back what was done: the file and the store.
    heard.clear();
    AppliedChange back = applier->apply(done.reverse);
    EXPECT_TRUE(back.failures.empty());
    EXPECT_TRUE(QFileInfo::exists(fav(u"a.url"_qs)));
    EXPECT_FALSE(QFileInfo::exists(fav(u"sub/a.url"_qs)));
    EXPECT_EQ(storeLines(store), linesBefore);
    EXPECT_EQ(store.idAt(3), d);
    EXPECT_EQ(heard.size(), 1u);
}

// When every edit went with its failed file, the store is not asked and
// nothing is saved, as a move that did not happen saved nothing.
TEST_F(ChangeApplierTest, NothingLeftChangesAndSavesNothing)
{
    const QByteArray before = fileBytes();
    store.apply({StoreStep::setFields({{id(2), field::Special, u"*"_qs}})});  // a mark waiting for closing
    heard.clear();
    Change change{ChangeKind::FolderMove, {}, {StoreStep::setFields({})}};
    moveToSub(change, 0, u"none.url"_qs);

    AppliedChange done = applier->apply(change);

    EXPECT_EQ(done.failures.size(), 1u);
    EXPECT_EQ(done.filesDone, 0);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(done.reverse.steps.empty());
    EXPECT_EQ(fileBytes(), before);
}

// The listener's answer switches further reports of the change off; the
// outcome still lists every failure.
TEST_F(ChangeApplierTest, FailureListenerStopsHearingWhenItSaysSo)
{
    for (const bool enough : {false, true}) {
        Change change{ChangeKind::Deletion, {}, {}};
        for (const char* name : {"x.url", "y.url", "z.url"})
            change.files.push_back(FileOperation::remove(fav(QString::fromLatin1(name))));
        int calls = 0;
        AppliedChange done = applier->apply(change, [&](const FileFailure&) {
            ++calls;
            return enough;
        });
        EXPECT_EQ(calls, enough ? 1 : 3);
        EXPECT_EQ(done.failures.size(), 3u);
    }
}

// A kind that saves at once writes the data file with the change; one that
// waits leaves the file for the save at closing.
TEST_F(ChangeApplierTest, SavesAsTheKindSays)
{
    for (const ChangeKind kind : {ChangeKind::TitleChange, ChangeKind::Deletion, ChangeKind::Marks,
                                  ChangeKind::FetchResults, ChangeKind::Import}) {
        const QByteArray before = fileBytes();
        applier->apply(
            {kind,
             {},
             {StoreStep::setFields({{id(0), field::Title, QStringLiteral("題") + QString::number(int(kind))}})}});
        ASSERT_NE(dataFileBytes(store), before);
        EXPECT_EQ(fileBytes(), savesAtOnce(kind) ? dataFileBytes(store) : before) << int(kind);
        dataFile->save(store);
    }
}

// Files are done in order and taken back in the reverse order: a file
// written and then moved comes back as nothing.
TEST_F(ChangeApplierTest, FilesAreTakenBackLastFirst)
{
    Change change{ChangeKind::Import, {}, {}};
    change.files.push_back(FileOperation::write(fav(u"new.url"_qs), kShortcutBytes));
    change.files.push_back(FileOperation::move(fav(u"new.url"_qs), fav(u"sub"_qs), kNoEntry));
    AppliedChange done = applier->apply(change);
    EXPECT_EQ(done.filesDone, 2);
    EXPECT_TRUE(QFileInfo::exists(fav(u"sub/new.url"_qs)));
    AppliedChange back = applier->apply(done.reverse);
    EXPECT_TRUE(back.failures.empty());
    EXPECT_FALSE(QFileInfo::exists(fav(u"sub/new.url"_qs)));
    EXPECT_FALSE(QFileInfo::exists(fav(u"new.url"_qs)));
}

}  // namespace
