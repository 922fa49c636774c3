// The save that finds the data file changed by another computer, at the
// size a long-time user reaches: reading that version, merging it with the
// store's changes, writing the merge whole and making it the store.
#include "bench_data.h"

#include "store/data_file.h"
#include "store/outside_merge.h"
#include "store/text_file.h"
#include "store/tsm.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Both sides changed 1% of the favorites: here colours, there titles, of
// which a tenth are the same favorites' titles here too; there also 100
// removed and 100 added.
struct Sides {
    explicit Sides(int entries)
    {
        path = dir.filePath(QStringLiteral("mizuoidata.txt"));
        writeDataFile(entries, path);
        baseBytes = readFileBytes(path);
        TSM theirs;
        DataFile(path).load(theirs);
        for (int k = 0; k < entries; k += 100)
            theirs.setField(k, field::Title, theirs.field(k, field::Title) + QStringLiteral(" (別)"));
        std::vector<int> gone;
        for (int k = 50; k < entries; k += entries / 100)
            gone.push_back(k);
        theirs.removeEntries(gone);
        for (int n = 0; n < 100; ++n)
            theirs.appendEntry({QStringLiteral("追加 %1").arg(n), QStringLiteral("/fav/追加/%1.url").arg(n),
                                QStringLiteral("https://example.jp/%1").arg(n), QStringLiteral("clWindow")});
        theirBytes = dataFileBytes(theirs);
    }
    // A store as read from the file, with its own changes, and the other
    // version in the file's place.
    void prepare(DataFile& dataFile, TSM& store) const
    {
        writeFileBytes(path, baseBytes);
        dataFile.load(store);
        std::vector<FieldEdit> edits;
        for (int k = 0; k < store.entryCount(); k += 100) {
            edits.push_back({store.idAt(k), field::Color, QStringLiteral("clRed")});
            if (k % 1000 == 0)
                edits.push_back({store.idAt(k), field::Title, QStringLiteral("こちらの題名")});
        }
        store.apply({StoreStep::setFields(std::move(edits))});
        writeFileBytes(path, theirBytes);
    }

    QTemporaryDir dir;
    QString path;
    QByteArray baseBytes;
    QByteArray theirBytes;
};

void BM_SaveMergedWithOutsideVersion(benchmark::State& state)
{
    const Sides sides(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto dataFile = std::make_unique<DataFile>(sides.path);
        auto store = std::make_unique<TSM>();
        dataFile->setOnMerged([&store](const OutsideMerge& merge) { adoptMerge(*store, merge); });
        sides.prepare(*dataFile, *store);
        state.ResumeTiming();
        dataFile->save(*store);
        state.PauseTiming();
        // What a merge gives: titles changed there with colours changed here.
        int both = 0;
        for (int k = 0; k < store->entryCount(); ++k)
            both += store->field(k, field::Title).endsWith(QStringLiteral(" (別)")) &&
                    store->field(k, field::Color) == QLatin1String("clRed");
        state.counters["merged"] = both;
        store.reset();
        dataFile.reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_SaveMergedWithOutsideVersion)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
