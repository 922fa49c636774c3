#pragma once
// Whole-store views for tests, read through the store's public interface:
// every line in order, one entry's fields, and taking out one entry.
#include "store/tsm.h"

#include <QStringList>

#include <stdexcept>

// Every line of the store in order, ten per entry.
inline QStringList storeLines(const TSM& store)
{
    QStringList lines;
    lines.reserve(store.Count());
    for (int k = 0; k < store.entryCount(); ++k)
        for (const QString& text : store.shared(k).fields())
            lines.append(text);
    return lines;
}

// Entry k's fields; a test that asks past the end fails rather than reading
// memory that is not the store's.
inline Entry storeEntry(const TSM& store, int k)
{
    if (k < 0 || k >= store.entryCount())
        throw std::out_of_range("no such entry in the store");
    return store.shared(k).fields();
}

inline void removeStoreEntry(TSM& store, int k)
{
    store.removeEntries({k});
}
