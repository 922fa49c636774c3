// Undo and redo of a deletion of 10,000 favorites with their shortcut files
// at 100,000 entries: the checks of every file, the files written back or
// deleted again, the entries put back, the saved data file.
#include "bench_data.h"

#include "commands/change_applier.h"
#include "commands/change_history.h"
#include "list/list_model.h"
#include "list/list_rows.h"
#include "store/data_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Builds the state both benchmarks start from: a saved store, a list that follows it, and one
// deletion already applied through the change applier, so that undo has something to take back.
// The store is declared before the members that refer to it and so outlives them.
struct DeletedWithFiles {
    QTemporaryDir dir;
    QString favorites;
    TSM store;
    std::unique_ptr<DataFile> dataFile;
    std::unique_ptr<ListModel> rows;
    std::unique_ptr<ChangeApplier> changes;

    // entries entries, all listed; deleted of them, spread evenly, removed
    // with a shortcut file each.
    DeletedWithFiles(int entries, int deleted) : store(makeStore(entries))
    {
        favorites = dir.filePath(QStringLiteral("Favorites"));
        QDir().mkpath(favorites);
        dataFile = std::make_unique<DataFile>(dir.filePath(QStringLiteral("mizuoidata.txt")));
        dataFile->save(store);
        rows = std::make_unique<ListModel>();
        rows->setRows(rowsOf(store, keptEntries(store, kTabAll, QString())));
        rows->follow(&store);
        changes = std::make_unique<ChangeApplier>(store, *dataFile, [this] { return favorites; });

        Change change;
        change.kind = ChangeKind::Deletion;
        std::vector<EntryId> ids;
        // Needs 0 < deleted <= entries. With 100,000 and 10,000 the step is 10, and the positions
        // taken below are 5, 15, up to 99,995.
        const int step = entries / deleted;
        for (int i = 0; i < deleted; ++i) {
            const QString path = favorites + QStringLiteral("/site %1.url").arg(i);
            // Closed at the end of each pass, so every shortcut is fully written before the
            // deletion is applied.
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("[InternetShortcut]\r\nURL=https://example.com/" + QByteArray::number(i) + "\r\n");
            change.files.push_back(FileOperation::remove(path));
            // Ids are collected while the store is still whole; removing entries along the way
            // would shift the later positions.
            ids.push_back(store.idAt(i * step + step / 2));
        }
        change.steps.push_back(StoreStep::remove(std::move(ids)));
        changes->apply(std::move(change));
    }
    ~DeletedWithFiles() { rows->follow(nullptr); }
};

// Each pass begins with the entries deleted; the untimed redo deletes them again for the next
// undo.
void BM_UndoDeletionWithFiles(benchmark::State& state)
{
    DeletedWithFiles fixture(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        fixture.changes->undo();
        state.PauseTiming();
        fixture.changes->redo();
        state.ResumeTiming();
    }
}

void BM_RedoDeletionWithFiles(benchmark::State& state)
{
    DeletedWithFiles fixture(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        // The fixture starts out deleted, so an untimed undo has to come first to give redo its
        // work.
        state.PauseTiming();
        fixture.changes->undo();
        state.ResumeTiming();
        fixture.changes->redo();
    }
}

}  // namespace

// Each repetition calls the function anew and builds its own fixture outside the timed loop; only
// the aggregates of the three are reported.
BENCHMARK(BM_UndoDeletionWithFiles)
    ->Args({100'000, 10'000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RedoDeletionWithFiles)
    ->Args({100'000, 10'000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
