/*
 * Merges three versions of an entry list: the base both sides started from, ours from the store,
 * and theirs from the data file. mergeOutside pairs ours with base, then theirs with base, then
 * theirs' additions with what ours has left, and builds the result from these index tables, where
 * -1 means no partner. adoptMerge puts the result into the store, giving ids to entries that came
 * without one, and outsideMergeText words it for the user.
 */
#include "store/outside_merge.h"

#include "platform/platform.h"
#include "store/tsm.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {

// Entries grouped by the folded hash of their FilePath; take() hands out
// the first not yet taken whose FilePath equals, so that the n-th of equal
// FilePaths meets the n-th. A group starts at its first entry not taken,
// so that many entries under one FilePath (or none) cost one step each.
class PathBuckets {
public:
    // Only a reference to entries is kept, so they must outlive the object. The order of
    // candidates decides which of several equal FilePaths is taken first.
    PathBuckets(const std::vector<SharedEntry>& entries, const std::vector<int>& candidates) : entries_(entries)
    {
        buckets_.reserve(qsizetype(candidates.size()));
        for (const int k : candidates)
            buckets_[platform::foldedHash(entries[size_t(k)][field::FilePath])].entries.push_back(k);
    }
    int take(QStringView filePath)
    {
        const auto found = buckets_.find(platform::foldedHash(filePath));
        if (found == buckets_.end())
            return -1;
        Bucket& bucket = found.value();
        while (bucket.start < bucket.entries.size() && bucket.entries[bucket.start] < 0)
            ++bucket.start;
        for (size_t i = bucket.start; i < bucket.entries.size(); ++i) {
            int& k = bucket.entries[i];
            // Different FilePaths can share a folded hash, so the texts are compared too. A taken
            // slot becomes -1 and the rest keep their order: with 3, 7 and 9 under one FilePath,
            // the calls return 3, 7, 9 and then -1.
            if (k >= 0 && platform::filePathEquals(filePath, entries_[size_t(k)][field::FilePath]))
                return std::exchange(k, -1);
        }
        return -1;
    }

private:
    struct Bucket {
        std::vector<int> entries;
        size_t start = 0;
    };
    const std::vector<SharedEntry>& entries_;
    QHash<quint64, Bucket> buckets_;
};

std::vector<int> allOf(size_t count)
{
    std::vector<int> all(count);
    for (size_t k = 0; k < count; ++k)
        all[k] = int(k);
    return all;
}

bool sameFields(const SharedEntry& a, const SharedEntry& b)
{
    if (a.isSharedWith(b))
        return true;
    for (int f = 0; f < field::Count; ++f)
        if (a[f] != b[f])
            return false;
    return true;
}

QString nameOf(const SharedEntry& entry)
{
    return entry[field::Title].isEmpty() ? entry[field::FilePath] : entry[field::Title];
}

const SharedEntry kNothing;

// One entry: ours' fields where ours changed them from base, theirs'
// elsewhere; conflict when theirs changed one of those to another text.
SharedEntry mergeEntry(const SharedEntry& base, const SharedEntry& ours, const SharedEntry& theirs, bool& conflict)
{
    // The early returns hand back an existing entry and leave conflict unset: ours unchanged gives
    // theirs whole; theirs unchanged, or the same change on both sides, gives ours.
    if (sameFields(ours, base))
        return theirs;
    if (sameFields(theirs, base) || sameFields(theirs, ours))
        return ours;
    Entry merged = theirs.fields();
    bool allOurs = true;
    for (int f = 0; f < field::Count; ++f) {
        if (ours[f] != base[f]) {
            // With base A, ours B and theirs C, B stays and conflict is set; with theirs A or B, B
            // stays without a conflict.
            if (theirs[f] != base[f] && theirs[f] != ours[f])
                conflict = true;
            merged[size_t(f)] = ours[f];
        } else if (theirs[f] != ours[f]) {
            allOurs = false;
        }
    }
    // When no field had to come from theirs, ours itself is returned instead of an equal copy, so
    // isSharedWith still recognises it in adoptMerge.
    return allOurs ? ours : SharedEntry(merged);
}

}  // namespace

OutsideMerge mergeOutside(const StoreVersion& base, const StoreVersion& ours, const std::vector<SharedEntry>& theirs,
                          bool sameIds)
{
    const size_t nb = base.entries.size();
    const size_t no = ours.entries.size();
    const size_t nt = theirs.size();
    std::vector<int> oursOfBase(nb, -1), baseOfOurs(no, -1), theirsOfBase(nb, -1), baseOfTheirs(nt, -1);

    // Ours with base: by id, then the rest by FilePath.
    if (sameIds && base.ids.size() == nb && ours.ids.size() == no) {
        // Ids name the same entries only within one store, hence sameIds. Pairing by id first lets
        // an entry whose FilePath ours changed still find its base.
        QHash<EntryId, int> baseOfId;
        baseOfId.reserve(qsizetype(nb));
        for (size_t j = 0; j < nb; ++j)
            baseOfId.insert(base.ids[j], int(j));
        for (size_t k = 0; k < no; ++k) {
            const auto found = baseOfId.constFind(ours.ids[k]);
            if (found != baseOfId.constEnd() && oursOfBase[size_t(*found)] < 0) {
                oursOfBase[size_t(*found)] = int(k);
                baseOfOurs[k] = *found;
            }
        }
    }
    std::vector<int> baseLeft;
    for (size_t j = 0; j < nb; ++j)
        if (oursOfBase[j] < 0)
            baseLeft.push_back(int(j));
    // Catches an entry that ours holds under another id but the same FilePath, so that it is
    // compared with its base and not taken as removed and added.
    if (!baseLeft.empty()) {
        PathBuckets left(base.entries, baseLeft);
        for (size_t k = 0; k < no; ++k)
            if (baseOfOurs[k] < 0)
                if (const int j = left.take(ours.entries[k][field::FilePath]); j >= 0) {
                    oursOfBase[size_t(j)] = int(k);
                    baseOfOurs[k] = j;
                }
    }

    // Theirs with base by FilePath.
    {
        // Theirs carries no ids, so a FilePath changed there to a new one finds no partner: the
        // entry counts as removed under the old path and added under the new one.
        PathBuckets inBase(base.entries, allOf(nb));
        for (size_t t = 0; t < nt; ++t)
            if (const int j = inBase.take(theirs[t][field::FilePath]); j >= 0) {
                theirsOfBase[size_t(j)] = int(t);
                baseOfTheirs[t] = j;
            }
    }

    // An entry added on both sides under one FilePath is one entry.
    std::vector<int> oursOfTheirs(nt, -1);
    std::vector<bool> oursMet(no, false);
    for (size_t k = 0; k < no; ++k)
        oursMet[k] = baseOfOurs[k] >= 0 && theirsOfBase[size_t(baseOfOurs[k])] >= 0;
    std::vector<int> theirsAdded;
    for (size_t t = 0; t < nt; ++t)
        if (baseOfTheirs[t] < 0)
            theirsAdded.push_back(int(t));
    if (!theirsAdded.empty()) {
        // Besides ours' additions this takes in entries whose base theirs no longer has, so a
        // FilePath changed to the same text on both sides still gives one entry.
        std::vector<int> oursAlone;
        for (size_t k = 0; k < no; ++k)
            if (!oursMet[k])
                oursAlone.push_back(int(k));
        PathBuckets alone(ours.entries, oursAlone);
        for (const int t : theirsAdded)
            if (const int k = alone.take(theirs[size_t(t)][field::FilePath]); k >= 0) {
                oursOfTheirs[size_t(t)] = k;
                oursMet[size_t(k)] = true;
            }
    }

    OutsideMerge merge;
    merge.entries.reserve(std::max(no, nt));
    merge.ids.reserve(std::max(no, nt));
    const auto idOf = [&](int k) { return ours.ids.size() == no ? ours.ids[size_t(k)] : kNoEntry; };
    // The result follows theirs' order. Base P, Q with ours P, Q, R and theirs S, P gives S, P, R:
    // S is new from theirs, P is merged, Q goes because ours left it unchanged, and R is appended
    // by the second loop.
    for (size_t t = 0; t < nt; ++t) {
        const int j = baseOfTheirs[t];
        const int k = j >= 0 ? oursOfBase[size_t(j)] : oursOfTheirs[t];
        if (k < 0) {
            // Removed by ours, or added by theirs.
            if (j < 0) {
                merge.entries.push_back(theirs[t]);
                merge.ids.push_back(kNoEntry);
            }
            continue;
        }
        bool conflict = false;
        merge.entries.push_back(
            mergeEntry(j >= 0 ? base.entries[size_t(j)] : kNothing, ours.entries[size_t(k)], theirs[t], conflict));
        merge.ids.push_back(idOf(k));
        if (conflict)
            merge.bothChanged << nameOf(merge.entries.back());
    }
    for (size_t k = 0; k < no; ++k) {
        if (oursMet[k])
            continue;
        const int j = baseOfOurs[k];
        // Removed by theirs: kept only when ours changed it since.
        if (j >= 0) {
            if (sameFields(ours.entries[k], base.entries[size_t(j)]))
                continue;
            merge.keptChanged << nameOf(ours.entries[k]);
        }
        merge.entries.push_back(ours.entries[k]);
        merge.ids.push_back(idOf(int(k)));
    }
    return merge;
}

void adoptMerge(TSM& store, const OutsideMerge& merge)
{
    bool same = int(merge.entries.size()) == store.entryCount();
    for (int k = 0; same && k < store.entryCount(); ++k)
        same = merge.ids[size_t(k)] == store.idAt(k) && merge.entries[size_t(k)].isSharedWith(store.shared(k));
    if (same)
        return;
    // Entries matched with ours keep their ids through the replacement; only those marked
    // kNoEntry, such as additions from theirs, get a fresh one.
    std::vector<EntryId> ids = merge.ids;
    for (EntryId& id : ids)
        if (id == kNoEntry)
            id = store.freshId();
    store.apply({StoreStep::replace(merge.entries, std::move(ids))});
}

namespace {

constexpr int kNamesShown = 20;

// For 25 names this gives 20 lines and a last one counting the other 5; an empty list gives an
// empty text.
QString namesList(const QStringList& names)
{
    QString text;
    for (qsizetype i = 0; i < names.size() && i < kNamesShown; ++i)
        text += QStringLiteral("\n　") + names[i];
    if (names.size() > kNamesShown)
        text += QStringLiteral("\n　ほか %1 件").arg(names.size() - kNamesShown);
    return text;
}

}  // namespace

QString outsideMergeText(const OutsideMerge& merge, const QString& kept)
{
    // The path is filled in before any names are appended, so a %1 inside a title stays as it is.
    // An empty kept selects the wording that mentions no version left beside.
    QString text =
        kept.isEmpty()
            ? QStringLiteral("別のパソコンなどでデータファイルが変更されていたので、その変更を読み込みました。")
            : QStringLiteral(
                  "別のパソコンなどでデータファイルが変更されていたので、その変更と合わせて保存しました。"
                  "変更されていた内容は %1 に残しました。")
                  .arg(kept);
    if (!merge.bothChanged.isEmpty())
        text += QStringLiteral("\n\n次のお気に入りは両方で同じ項目が変更されていたので、こちらの変更を残しました:") +
                namesList(merge.bothChanged);
    if (!merge.keptChanged.isEmpty())
        text +=
            QStringLiteral("\n\n次のお気に入りは別の変更で削除されていましたが、こちらで変更していたので残しました:") +
            namesList(merge.keptChanged);
    return text;
}
