#pragma once
// Title search and its history.
#include "list/list_rows.h"

#include <QStringList>

#include <array>

class IniFile;

constexpr int kHistoryLimit = 20;

// Puts text first in the history unless an item equal to it without regard
// to letter case is there already (that item keeps its place); a new text
// that makes the history exactly 21 items long pushes the oldest out.
void rememberSearch(QStringList& history, const QString& text);

// How the search matches, from the settings file (section OPT).
struct SearchOptions {
    // SEARCH_FOLD: full-width and half-width forms, hiragana and katakana,
    // letter case and Latin accents do not count (platform::searchFolded).
    bool fold = true;
    // SEARCH_URL: the address is searched as well as the title.
    bool urls = false;

    static SearchOptions load(const IniFile& ini);
    void save(IniFile& ini) const;
};

// A row matches when its title (or, with urls, its address) contains text,
// both upper-cased the locale's way; with fold, also when it contains text
// after both are folded. Folding only ever adds matches.
//
// For each row, whether it matches; every text is made on the spot.
std::vector<bool> rowsContaining(const std::vector<ListRow>& rows, const QString& text, SearchOptions options);

// The same, with each entry's upper-cased and folded texts made once, at the
// first search that needs them, and kept while the store's column is
// unchanged (TSM::version); an entry whose text changed is made again at the
// next search, the others are kept. A row whose text is not its entry's any
// more is made on the spot.
class SearchTexts {
public:
    std::vector<bool> rowsContaining(const TSM& store, const std::vector<ListRow>& rows, const QString& text,
                                     SearchOptions options);

private:
    // One form of the texts of a run of entries, one after another in store
    // order, so that a search reads through memory in order.
    struct Packed {
        std::vector<char16_t> units;
        std::vector<quint32> ends;  // ends[k]: where the run's entry k's text ends
        QStringView text(int k) const
        {
            const quint32 from = k == 0 ? 0 : ends[size_t(k) - 1];
            return QStringView(units.data() + from, qsizetype(ends[size_t(k)] - from));
        }
        void endText() { ends.push_back(quint32(units.size())); }
        void append(QStringView text)
        {
            units.insert(units.end(), text.utf16(), text.utf16() + text.size());
            endText();
        }
    };
    // Each form in runs of entries, one per thread that made it, kept as
    // made rather than copied into one: run r holds the entries from
    // starts[r] to the next run's start.
    static constexpr int kRuns = 4;
    struct Forms {
        std::array<Packed, kRuns> runs;
        std::array<int, kRuns> starts{};
        int runOf(int k) const
        {
            int r = kRuns - 1;
            while (starts[size_t(r)] > k)
                --r;
            return r;
        }
        QStringView text(int k) const
        {
            const int r = runOf(k);
            return runs[size_t(r)].text(k - starts[size_t(r)]);
        }
    };
    struct Column {
        quint64 version = 0;
        int count = -1;  // -1: nothing made yet, or the last making failed
        // Each entry's text the forms were made from, in the same runs.
        std::array<std::vector<QString>, kRuns> sources;
        Forms upper;
        Forms folded;  // empty until a search with folding needs it
        bool hasFolded = false;
    };
    const Column& column(const TSM& store, int c, bool fold);
    // The entry whose text row r shows in column f, or -1.
    int entryOfRow(const TSM& store, const ListRow& row, int f) const;

    std::array<Column, 2> columns_;  // titles, addresses
};
