// The change journal: what is written reads back the same, a journal cut
// short by a crash reads up to its last whole record, a damaged one is set
// aside and never gives wrong steps, the whole write is bounded, ids come
// back right in another run, and what a killed process appended is
// replayed onto the data file it had.
#include "commands/change_journal.h"
#include "store/data_file.h"
#include "store/tsm.h"
#include "support/gtest_qt_print.h"
#include "support/journal_steps.h"
#include "support/store_view.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using journal::Record;

// A fixed clock for the journal, so the tests can foretell the names of files set aside, which
// carry the time to the minute.
const QDateTime kNow(QDate(2026, 12, 31), QTime(9, 15, 0));

// Texts beyond code page 932 (a character outside the BMP, Hangul, an
// emoji), a tab, and shortcut bytes with NULs.
const QString kWide = QStringLiteral("𠮷野家 한국어 😀\tßü");
// The size is given because the constructor would otherwise stop at the first NUL.
const QByteArray kBytesWithNuls("[InternetShortcut]\r\nURL=x\0\0\xff\xfe", 28);

// The same n gives the same contents, so calling this again stands for loading the same data file
// in a later run. Entries with odd numbers also carry kWide.
TSM storeOf(int n)
{
    TSM store;
    for (int i = 0; i < n; ++i)
        store.appendEntry(makeEntry(QStringLiteral("項目%1").arg(i), QStringLiteral("/fav/%1.url").arg(i),
                                    i % 2 ? kWide : QString()));
    return store;
}

// Fills the operation by hand so that the fields a kind uses hold something that is easily lost in
// writing: wide text, NULs, milliseconds. The path is made up; no file is touched.
FileOperation fileOf(FileOperation::Kind kind, EntryId entry)
{
    FileOperation op;
    op.kind = kind;
    op.path = QStringLiteral("/fav/") + kWide + QStringLiteral(".url");
    op.folder = kind == FileOperation::Kind::Move ? QStringLiteral("/fav/フォルダ") : QString();
    op.bytes =
        kind == FileOperation::Kind::Rewrite || kind == FileOperation::Kind::Write ? kBytesWithNuls : QByteArray();
    // Delete gets an empty text that is not null and Rewrite one that differs from its new bytes;
    // the other kinds leave the field as constructed.
    if (kind == FileOperation::Kind::Delete || kind == FileOperation::Kind::Rewrite)
        op.expected = kind == FileOperation::Kind::Delete ? QByteArray("", 0) : kBytesWithNuls + "old";
    // The milliseconds are there on purpose: a time stored in whole seconds would not read back
    // the same. The other kinds carry an invalid time, which must come back too.
    op.time = kind == FileOperation::Kind::Write ? QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789)) : QDateTime();
    op.entry = entry;
    if (kind == FileOperation::Kind::Trash || kind == FileOperation::Kind::Untrash)
        op.trashed = QStringLiteral("/home/u/.local/share/Trash/files/") + kWide;
    return op;
}

// One step of each kind, applied in turn to a store of ten entries.
std::vector<HistoryStep> stepsOfEachKind(TSM& store)
{
    std::vector<HistoryStep> steps;
    // Taken before the first step, while positions 0 and 2 still mean these entries. The later
    // idAt calls see the store as the steps before them left it.
    const EntryId first = store.idAt(0), third = store.idAt(2);
    steps.push_back(applyStep(store, QStringLiteral("タイトルの変更"), ChangeKind::TitleChange,
                              {StoreStep::setFields({{first, field::Title, kWide}, {first, field::Spare, {}}})},
                              {fileOf(FileOperation::Kind::Rewrite, first)},
                              {fileOf(FileOperation::Kind::Rewrite, first)}));
    steps.push_back(applyStep(store, QStringLiteral("削除 (2件)"), ChangeKind::Deletion,
                              {StoreStep::remove({third, store.idAt(5)})}, {fileOf(FileOperation::Kind::Delete, third)},
                              {fileOf(FileOperation::Kind::Write, third)}));
    // The second entry inserted is a default one with nothing filled in, and neither has an id
    // yet.
    steps.push_back(applyStep(
        store, QStringLiteral("取り込み"), ChangeKind::Import,
        {StoreStep::insert({{1, kNoEntry, makeEntry(kWide, QStringLiteral("/fav/新.url"))}, {4, kNoEntry, Entry{}}})}));
    // Two store steps in one history step, so their order has to be kept as well, and a forward
    // file operation with no reverse one.
    steps.push_back(applyStep(store, QStringLiteral("フォルダの移動"), ChangeKind::FolderMove,
                              {StoreStep::setFields({{store.idAt(3), field::Folder, QStringLiteral("ニュース")}}),
                               StoreStep::remove({store.idAt(0)})},
                              {fileOf(FileOperation::Kind::Move, store.idAt(3))}, {}));
    // Only the entries of this second store are handed over, to replace the contents of the first.
    TSM other = storeOf(3);
    std::vector<SharedEntry> entries;
    for (int k = 0; k < other.entryCount(); ++k)
        entries.push_back(other.shared(k));
    steps.push_back(
        applyStep(store, QStringLiteral("バックアップから戻す"), ChangeKind::Restore, {StoreStep::replace(entries)}));
    // The smallest step there can be: no caption, no store steps, no files.
    steps.push_back(applyStep(store, QString(), ChangeKind::Marks, {}));
    // Files alone, tied to no entry: the reverse of Trash is Untrash, and both carry the path in
    // the trash.
    steps.push_back(applyStep(store, QStringLiteral("フォルダの削除"), ChangeKind::FolderDeletion, {},
                              {fileOf(FileOperation::Kind::Trash, kNoEntry)},
                              {fileOf(FileOperation::Kind::Untrash, kNoEntry)}));
    return steps;
}

// A journal that does not parse fails the test with its reason. An empty result is returned then,
// so the caller can go on without reading a missing value.
journal::Parsed parsed(QByteArrayView bytes)
{
    QString why;
    std::optional<journal::Parsed> p = journal::parseJournal(bytes, &why);
    EXPECT_TRUE(p.has_value()) << why.toStdString();
    return p ? std::move(*p) : journal::Parsed{};
}

void expectSameSteps(const std::vector<HistoryStep>& read, const std::vector<HistoryStep>& written)
{
    // The sizes must match before the loop, which indexes both lists by the first one's size.
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(differenceOf(read[i], written[i]), QString()) << "step " << i;
}

TEST(JournalRecordsTest, EveryFieldOfEveryKindOfStepReadsBackTheSame)
{
    TSM store = storeOf(10);
    const std::vector<HistoryStep> steps = stepsOfEachKind(store);
    // present is the number of steps done and not an index, so it runs from 0, everything undone,
    // to the full count, everything done.
    for (int present = 0; present <= int(steps.size()); ++present) {
        const journal::Parsed read = parsed(journal::wholeJournal(steps, present, store));
        EXPECT_EQ(int(read.snapshot.present), present);
        EXPECT_EQ(read.snapshot.stamp, journal::storeStamp(store));
        EXPECT_EQ(read.snapshot.layout, journal::layoutOf(store));
        expectSameSteps(read.steps, steps);
    }
    // The same as appended records.
    for (const HistoryStep& step : steps) {
        Record record;
        record.step = step;
        const QByteArray framed = journal::encodeRecord(record);
        // encodeRecord puts a frame of kFrameBytes before the payload, and decodePayload wants the
        // payload alone.
        const std::optional<Record> back = journal::decodePayload(QByteArrayView(framed).sliced(journal::kFrameBytes));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(differenceOf(back->step, step), QString());
    }
}

TEST(JournalRecordsTest, StampTellsStoresApart)
{
    TSM a = storeOf(3), b = storeOf(3);
    EXPECT_EQ(journal::storeStamp(a), journal::storeStamp(b));
    // A text moved from the end of one field to the start of the next.
    b.setField(1, field::Title, b.field(1, field::Title) + QStringLiteral("x"));
    a.setField(1, field::FilePath, QStringLiteral("x") + a.field(1, field::FilePath));
    // Written one after the other without a boundary, the two fields would give the same text in
    // both stores: 項目1x and /fav/1.url, 項目1 and x/fav/1.url. The stamp must therefore mark where a
    // field ends.
    EXPECT_NE(journal::storeStamp(a), journal::storeStamp(b));
    EXPECT_NE(journal::storeStamp(storeOf(3)), journal::storeStamp(storeOf(4)));
}

class ChangeJournalTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("mizuoidata.journal")); }
    // Gives a new object on each call, so within a test nothing passes from one call to the next
    // except through the file.
    ChangeJournal journal() const
    {
        return ChangeJournal(path(), [] { return kNow; });
    }
    QString dataPath() const { return dir.filePath(QStringLiteral("mizuoidata.txt")); }

    // A journal: a whole write of one step, then three appended steps.
    QByteArray journalWithAppends(TSM& store)
    {
        // Needs a store of at least four entries: entry 0 gets a mark in the whole write, and
        // entries 1 to 3 each get a colour in an appended step.
        ChangeJournal j = journal();
        std::vector<HistoryStep> steps{applyStep(store, QStringLiteral("一"), ChangeKind::Marks,
                                                 {StoreStep::setFields({{store.idAt(0), field::Special, "*"}})})};
        j.writeWhole(steps, 1, store);
        // The size before anything is appended, and so the offset at which the first appended
        // record starts.
        wholeBytes = QFileInfo(path()).size();
        // The change is made first and then appended, together with the store as it stands after
        // it.
        for (int i = 1; i <= 3; ++i)
            j.appendStep(applyStep(store, QStringLiteral("色 %1").arg(i), ChangeKind::Colours,
                                   {StoreStep::setFields({{store.idAt(i), field::Color, kWide}})}),
                         store);
        return readBytes(path());
    }
    QStringList asideFiles() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("mizuoidata.journal.damaged-*")}, QDir::Files);
    }

    QTemporaryDir dir;
    // Set by journalWithAppends; it means nothing before that call.
    qint64 wholeBytes = 0;
};

TEST_F(ChangeJournalTest, HasAppendedTellsFromTheHeaderAndSizeAlone)
{
    EXPECT_FALSE(journal().hasAppended());
    TSM store = storeOf(4);
    journal().writeWhole({}, 0, store);
    EXPECT_FALSE(journal().hasAppended());
    // Starts with a whole write, which replaces the empty journal, and then appends three steps;
    // only those make the answer true.
    journalWithAppends(store);
    EXPECT_TRUE(journal().hasAppended());
    // A whole write replaces the file, so the appended records are gone with it.
    journal().writeWhole({}, 0, store);
    EXPECT_FALSE(journal().hasAppended());
}

TEST_F(ChangeJournalTest, CutShortAfterAnyByteOfTheLastRecordReadsUpToTheLastWhole)
{
    TSM store = storeOf(5);
    const QByteArray bytes = journalWithAppends(store);
    const journal::Parsed whole = parsed(bytes);
    ASSERT_EQ(whole.appended.size(), 3u);
    EXPECT_FALSE(whole.cutShort);
    // Where the last record starts: the sizes of the two before it.
    qsizetype lastStart = wholeBytes;
    // A record is its frame and a payload whose length is the little-endian number at the start of
    // the frame. Stepping over two records from the end of the whole write leads to the third.
    for (int i = 0; i < 2; ++i)
        lastStart += journal::kFrameBytes + qFromLittleEndian<quint32>(bytes.constData() + lastStart);
    // Runs from nothing of the last record to all but its last byte.
    for (qsizetype cut = lastStart; cut < bytes.size(); ++cut) {
        const journal::Parsed read = parsed(bytes.first(cut));
        ASSERT_EQ(read.appended.size(), 2u) << "cut at " << cut;
        // A file that ends exactly between two records looks complete; from one byte more it
        // counts as cut short.
        EXPECT_EQ(read.cutShort, cut > lastStart);
        EXPECT_EQ(read.appended[1].step.caption, QStringLiteral("色 2"));
    }
    // Through the file: nothing set aside, no warning.
    writeBytes(path(), bytes.first(bytes.size() - 1));
    TSM loaded = storeOf(5);
    // The journal belongs to the store as it was at the whole write, with the first mark already
    // set. Without this step the loaded store would not match it.
    loaded.apply(whole.steps[0].forward.steps);
    const JournalRead read = journal().read(loaded);
    EXPECT_EQ(read.warning, QString());
    EXPECT_TRUE(read.cutShort);
    EXPECT_EQ(read.appended.size(), 2u);
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(ChangeJournalTest, DamagedOrForeignJournalIsSetAsideWithAWarningAndReadsEmpty)
{
    TSM store = storeOf(5);
    const QByteArray good = journalWithAppends(store);
    const qsizetype firstAppended = wholeBytes;
    const qsizetype secondAppended =
        firstAppended + journal::kFrameBytes + qFromLittleEndian<quint32>(good.constData() + firstAppended);
    // Overwrites as many bytes as it is given and moves nothing, so the offsets worked out above
    // stay right.
    const auto spoiled = [&](qsizetype at, QByteArray with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    QByteArray zeroLength(4, '\0');
    QByteArray hugeLength(4, '\xff');
    // A record whose CRC matches a payload that is no record.
    QByteArray undecodable = good.first(secondAppended);
    const QByteArray junk("\x07junk", 5);
    // The frame is built by hand: the payload's length in the first four bytes and its CRC in the
    // next four, both little-endian. The record passes both checks and fails only when decoded.
    QByteArray frame(8, '\0');
    qToLittleEndian(quint32(junk.size()), frame.data());
    qToLittleEndian(journal::crc32(junk), frame.data() + 4);
    // The good second and third records follow the junk, so it stands in the middle of the file
    // and cannot pass for a last record cut short.
    undecodable += frame + junk + good.sliced(secondAppended);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The first two cases are no journal at all. Each of the others spoils bytes that have further
    // records behind them, which a crash during the last append would not do.
    const Case cases[] = {
        {"empty", {}},
        {"another program's file", "[OPT]\r\nLAST_TAB=1\r\n"},
        {"another version", spoiled(22, "2")},
        {"header longer than the file", spoiled(24, "00000000ffffffff")},
        {"a byte of the whole write changed", spoiled(firstAppended - 3, "?")},
        {"a bad CRC before the last record", spoiled(firstAppended + journal::kFrameBytes + 2, "?")},
        {"a length of nothing", spoiled(secondAppended, zeroLength)},
        {"an impossible length", spoiled(secondAppended, hugeLength)},
        {"a payload that does not decode", undecodable},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(), c.bytes);
        TSM loaded = storeOf(5);
        const JournalRead read = journal().read(loaded);
        EXPECT_TRUE(read.history.steps.empty());
        EXPECT_TRUE(read.appended.empty());
        EXPECT_TRUE(read.warning.contains(QStringLiteral("壊れている"))) << read.warning.toStdString();
        EXPECT_FALSE(QFile::exists(path()));
        ++n;
        // The clock stands still, so the names collide: the first file gets the plain name, the
        // second ends in -2 and the ninth in -9.
        const QString aside =
            path() + QStringLiteral(".damaged-20261231-0915") + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        // Kept byte for byte, even when the file was empty, and the journal's own path is free
        // again.
        EXPECT_EQ(readBytes(aside), c.bytes);
        EXPECT_TRUE(read.warning.contains(aside)) << read.warning.toStdString();
    }
    EXPECT_EQ(asideFiles().size(), std::size(cases));
}

// The first record of a run where no journal of this store is: the journal
// starts anew from the store before the change, and a file that is no
// journal is kept aside, never written over.
TEST_F(ChangeJournalTest, FirstAppendStartsTheJournalFromTheStoreBeforeTheChange)
{
    const QByteArray foreign = "[OPT]\r\nLAST_TAB=1\r\n";
    writeBytes(path(), foreign);
    TSM store = storeOf(4);
    const QStringList before = storeLines(store);
    // The store handed over already lacks entry 1, but the data file on the disk would still hold
    // four entries. The journal has to start from those four for the next run to recognise it.
    journal().appendStep(
        applyStep(store, QStringLiteral("削除"), ChangeKind::Deletion, {StoreStep::remove({store.idAt(1)})}), store);
    ASSERT_EQ(asideFiles().size(), 1);
    EXPECT_EQ(readBytes(dir.filePath(asideFiles()[0])), foreign);
    EXPECT_TRUE(journal().hasAppended());

    TSM loaded = storeOf(4);
    JournalRead read = journal().read(loaded);
    ASSERT_EQ(read.warning, QString());
    EXPECT_EQ(replayJournal(read, loaded).replayed, 1);
    EXPECT_EQ(storeLines(loaded), storeLines(store));
    // The recorded step works in both directions: after the replay its reverse puts the entry
    // back.
    loaded.apply(read.history.steps.at(0).reverse.steps);
    EXPECT_EQ(storeLines(loaded), before);
}

TEST_F(ChangeJournalTest, JournalOfAnotherDataFileIsNotUsed)
{
    TSM store = storeOf(5);
    journalWithAppends(store);
    TSM other = storeOf(6);
    const JournalRead read = journal().read(other);
    EXPECT_TRUE(read.history.steps.empty());
    EXPECT_TRUE(read.appended.empty());
    EXPECT_FALSE(read.warning.isEmpty());
    // A journal that merely belongs to another store is left where it is, unlike a damaged one,
    // which is moved aside.
    EXPECT_TRUE(QFile::exists(path()));
}

TEST_F(ChangeJournalTest, WholeWriteKeepsTheNewestHundredStepsOrSixtyFourMegabytes)
{
    TSM store = storeOf(3);
    std::vector<HistoryStep> small;
    for (int i = 0; i < 150; ++i)
        small.push_back(applyStep(store, QString::number(i), ChangeKind::Marks,
                                  {StoreStep::setFields({{store.idAt(i % 3), field::Spare, QString::number(i)}})}));
    // Of 150 steps the oldest 50 are dropped, and the return value says so. present counts from
    // the first step kept, so 140 becomes 90, and the ten undone steps at the end remain.
    EXPECT_EQ(journal().writeWhole(small, 140, store), 50);
    journal::Parsed read = parsed(readBytes(path()));
    ASSERT_EQ(read.steps.size(), 100u);
    EXPECT_EQ(read.steps.front().caption, "50");
    EXPECT_EQ(read.steps.back().caption, "149");
    EXPECT_EQ(read.snapshot.present, 90u);

    // Steps of 3 MB each: the newest within 64 MB.
    std::vector<HistoryStep> large(30);
    for (size_t i = 0; i < large.size(); ++i) {
        large[i].caption = QString::number(i);
        large[i].forward.files.push_back(fileOf(FileOperation::Kind::Write, kNoEntry));
        // Every step is filled with its own character, so the last comparison shows that the
        // newest steps were kept and not some others.
        large[i].forward.files.back().bytes = QByteArray(3 << 20, char('a' + i));
    }
    const int dropped = journal().writeWhole(large, 30, store);
    EXPECT_GT(dropped, 0);
    EXPECT_LE(QFileInfo(path()).size(), journal::kMaxWholeBytes + journal::kHeaderBytes + 4096);
    read = parsed(readBytes(path()));
    ASSERT_EQ(read.steps.size(), large.size() - size_t(dropped));
    // 64 MB divided by 3 MB gives 21 whole steps, so nine of the thirty are dropped.
    EXPECT_EQ(read.steps.size(), size_t(journal::kMaxWholeBytes / (3 << 20)));
    EXPECT_EQ(read.steps.back().forward.files[0].bytes, large.back().forward.files[0].bytes);
}

// A removal saved with the data file and the journal; the next run loads
// both: undo puts the entry back with the same fields at the same place,
// redo takes it out again, and the title change after it lands on the
// right entry though positions moved.
TEST_F(ChangeJournalTest, IdsMapToTheNextRunsStore)
{
    TSM store = storeOf(8);
    removeStoreEntry(store, 0);  // ids no longer start at the first position
    const QStringList before = storeLines(store);
    std::vector<HistoryStep> steps;
    steps.push_back(applyStep(store, QStringLiteral("削除 (2件)"), ChangeKind::Deletion,
                              {StoreStep::remove({store.idAt(2), store.idAt(4)})}));
    const QStringList afterRemoval = storeLines(store);
    // Position 3 after the removal was position 5 before it: of 0 to 6 the entries at 2 and 4 are
    // gone. A step stored by bare position would change the wrong title once the removal is
    // undone.
    steps.push_back(applyStep(store, QStringLiteral("タイトルの変更"), ChangeKind::TitleChange,
                              {StoreStep::setFields({{store.idAt(3), field::Title, kWide}})}));
    DataFile(dataPath()).save(store);
    journal().writeWhole(steps, 2, store);

    TSM next;
    DataFile(dataPath()).load(next);
    JournalRead read = journal().read(next);
    ASSERT_EQ(read.warning, QString());
    ASSERT_EQ(read.history.steps.size(), 2u);
    EXPECT_EQ(read.history.present, 2);
    // Undo runs from the newest step back and redo from the oldest on, as each step fits only the
    // store its neighbour leaves.
    next.apply(read.history.steps[1].reverse.steps);
    EXPECT_EQ(storeLines(next), afterRemoval);
    next.apply(read.history.steps[0].reverse.steps);
    EXPECT_EQ(storeLines(next), before);
    next.apply(read.history.steps[0].forward.steps);
    next.apply(read.history.steps[1].forward.steps);
    // The file still holds what the first run saved, so it serves as the expected result of both
    // redos.
    DataFile saved(dataPath());
    TSM expected;
    saved.load(expected);
    EXPECT_EQ(storeLines(next), storeLines(expected));
}

// The child applies the changes and appends each, then is killed right
// after the last append: the next load and replay give its store.
struct CrashCase {
    const char* name;
    bool journalBefore;  // a whole write from an earlier run is there
    // Called twice, by the parent to work out the expected store and by the child, so it may
    // depend on nothing but its two arguments.
    std::function<void(TSM&, ChangeJournal&)> changes;
    // Counts records and not steps: an undo or a redo appended to the journal is a record of its
    // own.
    int replayed;
    int history;  // steps after the replay
    int present;
};

// Marks the entry at position k, changing the store, and returns the step for the journal.
HistoryStep marks(TSM& store, int k)
{
    return applyStep(store, QStringLiteral("特別"), ChangeKind::Marks,
                     {StoreStep::setFields({{store.idAt(k), field::Special, QStringLiteral("*")}})});
}

// In the third case the earlier run leaves one step. Five records follow: removal, insertion,
// undo, undo, redo. They add two steps, making three, while present goes 1, 2, 3, 2, 1, 2.
const CrashCase kCrashCases[] = {
    {"marks, first journal", false,
     [](TSM& s, ChangeJournal& j) {
         j.appendStep(marks(s, 1), s);
         j.appendStep(marks(s, 2), s);
     },
     2, 2, 2},
    {"marks after an earlier run", true, [](TSM& s, ChangeJournal& j) { j.appendStep(marks(s, 3), s); }, 1, 2, 2},
    {"removal, insertion, undo and redo", true,
     [](TSM& s, ChangeJournal& j) {
         const HistoryStep removal =
             applyStep(s, QStringLiteral("削除"), ChangeKind::Deletion, {StoreStep::remove({s.idAt(0), s.idAt(3)})});
         j.appendStep(removal, s);
         const HistoryStep insertion =
             applyStep(s, QStringLiteral("取り込み"), ChangeKind::Import,
                       {StoreStep::insert({{2, kNoEntry, makeEntry(kWide, QStringLiteral("/fav/新.url"))}})});
         j.appendStep(insertion, s);
         // The store is changed before the record is appended, in the same order as for a new
         // step.
         s.apply(insertion.reverse.steps);
         j.appendUndo(insertion, s);
         s.apply(removal.reverse.steps);
         j.appendUndo(removal, s);
         s.apply(removal.forward.steps);
         j.appendRedo(removal, s);
     },
     5, 3, 2},
};

class JournalCrashTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(JournalCrashTest, NextLoadReplaysWhatTheKilledProcessAppended)
{
    QTemporaryDir dir;
    const QString dataPath = dir.filePath(QStringLiteral("mizuoidata.txt"));
    const QString journalPath = dir.filePath(QStringLiteral("mizuoidata.journal"));
    {
        TSM earlier = storeOf(6);
        const HistoryStep step = marks(earlier, 0);
        // The mark goes into the data file in every case, but its step is written down only where
        // the case asks for an earlier journal.
        DataFile(dataPath).save(earlier);
        if (GetParam().journalBefore)
            ChangeJournal(journalPath).writeWhole({step}, 1, earlier);
    }
    // What the child's store will be, worked out here.
    TSM expected;
    DataFile(dataPath).load(expected);
    // Records made while working out the expected store go to a journal of their own, so that the
    // one under test holds just what the child wrote.
    ChangeJournal scratch(dir.filePath(QStringLiteral("scratch.journal")));
    GetParam().changes(expected, scratch);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child loads its own store and makes no test assertions, whose failures the parent would
    // not see. SIGKILL cannot be caught and runs no destructors, so the parent finds just what the
    // append calls had already written.
    if (child == 0) {
        TSM store;
        DataFile(dataPath).load(store);
        ChangeJournal j(journalPath);
        GetParam().changes(store, j);
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An exit of another sort would mean the child failed before it had appended everything.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    ChangeJournal j(journalPath);
    EXPECT_TRUE(j.hasAppended());
    TSM store;
    // The child never saved the data file, so this is the store before its changes; the replay has
    // to supply them.
    DataFile(dataPath).load(store);
    JournalRead read = j.read(store);
    ASSERT_EQ(read.warning, QString());
    const ReplayOutcome outcome = replayJournal(read, store);
    EXPECT_EQ(outcome.replayed, GetParam().replayed);
    EXPECT_EQ(outcome.skipped, 0);
    EXPECT_EQ(storeLines(store), storeLines(expected));
    EXPECT_EQ(int(read.history.steps.size()), GetParam().history);
    EXPECT_EQ(read.history.present, GetParam().present);

    // Saved with both files, the next run finds the same history, and its
    // steps take the store back.
    DataFile(dataPath).save(store);
    j.writeWhole(read.history.steps, read.history.present, store);
    TSM again;
    DataFile(dataPath).load(again);
    JournalRead next = ChangeJournal(journalPath).read(again);
    ASSERT_EQ(int(next.history.steps.size()), GetParam().history);
    // Takes back the steps done, the newest first. Steps from present on are already undone, like
    // the insertion in the third case, and must not be reversed again.
    for (int i = next.history.present; i-- > 0;)
        again.apply(next.history.steps[size_t(i)].reverse.steps);
    TSM first = storeOf(6);
    // With no earlier journal the mark on entry 0 was in the data file but in no step, so undoing
    // the whole history leaves it set.
    if (!GetParam().journalBefore)
        marks(first, 0);
    EXPECT_EQ(storeLines(again), storeLines(first));
}

INSTANTIATE_TEST_SUITE_P(Changes, JournalCrashTest, ::testing::ValuesIn(kCrashCases),
                         [](const ::testing::TestParamInfo<CrashCase>& info) {
                             std::string name;
                             // googletest allows only letters, digits and underscores in these
                             // names: "marks, first journal" becomes marks__first_journal. The
                             // cast is needed because isalnum is undefined for negative
                             // characters.
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(uchar(*c)) ? *c : '_';
                             return name;
                         });

TEST(JournalReplayTest, RecordWhoseEntriesAreGoneIsSkippedAndCounted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mizuoidata.journal"));
    TSM store = storeOf(4);
    ChangeJournal j(path);
    j.writeWhole({}, 0, store);
    const EntryId gone = store.idAt(1);
    j.appendStep(applyStep(store, QStringLiteral("削除"), ChangeKind::Deletion, {StoreStep::remove({gone})}), store);
    // A record naming the removed entry, as no store would make it.
    HistoryStep stale;
    // Put together by hand and not applied to the store, so store remains what a replay without
    // this record must give.
    stale.caption = QStringLiteral("古い");
    stale.forward.steps.push_back(StoreStep::setFields({{gone, field::Title, QStringLiteral("x")}}));
    j.appendStep(stale, store);
    // Appended after the stale record to show that the replay goes on past one it has to skip.
    j.appendStep(marks(store, 0), store);

    TSM loaded = storeOf(4);
    JournalRead read = ChangeJournal(path).read(loaded);
    const ReplayOutcome outcome = replayJournal(read, loaded);
    // Of three records the removal and the mark are replayed. The stale one is counted as skipped
    // and does not enter the history, so the mark is the second step there.
    EXPECT_EQ(outcome.replayed, 2);
    EXPECT_EQ(outcome.skipped, 1);
    EXPECT_EQ(storeLines(loaded), storeLines(store));
    ASSERT_EQ(read.history.steps.size(), 2u);
    EXPECT_EQ(read.history.steps[1].caption, QStringLiteral("特別"));
}

}  // namespace
