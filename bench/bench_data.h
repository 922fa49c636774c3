#pragma once
// Generated data for benchmarks: realistic Japanese and Latin titles,
// Favorites paths and addresses.
#include "store/tsm.h"

#include <QString>

// Builds `entries` entries, deterministic for a given count.
TSM makeStore(int entries);
// Writes the store as a data file to path.
void writeDataFile(int entries, const QString& path);
