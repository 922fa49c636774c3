// --list-changes, --undo N and --redo N on a program folder whose journal a
// window's run left: the steps listed newest first, the store, the data
// file and the shortcut files taken back and done again.
#include "commands/change_applier.h"
#include "commands/change_journal.h"
#include "store/data_file.h"
#include "support/cli_support.h"
#include "support/gtest_qt_print.h"
#include "support/store_view.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kShortcut("[InternetShortcut]\r\nURL=https://example.jp/b\r\n\0x", 48);

class ChangeJobsTest : public ::testing::Test {
protected:
    // A run of the window: a deletion with its shortcut, then a title
    // change, saved with the data file and the journal.
    void SetUp() override
    {
        writeBytes(folder.favorites() + "/b.url", kShortcut);
        folder.writeStore({makeEntry("a", folder.favorites() + "/a.url"), makeEntry("b", folder.favorites() + "/b.url"),
                           makeEntry("c", folder.favorites() + "/c.url")});
        original = storeLines(folder.readStore());
        TSM store;
        DataFile dataFile(folder.dataFile());
        dataFile.load(store);
        ChangeApplier applier(store, dataFile, [this] { return folder.favorites(); });
        std::vector<HistoryStep> steps;
        const auto record = [&](const QString& caption, const Change& change) {
            const AppliedChange applied = applier.apply(change);
            ASSERT_TRUE(applied.failures.empty());
            steps.push_back({caption, change, applied.reverse});
        };
        record(QStringLiteral("削除 (1件)"), {ChangeKind::Deletion,
                                              {FileOperation::remove(folder.favorites() + "/b.url")},
                                              {StoreStep::remove({store.idAt(1)})}});
        afterDeletion = storeLines(store);
        record(QStringLiteral("タイトルの変更"),
               {ChangeKind::TitleChange, {}, {StoreStep::setFields({{store.idAt(1), field::Title, "新しい題"}})}});
        dataFile.save(store);
        ChangeJournal(folder.files().journalFile()).writeWhole(steps, 2, store);
        ASSERT_FALSE(QFile::exists(folder.favorites() + "/b.url"));
    }

    CliFolder folder;
    QStringList original;
    QStringList afterDeletion;
};

TEST_F(ChangeJobsTest, UndoAndRedoTakeBackTheStoreAndTheShortcuts)
{
    CliRun run = folder.run({"--list-changes"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("1  タイトルの変更\n2  削除 (1件)\n"));

    run = folder.run({"--undo", "2"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("元に戻しました: タイトルの変更\n元に戻しました: 削除 (1件)\n"));
    EXPECT_EQ(storeLines(folder.readStore()), original);
    EXPECT_EQ(readBytes(folder.favorites() + "/b.url"), kShortcut);

    run = folder.run({"--list-changes"});
    EXPECT_EQ(run.out, QStringLiteral("1  タイトルの変更  (元に戻し済み)\n2  削除 (1件)  (元に戻し済み)\n"));

    run = folder.run({"--redo"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("やり直しました: 削除 (1件)\n"));
    EXPECT_EQ(storeLines(folder.readStore()), afterDeletion);
    EXPECT_FALSE(QFile::exists(folder.favorites() + "/b.url"));

    // More than there are: nothing is done.
    const QByteArray data = readBytes(folder.dataFile());
    run = folder.run({"--redo", "2"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("やり直せる変更は 1 件です"))) << run.err.toStdString();
    EXPECT_EQ(readBytes(folder.dataFile()), data);
}

// An undo that would write a shortcut where another file now stands is
// refused naming it, and the file stays.
// A job that saves the data file (here an import) writes the journal
// again for what it saved: the window's steps can still be taken back
// after it, with no warning.
TEST_F(ChangeJobsTest, AJobThatSavesKeepsTheJournalInStep)
{
    const QString bookmarks = folder.home() + "/bookmarks.html";
    QDir().mkpath(folder.home());
    writeBytes(bookmarks, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                          "<DT><A HREF=\"https://example.org/new\">new</A>\n</DL>\n");
    CliRun run = folder.run({"--import-bookmarks", bookmarks});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList imported = storeLines(folder.readStore());
    ASSERT_EQ(imported.size(), afterDeletion.size() + field::Count);

    run = folder.run({"--list-changes"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, QString());
    EXPECT_EQ(run.out, QStringLiteral("1  タイトルの変更\n2  削除 (1件)\n"));

    run = folder.run({"--undo"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    QStringList expected = afterDeletion;
    expected += imported.mid(afterDeletion.size());
    EXPECT_EQ(storeLines(folder.readStore()), expected);
}

TEST_F(ChangeJobsTest, UndoNeverOverwritesAFileThatCameInBetween)
{
    ASSERT_EQ(folder.run({"--undo"}).code, 0);
    const QByteArray other("[InternetShortcut]\r\nURL=https://example.jp/other\r\n");
    writeBytes(folder.favorites() + "/b.url", other);
    const QStringList before = storeLines(folder.readStore());
    CliRun run = folder.run({"--undo"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("b.url")) << run.err.toStdString();
    EXPECT_EQ(readBytes(folder.favorites() + "/b.url"), other);
    // Nothing of the step is done, and it is still there to take back.
    EXPECT_EQ(storeLines(folder.readStore()), before);
    run = folder.run({"--list-changes"});
    EXPECT_EQ(run.out, QStringLiteral("1  タイトルの変更  (元に戻し済み)\n2  削除 (1件)\n"));
}

// A data file another hand changed: the journal is not for it, and no
// step is taken back.
TEST_F(ChangeJobsTest, JournalOfAnotherVersionOfTheDataFileUndoesNothing)
{
    folder.writeStore({makeEntry("x", folder.favorites() + "/x.url")});
    const QByteArray data = readBytes(folder.dataFile());
    const CliRun run = folder.run({"--undo"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("今の版のものではない"))) << run.err.toStdString();
    EXPECT_EQ(readBytes(folder.dataFile()), data);
    EXPECT_FALSE(QFile::exists(folder.favorites() + "/b.url"));
}

}  // namespace
