// Reading the journal for a store: the writing run's ids mapped to the
// store's, and the records appended since the last whole write replayed.
#include "commands/change_journal.h"

#include "platform/app_error.h"
#include "store/file_access.h"
#include "store/tsm.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

using namespace journal;

namespace {

// Maps the ids of a writing run to the store's: an id that stood at
// position p when the layout was taken is the id the store's entry at p
// had at that moment; any other gets a fresh id, the same each time.
class IdMap {
public:
    IdMap(const IdLayout& layout, TSM& store) : store_(store)
    {
        ids_.reserve(size_t(store.entryCount()));
        for (int k = 0; k < store.entryCount(); ++k)
            ids_.push_back(store.idAt(k));
        int position = 0;
        for (const IdRun& run : layout) {
            runs_.push_back({run.first, run.count, position});
            position += int(run.count);
        }
        std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
    }

    EntryId operator()(EntryId old)
    {
        if (old == kNoEntry)
            return old;
        auto run =
            std::upper_bound(runs_.begin(), runs_.end(), old, [](EntryId id, const Run& r) { return id < r.first; });
        if (run != runs_.begin()) {
            --run;
            const EntryId offset = old - run->first;
            if (offset < run->count && size_t(run->position) + offset < ids_.size())
                return ids_[size_t(run->position + qint64(offset))];
        }
        auto fresh = fresh_.find(old);
        if (fresh == fresh_.end())
            fresh = fresh_.insert(old, store_.freshId());
        return *fresh;
    }

    void map(Change& change)
    {
        for (FileOperation& op : change.files)
            op.entry = (*this)(op.entry);
        for (StoreStep& step : change.steps) {
            for (FieldEdit& edit : step.edits)
                edit.id = (*this)(edit.id);
            for (EntryId& id : step.ids)
                id = (*this)(id);
            for (PlacedEntry& placed : step.placed)
                placed.id = (*this)(placed.id);
        }
    }
    void map(HistoryStep& step)
    {
        map(step.forward);
        map(step.reverse);
    }

private:
    struct Run {
        EntryId first;
        quint32 count;
        int position;
    };
    TSM& store_;
    std::vector<EntryId> ids_;
    std::vector<Run> runs_;
    QHash<EntryId, EntryId> fresh_;
};

bool layoutFits(const IdLayout& layout, const TSM& store)
{
    return entriesIn(layout) == store.entryCount();
}

// The store steps applied as one change; false when its entries are gone
// (the store is then as it was).
bool applied(TSM& store, const std::vector<StoreStep>& steps)
{
    try {
        store.apply(steps);
        return true;
    } catch (const AppError&) {
        return false;
    }
}

}  // namespace

JournalRead ChangeJournal::read(TSM& store)
{
    JournalRead out;
    if (!fileIsThere(path_) && !QFileInfo(path_).isSymLink())
        return out;
    QByteArray bytes;
    const platform::WholeFile file = readWholeFile(path_, kMaxFileBytes, bytes);
    std::optional<Parsed> parsed;
    QString why;
    switch (file.kind) {
        case platform::WholeFile::Read:
            parsed = parseJournal(bytes, &why);
            break;
        case platform::WholeFile::Missing:
            return out;
        case platform::WholeFile::TooLarge:
            why = QStringLiteral("%1 バイトは大きすぎます").arg(file.size);
            break;
        case platform::WholeFile::NotRegular:
            why = QStringLiteral("ファイルではありません");
            break;
        case platform::WholeFile::CannotOpen:
        case platform::WholeFile::CannotRead:
            throw AppError(QStringLiteral("変更の履歴ファイル \"%1\" を読めません。%2").arg(path_, file.reason));
    }
    bytes.clear();
    if (!parsed) {
        const QString aside = asideName();
        if (QFile::rename(path_, aside))
            out.warning = QStringLiteral(
                              "変更の履歴ファイルが壊れているので %1 として残し、新しく始めます (%2)。"
                              "これまでの変更は元に戻せません。")
                              .arg(aside, why);
        else
            out.warning =
                QStringLiteral("変更の履歴ファイルが壊れていて、名前を変えられません: %1 (%2)").arg(path_, why);
        return out;
    }
    if (!layoutFits(parsed->snapshot.layout, store) || parsed->snapshot.stamp != storeStamp(store)) {
        out.warning = QStringLiteral(
                          "変更の履歴ファイル %1 はデータファイルの今の版のものではないので使いません。"
                          "これまでの変更は元に戻せません。")
                          .arg(path_);
        return out;
    }
    IdMap map(parsed->snapshot.layout, store);
    for (HistoryStep& step : parsed->steps)
        map.map(step);
    out.history.steps = std::move(parsed->steps);
    out.history.present = int(parsed->snapshot.present);
    for (Record& record : parsed->appended) {
        if (record.kind == Record::Kind::Base)
            break;
        if (record.kind == Record::Kind::Step)
            map.map(record.step);
        ++out.mapped_;
    }
    out.appended = std::move(parsed->appended);
    out.cutShort = parsed->cutShort;
    return out;
}

ReplayOutcome replayJournal(JournalRead& read, TSM& store)
{
    ReplayOutcome outcome;
    // A step whose change could not be made is kept in its place while the
    // records still name it by place, and left out of the history after.
    struct Slot {
        HistoryStep step;
        bool made;
    };
    std::vector<Slot> held;
    for (HistoryStep& step : read.history.steps)
        held.push_back({std::move(step), true});
    size_t present = size_t(std::clamp(read.history.present, 0, int(held.size())));
    std::optional<IdMap> map;
    bool lost = false;  // a base record no longer fits, or an undo failed: nothing after it has ground
    for (size_t i = 0; i < read.appended.size(); ++i) {
        Record& record = read.appended[i];
        if (record.kind == Record::Kind::Base) {
            if (!lost && layoutFits(record.layout, store))
                map.emplace(record.layout, store);
            else
                lost = true;
            continue;
        }
        if (lost) {
            ++outcome.skipped;
            continue;
        }
        if (i >= read.mapped_ && record.kind == Record::Kind::Step)
            map->map(record.step);
        switch (record.kind) {
            case Record::Kind::Step: {
                const bool made = applied(store, record.step.forward.steps);
                made ? ++outcome.replayed : ++outcome.skipped;
                held.resize(present);
                held.push_back({std::move(record.step), made});
                present = held.size();
                break;
            }
            case Record::Kind::Undo:
            case Record::Kind::Redo: {
                const bool undo = record.kind == Record::Kind::Undo;
                // The reader saw to it that there is a step to take.
                Slot& slot = held[undo ? present - 1 : present];
                const auto& steps = undo ? slot.step.reverse.steps : slot.step.forward.steps;
                if (!slot.made)
                    ++outcome.skipped;
                else if (applied(store, steps))
                    ++outcome.replayed;
                else {
                    ++outcome.skipped;
                    lost = true;
                }
                undo ? --present : ++present;
                break;
            }
            case Record::Kind::Snapshot:
            case Record::Kind::Base:
                break;
        }
    }
    if (lost) {
        // What the records after the failure assumed is not what the store
        // holds: no step is safe to take back.
        held.clear();
        present = 0;
    }
    read.history = {};
    for (size_t i = 0; i < held.size(); ++i) {
        if (!held[i].made)
            continue;
        if (i < present)
            ++read.history.present;
        read.history.steps.push_back(std::move(held[i].step));
    }
    read.appended.clear();
    read.mapped_ = 0;
    return outcome;
}
