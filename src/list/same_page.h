#pragma once
// When two favorites point at the same page, and the groups of entries that
// do: the rows of the "重複" tab and of --duplicates.
#include "list/list_rows.h"
#include "list/sort.h"

#include <QString>
#include <vector>

// The address of the page that url names, as one text that is equal for
// the same page: for http and https the scheme is dropped ("//host/path",
// since both schemes count as one page), the host lower-cased, the default
// port (80 for http, 443 for https) removed, an empty path read as "/" and
// the fragment dropped. Any other address is returned as written.
QString samePageAddress(const QString& url);

// Entries grouped by the page they point at, only groups of two or more.
struct DuplicateList {
    std::vector<int> entries;      // the entries, group after group
    std::vector<int> groupStarts;  // where each group begins in entries
    std::vector<QString> addresses;  // each group's samePageAddress
    int groupCount() const { return int(groupStarts.size()); }
};

// The same-page address of every entry, kept while the store's Url column
// is unchanged (TSM::version), so that rebuilding the tab normalises nothing.
class SamePages {
public:
    // Of `entries` (in the order wanted within a group), those whose page
    // occurs more than once among them; groups in the order of their address.
    DuplicateList group(const TSM& store, const std::vector<int>& entries);

private:
    void refresh(const TSM& store);

    quint64 version_ = 0;
    int count_ = -1;
    std::vector<int> rank_;            // per entry: its address's place in addresses_, -1 when no other entry has it
    std::vector<QString> addresses_;   // every address that two or more entries have, ascending
    std::vector<int> inGroup_;         // per address: how many of the entries have it (reused)
};

// order (row indices, as sortedOrder gives them) with the rows of one page
// together, the groups in the order of their address and each group's rows
// in the order they had in order.
std::vector<int> groupedOrder(const std::vector<ListRow>& rows, const std::vector<int>& order);

// The rows of the "重複" tab for a weekday (empty: all): each group's rows
// in the order of sortId, the groups in the order of their address.
struct DuplicateRows {
    std::vector<ListRow> rows;
    int groups = 0;
};
DuplicateRows buildDuplicateRows(const TSM& store, const QString& weekday, int sortId, SortedEntries& sorted,
                                 SamePages& pages);
