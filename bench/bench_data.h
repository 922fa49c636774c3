#pragma once
// Generated data for benchmarks: realistic Japanese and Latin titles,
// Favorites paths and addresses.
#include "store/tsm.h"

#include <QString>

// Builds `entries` entries, deterministic for a given count.
TSM makeStore(int entries);
// Writes the store as a data file to path.
void writeDataFile(int entries, const QString& path);
// A folder holding a data file of `entries` generated entries, made once
// per count and kept for the run.
QString dataDir(int entries);
// The resident memory of this process, in MB.
double residentMegabytes();
