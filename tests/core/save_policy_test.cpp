// Which changes reach the data file at once and which wait for the save at
// closing: each kind changes a stored entry, asks the policy to save, and
// the file then holds the changed store or still its old bytes.
#include "store/data_file.h"
#include "store/save_policy.h"
#include "store/tsm.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

struct PolicyCase {
    const char* name;
    ChangeKind kind;
    bool atOnce;
};

// The changes whose disk side cannot be had back from memory alone save at
// once; the rest wait.
const PolicyCase kCases[] = {
    {"Deletion", ChangeKind::Deletion, true},
    {"TitleChange", ChangeKind::TitleChange, true},
    {"FolderMove", ChangeKind::FolderMove, true},
    {"AddressChange", ChangeKind::AddressChange, true},
    {"ArchiveCopy", ChangeKind::ArchiveCopy, true},
    {"Restore", ChangeKind::Restore, true},
    {"Marks", ChangeKind::Marks, false},
    {"Colours", ChangeKind::Colours, false},
    {"Weekdays", ChangeKind::Weekdays, false},
    {"FetchResults", ChangeKind::FetchResults, false},
    {"Import", ChangeKind::Import, false},
    {"FolderDeletion", ChangeKind::FolderDeletion, false},
};

class SavePolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(SavePolicyTest, FileHoldsTheChangeOnlyWhenTheKindSavesAtOnce)
{
    const PolicyCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeStore(dir.path(), {makeEntry(QStringLiteral("一"), QStringLiteral("/f/1.url"))});
    const QString path = dir.filePath(QStringLiteral("mizuoidata.txt"));
    const QByteArray before = readBytes(path);
    DataFile file(path);
    TSM store;
    file.load(store);

    store.setField(0, field::Title, QStringLiteral("壱"));
    saveAfterChange(c.kind, file, store);

    EXPECT_EQ(savesAtOnce(c.kind), c.atOnce);
    EXPECT_EQ(readBytes(path), c.atOnce ? dataFileBytes(store) : before);
    EXPECT_NE(dataFileBytes(store), before);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SavePolicyTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PolicyCase>& info) { return info.param.name; });

}  // namespace
