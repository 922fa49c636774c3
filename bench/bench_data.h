#pragma once
// Generated data for benchmarks: realistic Japanese and Latin titles,
// Favorites paths and addresses.
#include "store/tsm.h"

#include <QString>

// Builds `entries` entries, deterministic for a given count. With groups,
// entries 10g, 10g+1 and 10g+2 of the first groups tens point at one page
// each, written in three ways (scheme, host case, default port, fragment).
TSM makeStore(int entries, int groups = 0);
// Writes the store as a data file to path.
void writeDataFile(int entries, const QString& path, int groups = 0);
// A folder holding a data file of `entries` generated entries, made once
// per count and kept for the run.
QString dataDir(int entries, int groups = 0);
// The resident memory of this process, in MB.
double residentMegabytes();
