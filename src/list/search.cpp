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

void SearchTexts::Packed::append(QStringView text)
{
    units.insert(units.end(), text.utf16(), text.utf16() + text.size());
    ends.push_back(quint32(units.size()));
}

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
    struct Part {
        Packed upper, folded;
    };
    const auto makeRange = [&](int from, int to, Part& part) {
        // Room for the texts as they are, which most forms keep the length of.
        size_t units = 0;
        for (int k = from; k < to; ++k)
            units += size_t(store.field(k, f).size());
        part.upper.reserve(units, to - from);
        if (withFolded)
            part.folded.reserve(units, to - from);
        for (int k = from; k < to; ++k) {
            const QString& text = store.field(k, f);
            const bool kept = size_t(k) < col.sources.size() && col.sources[size_t(k)] == text;
            if (kept)
                part.upper.append(col.upper, k);
            else
                part.upper.append(platform::searchUpper(text));
            if (!withFolded)
                continue;
            if (kept && col.hasFolded)
                part.folded.append(col.folded, k);
            else
                part.folded.append(platform::searchFolded(text));
        }
    };
    Part first, second;
    if (size_t(count) < platform::kTwoThreadsFrom)
        makeRange(0, count, first);
    else
        platform::runBothHalves([&] { makeRange(0, count / 2, first); }, [&] { makeRange(count / 2, count, second); });
    const auto join = [](Packed& into, const Packed& rest) {
        into.reserve(into.units.size() + rest.units.size(), int(into.ends.size() + rest.ends.size()));
        const quint32 offset = quint32(into.units.size());
        into.units.insert(into.units.end(), rest.units.begin(), rest.units.end());
        for (quint32 end : rest.ends)
            into.ends.push_back(offset + end);
    };
    join(first.upper, second.upper);
    join(first.folded, second.folded);
    col.upper = std::move(first.upper);
    col.folded = std::move(first.folded);
    col.hasFolded = withFolded;
    col.sources.resize(size_t(count));
    for (int k = 0; k < count; ++k)
        col.sources[size_t(k)] = store.field(k, f);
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
