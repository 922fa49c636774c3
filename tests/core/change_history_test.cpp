// Undo and redo of every kind of change through the applier: the store,
// the data file and the shortcut files as they were, and steps refused
// whole when the folder or the store moved on since.
#include "commands/change_applier.h"
#include "commands/change_history.h"
#include "commands/change_journal.h"
#include "platform/app_error.h"
#include "store/data_file.h"
#include "store/tsm.h"
#include "support/case_names.h"
#include "support/store_view.h"
#include "support/test_files.h"
#include "support/tree_files.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// The bytes depend on the name alone, so a builder can call this again to get exactly what SetUp
// wrote; address() passes shortcutBytes("b") as the old content of b.url that way.
QByteArray shortcutBytes(const QString& name)
{
    return "[InternetShortcut]\r\nURL=https://example.com/" + name.toUtf8() + "\r\n";
}

// Everything undo must give back.
struct State {
    // The entries as text from storeLines, comparable between two stores whatever ids they give.
    QStringList lines;
    // Ids by position. Within one run undo must bring an entry back under its old id, as other
    // steps of the history name it by that id; the restart test clears this list, since a new
    // store gives new ids.
    std::vector<EntryId> ids;
    std::map<QString, QByteArray> files;  // below Favorites, by relative path
    // Raw bytes from the disk, so the data file is compared as well and not just the store in
    // memory.
    QByteArray dataFile;
    bool operator==(const State&) const = default;
};

// googletest finds this by argument-dependent lookup when a comparison fails. It leaves out the
// ids and the data file and gives files by size, so two states that print alike can still differ
// in those or in file contents.
void PrintTo(const State& s, std::ostream* out)
{
    *out << s.lines.join(u'|').toStdString() << " files:";
    for (const auto& [path, bytes] : s.files)
        *out << ' ' << path.toStdString() << '=' << bytes.size();
}

// Public, for the table's builders.
class ChangeHistoryTest : public testing::Test {
public:
    // Declared first and so destroyed last: the folder is deleted only once the applier and the
    // data file are gone.
    QTemporaryDir dir;
    QString favorites;
    TSM store;
    // Held by pointer, like the applier, so that the restart test can build both again. The
    // applier is declared after the store and the data file it works on, so it is destroyed before
    // them.
    std::unique_ptr<DataFile> dataFile;
    std::unique_ptr<ChangeApplier> changes;

    // Favorites with a.url to d.url and a folder sub holding inner/s.url;
    // entries a to e (e without a file), saved. The trash lies in the
    // temporary folder.
    void SetUp() override
    {
        // Symbolic links in the temporary path are resolved, so the paths the tests look for in
        // error messages have one spelling.
        favorites = QDir(dir.path()).canonicalPath() + QStringLiteral("/Favorites");
        QDir().mkpath(favorites + QStringLiteral("/sub"));
        putFile(favorites, QStringLiteral("sub/inner/s.url"), shortcutBytes(QStringLiteral("s")));
        // qgetenv gives an empty array both for an unset variable and for an empty one, so this
        // flag is needed to put back the right one of the two.
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        savedDataHome = qgetenv("XDG_DATA_HOME");
        // Must be set before anything is trashed: it moves the trash to data/Trash in the
        // temporary folder, where trashed() looks, and keeps the user's own trash out of the
        // tests.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            const QString path = file(name);
            // e gets an entry that points to a file that does not exist, which is how a test makes
            // one file operation of a change fail.
            if (QLatin1String(name) != QLatin1String("e"))
                putFile(favorites, QString::fromLatin1(name) + QStringLiteral(".url"), shortcutBytes(name));
            store.appendEntry(makeEntry(QString::fromLatin1(name), path));
        }
        dataFile = std::make_unique<DataFile>(dir.filePath(QStringLiteral("mizuoidata.txt")));
        // Saved before the test starts, so that the first state() already finds a data file to
        // compare with.
        dataFile->save(store);
        changes = std::make_unique<ChangeApplier>(store, *dataFile, [this] { return favorites; });
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so a value left here would reach the tests
        // run after this one.
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", savedDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QByteArray savedDataHome;
    bool hadDataHome = false;
    // Each trashed folder lies directly in the trash under its own name: sub/inner, trashed before
    // sub, is found as inner and not as sub/inner.
    QString trashed(const QString& name) const { return dir.filePath(QStringLiteral("data/Trash/files/") + name); }

    QString file(const QString& name) const { return favorites + u'/' + name + QStringLiteral(".url"); }
    // The id at this position now. After a removal or an insertion the same k can name another
    // entry, so the builders take their ids before the change is applied.
    EntryId id(int k) const { return store.idAt(k); }
    ChangeHistory& history() { return changes->history(); }

    State state() const
    {
        State s;
        s.lines = storeLines(store);
        for (int k = 0; k < store.entryCount(); ++k)
            s.ids.push_back(store.idAt(k));
        // Hidden and system files are listed too, so a leftover temporary file or a dangling link
        // would show. Folders are walked through but not recorded: an empty folder that appears or
        // vanishes leaves the state equal, and tests that care about one check it themselves.
        QDirIterator it(favorites, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Cuts the folder and the slash after it: /tmp/x/Favorites/sub/inner/s.url becomes
            // sub/inner/s.url.
            s.files[path.mid(favorites.size() + 1)] = readBytes(path);
        }
        s.dataFile = readBytes(dataFile->path());
        return s;
    }

    // The undo refused: its message names what, and nothing changed.
    void expectUndoRefused(const QString& named)
    {
        const State before = state();
        const HistoryStep* step = history().nextUndo();
        // A failed ASSERT returns from this helper alone; the test that called it goes on with its
        // next line.
        ASSERT_NE(step, nullptr);
        try {
            changes->undo();
            ADD_FAILURE() << "undo was carried out";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(named)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("を元に戻せません"))) << e.message().toStdString();
        }
        // The whole state must match, so files the undo had already put back before it met the
        // obstacle must be gone again.
        EXPECT_EQ(state(), before);
        // The same pointer and not just an equal step: a refused step stays in its place and is
        // still the next one to undo.
        EXPECT_EQ(history().nextUndo(), step);
    }
};

// Puts all edits into a single store step in the order given. Callers that also touch files add
// the operations to the returned change.
Change fieldChange(ChangeKind kind, std::vector<FieldEdit> edits)
{
    Change change;
    change.kind = kind;
    change.steps.push_back(StoreStep::setFields(std::move(edits)));
    return change;
}

// One kind of change, built on the fixture's store and folder.
struct KindCase {
    std::string name;
    // The caption expected in the history. The builders set none, so it has to be worked out from
    // the kind and the content of the change.
    QString caption;
    // Run inside the test and not when the table is made: only after SetUp are there ids and paths
    // to build from.
    std::function<Change(ChangeHistoryTest&)> build;
};

void PrintTo(const KindCase& c, std::ostream* out)
{
    *out << c.name;
}

// The builders are static and take the fixture as an argument, so the table can store them as
// plain functions and the TEST_F tests, which do not derive from this class, can call them too.
class ChangeKinds : public ChangeHistoryTest, public testing::WithParamInterface<KindCase> {
public:
    static Change address(ChangeHistoryTest& t)
    {
        Change change =
            fieldChange(ChangeKind::AddressChange, {{t.id(1), field::Url, QStringLiteral("https://example.org/b")}});
        // The second argument is what b.url holds now and the third what it shall hold. Both it
        // and the store edit name entry 1, so the address changes in the file and in the store
        // together.
        change.files.push_back(FileOperation::rewrite(t.file(QStringLiteral("b")), shortcutBytes(QStringLiteral("b")),
                                                      "[InternetShortcut]\r\nURL=https://example.org/b\r\n", t.id(1)));
        return change;
    }
    static Change deletionWithFiles(ChangeHistoryTest& t)
    {
        Change change;
        change.kind = ChangeKind::Deletion;
        // a and c are not neighbours: undo must put them back at positions 0 and 2 with b between
        // them.
        change.files = {FileOperation::remove(t.file(QStringLiteral("a"))),
                        FileOperation::remove(t.file(QStringLiteral("c")))};
        change.steps.push_back(StoreStep::remove({t.id(0), t.id(2)}));
        return change;
    }
    static Change move(ChangeHistoryTest& t)
    {
        // Two edits of one entry belong to the move: the field gets the full new path, while the
        // file operation below takes just the folder the file goes to.
        Change change = fieldChange(ChangeKind::FolderMove, {{t.id(0), field::FilePath, t.favorites + "/sub/a.url"},
                                                             {t.id(0), field::Folder, QStringLiteral("sub")}});
        change.files.push_back(FileOperation::move(t.file(QStringLiteral("a")), t.favorites + "/sub", t.id(0)));
        return change;
    }
    static Change import(ChangeHistoryTest& t)
    {
        Change change;
        change.kind = ChangeKind::Import;
        change.files.push_back(
            FileOperation::write(t.file(QStringLiteral("new")), shortcutBytes(QStringLiteral("new"))));
        // The second position counts the first insertion. Five entries with new at 2 make six, so
        // last at 6 goes to the end: a, b, new, c, d, e, last. No file is written for last.
        change.steps.push_back(
            StoreStep::insert({{2, kNoEntry, makeEntry(QStringLiteral("new"), t.file(QStringLiteral("new")))},
                               {6, kNoEntry, makeEntry(QStringLiteral("last"), t.favorites + "/last.url")}}));
        return change;
    }
    // A folder and the folder in it, the inner one first as the folder
    // deletion sends them: undo must put the outer one back first.
    static Change folderDeletion(ChangeHistoryTest& t)
    {
        Change change;
        change.kind = ChangeKind::FolderDeletion;
        // There is no store step, as none of the entries lies below sub: this change lives in the
        // folder and the trash alone.
        change.files = {FileOperation::trash(t.favorites + QStringLiteral("/sub/inner")),
                        FileOperation::trash(t.favorites + QStringLiteral("/sub"))};
        return change;
    }
    // The kind is a parameter because the same replacement is tested as a restore and as an import
    // of old data, which must get different captions.
    static Change replace(ChangeHistoryTest&, ChangeKind kind)
    {
        Change change;
        change.kind = kind;
        change.steps.push_back(StoreStep::replace({makeEntry(QStringLiteral("x"), QStringLiteral("/x.url")),
                                                   makeEntry(QStringLiteral("y"), QStringLiteral("/y.url"))}));
        return change;
    }
};

// Kind and content together decide the caption. SpecialMarks and ExcludedMark share
// ChangeKind::Marks and differ by the field edited; Import reads インポート (2件) when it inserts
// entries, but 旧データのインポート when it replaces the store.
const KindCase kKinds[] = {
    {"SpecialMarks", QStringLiteral("特別の印 (2件)"),
     [](ChangeHistoryTest& t) {
         return fieldChange(ChangeKind::Marks, {{t.id(0), field::Special, QStringLiteral("*")},
                                                {t.id(1), field::Special, QStringLiteral("*")}});
     }},
    {"ExcludedMark", QStringLiteral("対象外の印 (1件)"),
     [](ChangeHistoryTest& t) {
         return fieldChange(ChangeKind::Marks, {{t.id(2), field::Excluded, QStringLiteral("*")}});
     }},
    {"Weekdays", QStringLiteral("曜日の変更 (3件)"),
     [](ChangeHistoryTest& t) {
         const QString monday = QStringLiteral("月");
         return fieldChange(
             ChangeKind::Weekdays,
             {{t.id(0), field::Weekday, monday}, {t.id(1), field::Weekday, monday}, {t.id(4), field::Weekday, monday}});
     }},
    {"Colours", QStringLiteral("色の変更 (1件)"),
     [](ChangeHistoryTest& t) {
         return fieldChange(ChangeKind::Colours, {{t.id(3), field::Color, QStringLiteral("clRed")}});
     }},
    {"Title", QStringLiteral("タイトルの変更"),
     [](ChangeHistoryTest& t) {
         return fieldChange(ChangeKind::TitleChange, {{t.id(1), field::Title, QStringLiteral("新しい題")}});
     }},
    // The same field twice in one change comes back to its first text.
    {"FetchResults", QStringLiteral("全取得"),
     [](ChangeHistoryTest& t) {
         // Updated of entry 0 goes to 2026/01/01 and then to 2026/01/02. The reverse edits must
         // run backwards: in the forward order the last one applied would leave 2026/01/01 instead
         // of the first text.
         return fieldChange(ChangeKind::FetchResults, {{t.id(0), field::Updated, QStringLiteral("2026/01/01")},
                                                       {t.id(0), field::Excluded, QStringLiteral("*")},
                                                       {t.id(0), field::Updated, QStringLiteral("2026/01/02")},
                                                       {t.id(4), field::Updated, QStringLiteral("2026/01/03")}});
     }},
    {"AddressWithRewrite", QStringLiteral("アドレスの変更 (1件)"), &ChangeKinds::address},
    {"RemoveWithoutFiles", QStringLiteral("削除 (2件)"),
     [](ChangeHistoryTest& t) {
         Change change;
         change.kind = ChangeKind::Deletion;
         // The ids are given out of store order, 4 before 1, and each entry must still return to
         // its own place. b.url stays on the disk, as no file operation is given.
         change.steps.push_back(StoreStep::remove({t.id(4), t.id(1)}));
         return change;
     }},
    {"RemoveWithFiles", QStringLiteral("削除 (2件)"), &ChangeKinds::deletionWithFiles},
    {"FolderMove", QStringLiteral("フォルダの移動"), &ChangeKinds::move},
    {"InsertWithWrite", QStringLiteral("インポート (2件)"), &ChangeKinds::import},
    {"Restore", QStringLiteral("バックアップから戻す"),
     [](ChangeHistoryTest& t) { return ChangeKinds::replace(t, ChangeKind::Restore); }},
    {"OldDataImport", QStringLiteral("旧データのインポート"),
     [](ChangeHistoryTest& t) { return ChangeKinds::replace(t, ChangeKind::Import); }},
    {"FolderDeletion", QStringLiteral("フォルダの削除"), &ChangeKinds::folderDeletion},
};

TEST_P(ChangeKinds, UndoGivesTheStateBeforeAndRedoTheStateAfter)
{
    const State before = state();
    changes->apply(GetParam().build(*this));
    const State after = state();
    // Without this a change that did nothing would pass the rest of the test, since every state
    // would be equal.
    ASSERT_NE(after, before);
    ASSERT_NE(history().nextUndo(), nullptr);
    EXPECT_EQ(history().nextUndo()->caption, GetParam().caption);

    changes->undo();
    EXPECT_EQ(state(), before);
    // SetUp fills the store directly and leaves no step behind, so after one undo nothing is left
    // to take back.
    EXPECT_EQ(history().nextUndo(), nullptr);
    ASSERT_NE(history().nextRedo(), nullptr);

    changes->redo();
    EXPECT_EQ(state(), after);
    // Done again, the step names the same entries: it can be taken back again.
    changes->undo();
    EXPECT_EQ(state(), before);
    changes->redo();
    EXPECT_EQ(state(), after);
}

// The same across closing: the data file and the journal saved, a new
// program's store (ids given anew) loaded from them, the step taken back
// and, after another restart, done again.
TEST_P(ChangeKinds, UndoAndRedoAcrossARestart)
{
    const State before = state();
    changes->apply(GetParam().build(*this));
    const auto restart = [this] {
        dataFile->save(store);
        ChangeJournal journal(dir.filePath(QStringLiteral("mizuoidata.journal")));
        // The history is reached through the applier, so it has to be written out before changes
        // is reset. The journal is given the same store that was just saved, since reading it back
        // compares it with the loaded one.
        journal.writeWhole(history().steps(), history().present(), store);
        changes.reset();
        store = TSM();
        dataFile = std::make_unique<DataFile>(dir.filePath(QStringLiteral("mizuoidata.txt")));
        dataFile->load(store);
        changes = std::make_unique<ChangeApplier>(store, *dataFile, [this] { return favorites; });
        // Read only after the data file is loaded: the steps' ids are mapped to the entries of the
        // store passed in.
        JournalRead read = journal.read(store);
        ASSERT_TRUE(read.warning.isEmpty()) << read.warning.toStdString();
        history().restore(std::move(read.history.steps), read.history.present);
    };
    // Takes a copy, so the caller's state keeps its ids.
    const auto withoutIds = [](State s) {
        s.ids.clear();
        return s;
    };
    restart();
    // Taken after the restart, so it also shows that loading gave back what the change had left.
    const State after = withoutIds(state());
    ASSERT_NE(history().nextUndo(), nullptr);
    EXPECT_EQ(history().nextUndo()->caption, GetParam().caption);

    changes->undo();
    dataFile->save(store);
    EXPECT_EQ(withoutIds(state()), withoutIds(before));
    // Restarting between the undo and the redo makes the redo use a step that was read from the
    // journal while it stood undone.
    restart();
    ASSERT_NE(history().nextRedo(), nullptr);
    changes->redo();
    dataFile->save(store);
    EXPECT_EQ(withoutIds(state()), after);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChangeKinds, testing::ValuesIn(kKinds), NamedByField());

TEST_F(ChangeHistoryTest, DeletedShortcutComesBackWithItsTime)
{
    const QDateTime old = QDateTime::fromString(QStringLiteral("2020-05-06T07:08:09"), Qt::ISODate);
    QFile a(file(QStringLiteral("a")));
    ASSERT_TRUE(a.open(QIODevice::ReadWrite) && a.setFileTime(old, QFileDevice::FileModificationTime));
    a.close();
    changes->apply(ChangeKinds::deletionWithFiles(*this));
    ASSERT_FALSE(QFileInfo::exists(file(QStringLiteral("a"))));
    changes->undo();
    // Undo creates the file again, which would date it now, so the step has to carry the old time
    // and set it.
    EXPECT_EQ(QFileInfo(file(QStringLiteral("a"))).lastModified(), old);
}

TEST_F(ChangeHistoryTest, OnlyTheFilesDoneAreInTheStep)
{
    // z.url is not there: its entry's edits are left out of the change.
    Change change = fieldChange(ChangeKind::FolderMove, {{id(0), field::Folder, QStringLiteral("sub")},
                                                         {id(4), field::Folder, QStringLiteral("sub")}});
    // a.url moves, while e has an entry but no file, so the second move must fail.
    change.files = {FileOperation::move(file(QStringLiteral("a")), favorites + "/sub", id(0)),
                    FileOperation::move(file(QStringLiteral("e")), favorites + "/sub", id(4))};
    const State before = state();
    // A file that fails does not stop the change: it is reported in failures, and of two files and
    // two edits one of each remains in the recorded step.
    const AppliedChange applied = changes->apply(change);
    ASSERT_EQ(applied.failures.size(), 1u);
    EXPECT_EQ(applied.forward.files.size(), 1u);
    EXPECT_EQ(history().nextUndo()->forward.steps.front().edits.size(), 1u);
    changes->undo();
    EXPECT_EQ(state(), before);
}

TEST_F(ChangeHistoryTest, UndoRefusedOnAFileChangedSince)
{
    changes->apply(ChangeKinds::address(*this));
    // This is neither the address before the change nor the one after it, so undo would overwrite
    // somebody's later edit.
    writeBytes(file(QStringLiteral("b")), "[InternetShortcut]\r\nURL=https://example.net/\r\n");
    expectUndoRefused(file(QStringLiteral("b")));
}

TEST_F(ChangeHistoryTest, UndoNeverDeletesAWrittenFileChangedSince)
{
    changes->apply(ChangeKinds::import(*this));
    // Undoing a write means deleting the file. As new.url now holds other bytes, it must stay, and
    // with it both inserted entries, since a step is refused whole.
    writeBytes(file(QStringLiteral("new")), "[InternetShortcut]\r\nURL=https://mine/\r\n");
    expectUndoRefused(file(QStringLiteral("new")));
}

TEST_F(ChangeHistoryTest, UndoRefusedOnATakenPathWritesNoFileOfTheStep)
{
    changes->apply(ChangeKinds::deletionWithFiles(*this));
    // a.url would come back first; c.url's place is taken.
    writeBytes(file(QStringLiteral("c")), "someone else's");
    expectUndoRefused(file(QStringLiteral("c")));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("a"))));
}

TEST_F(ChangeHistoryTest, UndoOfAMoveRefusedWhenTheOldPlaceIsTaken)
{
    changes->apply(ChangeKinds::move(*this));
    // The moved file is still in sub and could go back, but a.url is now a different file that the
    // move would replace.
    writeBytes(file(QStringLiteral("a")), "another a");
    expectUndoRefused(file(QStringLiteral("a")));
}

TEST_F(ChangeHistoryTest, UndoOfAFolderDeletionRefusedWhenThePlaceIsTaken)
{
    changes->apply(ChangeKinds::folderDeletion(*this));
    QDir().mkpath(favorites + QStringLiteral("/sub"));
    expectUndoRefused(favorites + QStringLiteral("/sub"));
    // state() reads nothing outside Favorites, so the trash is checked here: both folders must
    // still lie in it, inner with its shortcut.
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("sub"))));
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("inner/s.url"))));
}

TEST_F(ChangeHistoryTest, UndoOfAFolderDeletionRefusedWhenTheTrashedFolderIsGone)
{
    changes->apply(ChangeKinds::folderDeletion(*this));
    // Emptied from the trash: sub could come back, inner cannot.
    QDir(trashed(QStringLiteral("inner"))).removeRecursively();
    expectUndoRefused(favorites + QStringLiteral("/sub/inner"));
    // sub is the first to come back and is empty by itself, as inner was trashed before it.
    // state() does not record empty folders, so a sub left behind would show only here.
    EXPECT_FALSE(QFileInfo::exists(favorites + QStringLiteral("/sub")));
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("sub"))));
}

TEST_F(ChangeHistoryTest, UndoRefusedOnARemovedEntryLeavesTheFiles)
{
    changes->apply(ChangeKinds::address(*this));
    // An outside change removed the entry, past the history.
    store.apply({StoreStep::remove({id(1)})});
    // b.url could be rewritten without trouble, but it must keep the new address when its entry
    // cannot be changed back.
    expectUndoRefused(QStringLiteral("項目がもうありません"));
}

TEST_F(ChangeHistoryTest, UndoOfARestoreRefusedWhenTheStoreWasReplacedSince)
{
    // Leaves two entries, x and y, so the two taken over below are the whole store.
    changes->apply(ChangeKinds::replace(*this, ChangeKind::Restore));
    // The data file read again from outside: the same entries, new ids.
    store.assignEntries({store.shared(0), store.shared(1)});
    expectUndoRefused(QStringLiteral("入れ替わっている"));
}

TEST_F(ChangeHistoryTest, RedoRefusedOnAFileChangedAfterTheUndo)
{
    changes->apply(ChangeKinds::deletionWithFiles(*this));
    changes->undo();
    // Redo would delete a.url, and with it what was written there since the undo.
    writeBytes(file(QStringLiteral("a")), "changed after the undo");
    const State before = state();
    try {
        changes->redo();
        ADD_FAILURE() << "redo was carried out";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("をやり直せません"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(file(QStringLiteral("a")))) << e.message().toStdString();
    }
    EXPECT_EQ(state(), before);
    EXPECT_NE(history().nextRedo(), nullptr);
}

TEST_F(ChangeHistoryTest, FilesDoneBeforeTheStoreFailsAreTakenBack)
{
    Change change;
    change.kind = ChangeKind::Deletion;
    change.files = {FileOperation::remove(file(QStringLiteral("d")))};
    change.steps.push_back(StoreStep::remove({id(3), id(4)}));
    changes->apply(change);
    // The entries before them go past the history: their places (3 and 4)
    // no longer exist, which only the store finds, after d.url is written.
    store.apply({StoreStep::remove({id(0), id(1), id(2)})});
    // The common text of a refused undo is all that is looked for here, as the failure comes from
    // the store and not from a file.
    expectUndoRefused(QStringLiteral("を元に戻せません"));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("d"))));
}

TEST_F(ChangeHistoryTest, HistoryKeepsTheNewestHundredSteps)
{
    for (int i = 0; i < 105; ++i)
        changes->apply(fieldChange(ChangeKind::Colours, {{id(0), field::Color, QString::number(i)}}));
    EXPECT_EQ(history().steps().size(), ChangeHistory::kMostSteps);
    for (size_t i = 0; i < ChangeHistory::kMostSteps; ++i)
        changes->undo();
    // The colours run from 0 to 104 and the oldest five steps are dropped, leaving those for 5 to
    // 104. Undoing all hundred ends on the colour before step 5, which is 4.
    EXPECT_EQ(store.field(0, field::Color), QStringLiteral("4"));
    EXPECT_EQ(history().nextUndo(), nullptr);
    EXPECT_THROW(changes->undo(), AppError);
}

TEST_F(ChangeHistoryTest, NewChangeAfterUndoDropsTheRedoSteps)
{
    changes->apply(fieldChange(ChangeKind::Colours, {{id(0), field::Color, QStringLiteral("1")}}));
    changes->apply(fieldChange(ChangeKind::Colours, {{id(0), field::Color, QStringLiteral("2")}}));
    changes->undo();
    changes->apply(fieldChange(ChangeKind::Colours, {{id(1), field::Color, QStringLiteral("3")}}));
    // The third change takes the place of the undone second one: the history is now 1 and 3, and
    // two undos bring both entries back to their first colour.
    EXPECT_EQ(history().nextRedo(), nullptr);
    EXPECT_EQ(history().steps().size(), 2u);
    changes->undo();
    changes->undo();
    EXPECT_EQ(store.field(0, field::Color), QStringLiteral("clWindow"));
    EXPECT_EQ(store.field(1, field::Color), QStringLiteral("clWindow"));
}

TEST_F(ChangeHistoryTest, GroupIsOneStep)
{
    const State before = state();
    const size_t steps = history().steps().size();
    history().beginGroup(QStringLiteral("全取得"));
    changes->apply(fieldChange(ChangeKind::FetchResults, {{id(0), field::Updated, QStringLiteral("1")}}));
    history().beginGroup(QStringLiteral("inner"));  // nested: the outer caption counts
    changes->apply(ChangeKinds::import(*this));
    // Closes only the inner group. The outer one is still open, so nothing is recorded as a step
    // yet.
    history().endGroup();
    EXPECT_EQ(history().nextUndo(), nullptr);  // not while the group is open
    EXPECT_THROW(changes->undo(), AppError);
    // Updated of entry 0 is written a second time, in another change of the group, so undo must
    // take the changes back last first. Positions 0 and 1 still name the same entries, as the
    // import inserted behind them.
    changes->apply(fieldChange(ChangeKind::FetchResults, {{id(0), field::Updated, QStringLiteral("2")},
                                                          {id(1), field::Excluded, QStringLiteral("*")}}));
    history().endGroup();
    const State after = state();

    ASSERT_EQ(history().steps().size(), steps + 1);
    EXPECT_EQ(history().nextUndo()->caption, QStringLiteral("全取得"));
    changes->undo();
    EXPECT_EQ(state(), before);
    changes->redo();
    EXPECT_EQ(state(), after);

    // A group in which nothing was applied leaves no step.
    history().beginGroup(QStringLiteral("empty"));
    history().endGroup();
    EXPECT_EQ(history().steps().size(), steps + 1);
}

TEST_F(ChangeHistoryTest, GroupEndsWhenACommandThrowsHalfway)
{
    try {
        // The group ends in its destructor, which also runs when the exception leaves the block.
        // What was applied up to then stays and is kept as one step, so the user can take it back.
        HistoryGroup group(history(), QStringLiteral("インポート"));
        changes->apply(ChangeKinds::import(*this));
        throw AppError(QStringLiteral("途中で失敗"));
    } catch (const AppError&) {
    }
    EXPECT_FALSE(history().inGroup());
    ASSERT_NE(history().nextUndo(), nullptr);
    EXPECT_EQ(history().nextUndo()->caption, QStringLiteral("インポート"));
}

TEST_F(ChangeHistoryTest, ListenersHearEveryChangeOfWhatCanBeDone)
{
    std::vector<ChangeHistory::Event> events;
    const int number = history().listen([&](ChangeHistory::Event event, const HistoryStep* step) {
        events.push_back(event);
        EXPECT_NE(step, nullptr);
    });
    changes->apply(fieldChange(ChangeKind::Colours, {{id(0), field::Color, QStringLiteral("1")}}));
    changes->undo();
    changes->redo();
    EXPECT_EQ(events, (std::vector<ChangeHistory::Event>{ChangeHistory::Event::Recorded, ChangeHistory::Event::Undone,
                                                         ChangeHistory::Event::Redone}));
    // The number from listen() is the handle to unsubscribe with. The undo after it is not heard,
    // so the count stays at three.
    history().stopListening(number);
    changes->undo();
    EXPECT_EQ(events.size(), 3u);
}

}  // namespace
