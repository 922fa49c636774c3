// A save that finds the data file changed by another hand: that version is
// merged with the store's changes since the file was last read or written,
// favorite by favorite (matched by FilePath, letter case aside) and field by
// field, the store's change winning where both changed a field; the merge
// is written whole, the other version kept beside, and the store becomes
// the merge with its own entries keeping their ids.
#include "platform/app_error.h"
#include "store/data_file.h"
#include "store/tsm.h"
#include "support/gtest_qt_print.h"
#include "support/store_view.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <functional>

namespace {

const QDateTime kNow(QDate(2026, 12, 16), QTime(9, 15, 42));

Entry entry(const QString& title, const QString& path, const QString& colour = QStringLiteral("clWindow"))
{
    Entry e = makeEntry(title, path);
    e[field::Color] = colour;
    return e;
}

const Entry kA = entry(QStringLiteral("A"), QStringLiteral("/f/a.url"));
const Entry kB = entry(QStringLiteral("B"), QStringLiteral("/f/b.url"));
const Entry kC = entry(QStringLiteral("C"), QStringLiteral("/f/c.url"));
const QList<Entry> kBase = {kA, kB, kC};

Entry with(Entry e, int f, const QString& text)
{
    e[size_t(f)] = text;
    return e;
}

// The user's steps, as the window's commands hand them to the store.
void setField(TSM& store, int k, int f, const QString& text)
{
    store.apply({StoreStep::setFields({{store.idAt(k), f, text}})});
}
void removeAt(TSM& store, int k)
{
    store.apply({StoreStep::remove({store.idAt(k)})});
}
void append(TSM& store, const Entry& e)
{
    store.apply({StoreStep::insert({{store.entryCount(), kNoEntry, SharedEntry(e)}})});
}

std::vector<Entry> entriesOf(const TSM& store)
{
    std::vector<Entry> all;
    for (int k = 0; k < store.entryCount(); ++k)
        all.push_back(storeEntry(store, k));
    return all;
}

QByteArray bytesOf(const QList<Entry>& entries)
{
    TSM store;
    for (const Entry& e : entries)
        store.appendEntry(e);
    return dataFileBytes(store);
}

const QString kMerged = QStringLiteral(
    "別のパソコンなどでデータファイルが変更されていたので、その変更と合わせて保存しました。"
    "変更されていた内容は %1 に残しました。");
const QString kBothHeading =
    QStringLiteral("\n\n次のお気に入りは両方で同じ項目が変更されていたので、こちらの変更を残しました:");
const QString kKeptHeading =
    QStringLiteral("\n\n次のお気に入りは別の変更で削除されていましたが、こちらで変更していたので残しました:");

QString listed(const QString& heading, const QStringList& names)
{
    if (names.isEmpty())
        return {};
    QString text = heading;
    for (const QString& name : names)
        text += QStringLiteral("\n　") + name;
    return text;
}

struct MergeCase {
    const char* name;
    std::function<void(TSM&)> ours;
    QList<Entry> theirs;
    std::vector<Entry> expected;
    QStringList bothChanged;
    QStringList keptChanged;
};

void PrintTo(const MergeCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString kRed = QStringLiteral("clRed");
const QString kBlue = QStringLiteral("clBlue");

const std::vector<MergeCase>& mergeCases()
{
    const Entry kD = entry(QStringLiteral("D"), QStringLiteral("/f/d.url"));
    const Entry kE = entry(QStringLiteral("E"), QStringLiteral("/f/e.url"));
    static const std::vector<MergeCase> cases = {
        {"other favorites changed there",
         [](TSM& s) { setField(s, 0, field::Color, kRed); },
         {kA, with(kB, field::Title, "B2"), kC},
         {with(kA, field::Color, kRed), with(kB, field::Title, "B2"), kC}},
        {"the same favorite, another field",
         [](TSM& s) { setField(s, 0, field::Color, kRed); },
         {with(kA, field::Title, "A2"), kB, kC},
         {with(with(kA, field::Title, "A2"), field::Color, kRed), kB, kC}},
        {"the same field: ours wins and is listed",
         [](TSM& s) { setField(s, 0, field::Title, "ours"); },
         {with(kA, field::Title, "theirs"), with(kB, field::Title, "B2"), kC},
         {with(kA, field::Title, "ours"), with(kB, field::Title, "B2"), kC},
         {"ours"}},
        {"the same field to the same text",
         [](TSM& s) {
             setField(s, 0, field::Title, "A2");
             setField(s, 1, field::Color, kRed);
         },
         {kA, with(kB, field::Color, kRed), with(kC, field::Color, kBlue)},
         {with(kA, field::Title, "A2"), with(kB, field::Color, kRed), with(kC, field::Color, kBlue)}},
        {"added there, in their place",
         [](TSM& s) { setField(s, 0, field::Color, kRed); },
         {kA, kD, kB, kC},
         {with(kA, field::Color, kRed), kD, kB, kC}},
        {"added here, after theirs",
         [kE](TSM& s) { append(s, kE); },
         {kA, with(kB, field::Title, "B2"), kC},
         {kA, with(kB, field::Title, "B2"), kC, kE}},
        {"removed there, untouched here",
         [](TSM& s) { setField(s, 0, field::Color, kRed); },
         {kA, kB},
         {with(kA, field::Color, kRed), kB}},
        {"removed there, changed here: kept and listed",
         [](TSM& s) { setField(s, 2, field::Color, kRed); },
         {kA, kB},
         {kA, kB, with(kC, field::Color, kRed)},
         {},
         {"C"}},
        {"removed here, changed there",
         [](TSM& s) { removeAt(s, 1); },
         {kA, with(kB, field::Title, "B2"), kC},
         {kA, kC}},
        // A title change renames the shortcut: the entry is still the one
        // the other version changed.
        {"renamed here, changed there",
         [](TSM& s) {
             setField(s, 0, field::Title, "A2");
             setField(s, 0, field::FilePath, "/f/a2.url");
         },
         {with(kA, field::Color, kRed), kB, kC},
         {with(with(with(kA, field::Title, "A2"), field::FilePath, "/f/a2.url"), field::Color, kRed), kB, kC}},
        {"FilePath in other letter case there",
         [](TSM& s) { setField(s, 1, field::Color, kRed); },
         {kA, with(with(kB, field::FilePath, "/F/B.URL"), field::Title, "B2"), kC},
         {kA, with(with(with(kB, field::FilePath, "/F/B.URL"), field::Title, "B2"), field::Color, kRed), kC}},
        {"added on both sides under one FilePath",
         [kE](TSM& s) { append(s, with(kE, field::Title, "E here")); },
         {kA, kB, kC, with(with(kE, field::Title, "E there"), field::Weekday, "月")},
         {kA, kB, kC, with(with(kE, field::Title, "E here"), field::Weekday, "月")},
         {"E here"}},
    };
    return cases;
}

class DataFileMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeStore(dir.path(), kBase);
        dataFile.setNotice([this](const QString& text) { notices << text; });
        dataFile.load(store);
    }
    QString kept() const { return path + QStringLiteral(".outside-20261216-0915"); }
    std::vector<Entry> fileEntries() const
    {
        TSM saved;
        DataFile(path).load(saved);
        return entriesOf(saved);
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("mizuoidata.txt"));
    DataFile dataFile{path, [] { return kNow; }};
    TSM store;
    QStringList notices;
};

class MergeTable : public DataFileMerge, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeTable, FileAndStoreHoldTheMergeAndTheOtherVersionIsKept)
{
    const MergeCase& c = GetParam();
    dataFile.setOnMerged([this](const OutsideMerge& merge) { adoptMerge(store, merge); });
    c.ours(store);
    QHash<QString, EntryId> idOfOurs;
    for (int k = 0; k < store.entryCount(); ++k)
        idOfOurs.insert(store.field(k, field::FilePath).toLower(), store.idAt(k));
    const QByteArray theirs = bytesOf(c.theirs);
    writeBytes(path, theirs);

    dataFile.save(store);

    EXPECT_EQ(fileEntries(), c.expected);
    EXPECT_EQ(entriesOf(store), c.expected);
    EXPECT_EQ(readBytes(kept()), theirs);
    EXPECT_EQ(notices, QStringList{kMerged.arg(kept()) + listed(kBothHeading, c.bothChanged) +
                                   listed(kKeptHeading, c.keptChanged)});
    // The store's own entries keep their ids; those from the other version
    // get ids no entry held.
    for (int k = 0; k < store.entryCount(); ++k) {
        const auto ours = idOfOurs.constFind(store.field(k, field::FilePath).toLower());
        if (ours != idOfOurs.constEnd())
            EXPECT_EQ(store.idAt(k), *ours) << k;
        else
            EXPECT_FALSE(std::find(idOfOurs.begin(), idOfOurs.end(), store.idAt(k)) != idOfOurs.end()) << k;
    }
    // Merged once: the next save finds nothing to write.
    const QByteArray merged = readBytes(path);
    notices.clear();
    dataFile.save(store);
    EXPECT_EQ(readBytes(path), merged);
    EXPECT_TRUE(notices.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfChange, MergeTable, ::testing::ValuesIn(mergeCases()), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

// Nothing of the store's own since the last read: the other version is
// taken as it is, and the file is not written (no copy beside, no backup).
TEST_F(DataFileMerge, WithNothingOfOursTheOtherVersionIsTakenUnwritten)
{
    dataFile.setOnMerged([this](const OutsideMerge& merge) { adoptMerge(store, merge); });
    const QList<Entry> theirs = {kA, with(kB, field::Title, "B2")};
    writeBytes(path, bytesOf(theirs));
    const QDateTime written = QFileInfo(path).lastModified();

    dataFile.save(store);

    EXPECT_EQ(entriesOf(store), std::vector<Entry>(theirs.begin(), theirs.end()));
    EXPECT_EQ(readBytes(path), bytesOf(theirs));
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    EXPECT_FALSE(QFileInfo::exists(kept()));
    EXPECT_TRUE(listBackups(path).empty());
    EXPECT_EQ(notices, QStringList{QStringLiteral(
                           "別のパソコンなどでデータファイルが変更されていたので、その変更を読み込みました。")});
}

// A job holds no window to take the merge: its store stays as it was, and
// a later save of it merges with the file again, losing neither side.
TEST_F(DataFileMerge, WithoutATakerTheStoreStaysAndTheNextSaveMergesAgain)
{
    setField(store, 0, field::Color, kRed);
    const QByteArray theirs = bytesOf({kA, with(kB, field::Title, "B2"), kC});
    writeBytes(path, theirs);

    dataFile.save(store);
    EXPECT_EQ(entriesOf(store), (std::vector<Entry>{with(kA, field::Color, kRed), kB, kC}));
    EXPECT_EQ(fileEntries(), (std::vector<Entry>{with(kA, field::Color, kRed), with(kB, field::Title, "B2"), kC}));
    EXPECT_EQ(notices, QStringList{kMerged.arg(kept())});

    setField(store, 2, field::Color, kBlue);
    dataFile.save(store);
    EXPECT_EQ(fileEntries(), (std::vector<Entry>{with(kA, field::Color, kRed), with(kB, field::Title, "B2"),
                                                 with(kC, field::Color, kBlue)}));
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(readBytes(kept()), theirs);
}

// The version in use before the merged save is the newest backup, as for
// any save; a second outside change is kept beside under its own name.
TEST_F(DataFileMerge, TheReplacedVersionIsBackedUpAndEachOtherVersionKept)
{
    dataFile.setOnMerged([this](const OutsideMerge& merge) { adoptMerge(store, merge); });
    setField(store, 0, field::Color, kRed);
    const QByteArray first = bytesOf({kA, with(kB, field::Title, "B2"), kC});
    writeBytes(path, first);
    dataFile.save(store);
    const std::vector<Backup> backups = listBackups(path);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(readBytes(backups.front().path), first);

    // The other computer's next version, made from the merged one.
    setField(store, 1, field::Color, kBlue);
    const QByteArray second = bytesOf({with(kA, field::Color, kRed), with(kB, field::Title, "B3"), kC});
    writeBytes(path, second);
    dataFile.save(store);
    EXPECT_EQ(fileEntries(), (std::vector<Entry>{with(kA, field::Color, kRed),
                                                 with(with(kB, field::Title, "B3"), field::Color, kBlue), kC}));
    EXPECT_EQ(readBytes(kept()), first);
    EXPECT_EQ(readBytes(kept() + QStringLiteral("-2")), second);
}

}  // namespace
