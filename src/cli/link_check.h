#pragma once
// Fetch-all without a window: the HEAD request of the window's workers for
// every entry whose Excluded is not exactly "*", several requests at a time,
// each result written into its entry with the window's texts.
#include "cli/command_line.h"
#include "store/tsm.h"

#include <QMap>
#include <QString>

#include <atomic>
#include <functional>

struct LinkCheckSummary {
    int targets = 0;          // entries to check
    int checked = 0;          // entries with a result
    int dated = 0;            // success with a Last-Modified date
    int noDate = 0;           // success without a usable Last-Modified
    QMap<int, int> byStatus;  // status failures by HTTP status code
    int unknownError = 0;     // no answer that counts (refused, time-out, https without trust, ...)
    bool interrupted = false;

    int failed() const { return checked - dated; }
};

// Checks every target with options.workers workers, each with one HTTP
// client kept for all its requests. progress(done, targets) runs on the
// calling thread now and then and once at the end. Once stop is raised no
// new request starts, requests in progress are dropped, and the results so
// far are written into the store. The store is touched on the calling
// thread only, after the workers have ended.
LinkCheckSummary checkLinks(TSM& store, const LinkCheckOptions& options, const std::atomic<bool>& stop,
                            const std::function<void(int done, int targets)>& progress = {});

// The summary as lines for the terminal.
QStringList summaryLines(const LinkCheckSummary& summary);
