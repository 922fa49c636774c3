// Each fuzz target reads and writes its input in memory when fuzzing; on
// every seed that path must give what the path through real files gives,
// or the fuzzers would test something other than the program.
#include "fuzz_targets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FuzzPathsTest : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzPathsTest, MemoryGivesWhatFilesGiveOnEverySeed)
{
    const FuzzTarget& target = GetParam();
    const QString seeds = QStringLiteral(VUVURE_FUZZ_SEEDS "/%1_seeds").arg(QLatin1String(target.name));
    QDirIterator it(seeds, QDir::Files);
    int seen = 0;
    while (it.hasNext()) {
        const QString seed = it.next();
        const QByteArray input = bytesOf(seed);
        QTemporaryDir disk;
        ASSERT_TRUE(disk.isValid());
        const QByteArray throughFiles = target.run(input, disk.path());
        QByteArray throughMemory;
        {
            MemoryFiles memory;
            throughMemory = target.run(input, QStringLiteral("/fuzz"));
            // Nothing of the memory path reached the disk.
            EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/fuzz")));
        }
        EXPECT_EQ(throughMemory, throughFiles) << seed.toStdString();
        ++seen;
    }
    EXPECT_GT(seen, 0) << "no seeds in " << seeds.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, FuzzPathsTest, ::testing::ValuesIn(fuzzTargets()),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
