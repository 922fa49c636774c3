#include "list/search.h"

#include "platform/both_halves.h"
#include "platform/platform.h"
#include "platform/search_fold.h"
#include "store/ini_file.h"

namespace {

const QString kOptions = QStringLiteral("OPT");
const QString kFold = QStringLiteral("SEARCH_FOLD");
const QString kUrls = QStringLiteral("SEARCH_URL");

// The search text in both forms, and which columns are searched.
struct Needle {
    QString upper;
    QString folded;
    bool fold;
    int columns;  // 1: the title; 2: the address too

    Needle(const QString& text, SearchOptions options)
        : upper(platform::upperText(text)),
          folded(options.fold ? platform::searchFolded(text) : QString()),
          // A text that folds to nothing (a soft hyphen) would be in every title.
          fold(options.fold && !folded.isEmpty()),
          columns(options.urls ? 2 : 1)
    {
    }
    bool foundIn(QStringView upperText, QStringView foldedText) const
    {
        return upperText.contains(upper) || (fold && foldedText.contains(folded));
    }
    bool foundIn(const QString& text) const
    {
        return foundIn(platform::upperText(text), fold ? platform::searchFolded(text) : QString());
    }
};

constexpr int kColumnFields[2] = {field::Title, field::Url};

}  // namespace

void rememberSearch(QStringList& history, const QString& text)
{
    const QString folded = platform::foldCase(text);
    for (const QString& item : history)
        if (platform::foldCase(item) == folded)
            return;
    history.prepend(text);
    if (history.size() == kHistoryLimit + 1)
        history.removeLast();
}

SearchOptions SearchOptions::load(const IniFile& ini)
{
    SearchOptions options;
    options.fold = ini.readBool(kOptions, kFold, true);
    options.urls = ini.readBool(kOptions, kUrls, false);
    return options;
}

void SearchOptions::save(IniFile& ini) const
{
    ini.writeBool(kOptions, kFold, fold);
    ini.writeBool(kOptions, kUrls, urls);
}

std::vector<bool> rowsContaining(const std::vector<ListRow>& rows, const QString& text, SearchOptions options)
{
    const Needle needle(text, options);
    std::vector<bool> found(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < needle.columns && !found[i]; ++c)
            found[i] = needle.foundIn(rows[i].fields[kColumnFields[c]]);
    return found;
}

namespace {

// The text entry k's forms were made from.
template <typename Column>
const QString& source(const Column& col, int k)
{
    const int r = col.upper.runOf(k);
    return col.sources[size_t(r)][size_t(k - col.upper.starts[size_t(r)])];
}

}  // namespace

const SearchTexts::Column& SearchTexts::column(const TSM& store, int c, bool fold)
{
    Column& col = columns_[size_t(c)];
    const int f = kColumnFields[c];
    const int count = store.entryCount();
    const bool current = col.version == store.version(f) && col.count == count;
    if (current && (col.hasFolded || !fold))
        return col;
    // An entry whose text is the one its forms were made from keeps them.
    const bool withFolded = fold || (current && col.hasFolded);
    const int oldCount = std::max(col.count, 0);
    col.count = -1;  // kept by none if the making fails
    std::array<std::vector<QString>, kRuns> sources;
    Forms upper, folded;
    const auto makeRange = [&](int from, int to, int run) {
        std::vector<QString>& src = sources[size_t(run)];
        Packed& up = upper.runs[size_t(run)];
        Packed& fo = folded.runs[size_t(run)];
        // Room for the texts as they are, which most forms keep the length of.
        size_t units = 0;
        for (int k = from; k < to; ++k)
            units += size_t(store.field(k, f).size());
        src.reserve(size_t(to - from));
        up.units.reserve(units);
        up.ends.reserve(size_t(to - from));
        if (withFolded) {
            fo.units.reserve(units);
            fo.ends.reserve(size_t(to - from));
        }
        for (int k = from; k < to; ++k) {
            const QString& text = store.field(k, f);
            const bool kept = k < oldCount && source(col, k) == text;
            src.push_back(text);
            if (kept) {
                up.append(col.upper.text(k));
            } else {
                platform::appendSearchUpper(text, up.units);
                up.endText();
            }
            if (withFolded) {
                if (kept && col.hasFolded) {
                    fo.append(col.folded.text(k));
                } else {
                    platform::appendSearchFolded(text, fo.units);
                    fo.endText();
                }
            }
        }
    };
    // Four threads from the size at which two pay: the time goes mostly to
    // first touching the memory the forms are written to, which the threads
    // share out.
    const bool threads = size_t(count) >= platform::kTwoThreadsFrom;
    for (int r = 0; r < kRuns; ++r)
        upper.starts[size_t(r)] = threads ? int(qint64(count) * r / kRuns) : (r == 0 ? 0 : count);
    folded.starts = upper.starts;
    const auto makeRun = [&](int r) {
        makeRange(upper.starts[size_t(r)], r + 1 < kRuns ? upper.starts[size_t(r) + 1] : count, r);
    };
    static_assert(kRuns == 4);
    if (!threads)
        makeRun(0);
    else
        platform::runBothHalves([&] { platform::runBothHalves([&] { makeRun(0); }, [&] { makeRun(1); }); },
                                [&] { platform::runBothHalves([&] { makeRun(2); }, [&] { makeRun(3); }); });
    col.sources = std::move(sources);
    col.upper = std::move(upper);
    col.folded = std::move(folded);
    col.hasFolded = withFolded;
    col.version = store.version(f);
    col.count = count;
    return col;
}

int SearchTexts::entryOfRow(const TSM& store, const ListRow& row, int f) const
{
    // Most rows still hold their entry's very fields: known without reading
    // a text. Otherwise the entry will do while it has the same text: the
    // texts made from it are the row's too.
    const int k = store.positionOf(row.entryId);
    if (k < 0)
        return -1;
    if (row.fields.isSharedWith(store.shared(k)) || store.field(k, f) == row.fields[f])
        return k;
    return -1;
}

std::vector<bool> SearchTexts::rowsContaining(const TSM& store, const std::vector<ListRow>& rows, const QString& text,
                                              SearchOptions options)
{
    const Needle needle(text, options);
    std::vector<bool> found(rows.size());
    for (int c = 0; c < needle.columns; ++c) {
        const int f = kColumnFields[c];
        const Column& col = column(store, c, options.fold);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (found[i])
                continue;
            const int k = entryOfRow(store, rows[i], f);
            if (k >= 0) {
                found[i] = needle.foundIn(col.upper.text(k), col.hasFolded ? col.folded.text(k) : QStringView());
            } else {
                found[i] = needle.foundIn(rows[i].fields[f]);
            }
        }
    }
    return found;
}
