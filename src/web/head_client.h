#pragma once
// The HTTP client of a fetch-all worker: a libcurl handle kept for all of the
// worker's requests, so that connections to the same site are reused. It asks
// with HEAD, and once more with GET when a server refuses HEAD.
#include "web/head_result.h"
#include "web/net_failure.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <optional>
#include <utility>

class HeadClient {
public:
    HeadClient();
    ~HeadClient();
    HeadClient(const HeadClient&) = delete;
    HeadClient& operator=(const HeadClient&) = delete;

    // Certificate authorities to trust instead of the system's (a test CA);
    // an empty path keeps the system's.
    void setCaFile(const QString& path);
    // Longest time one check (its HEAD and a GET after it together) may
    // take; zero (the default) sets no limit, as the window's fetch-all does.
    void setTimeoutMs(long milliseconds) { timeoutMs_ = milliseconds; }
    // While *flag is true, a request in progress ends at once as a failure;
    // the program sets it at exit so that no worker keeps it waiting.
    void setAbortFlag(const std::atomic<bool>* flag) { abort_ = flag; }
    // Who is asked whether a name that would not resolve exists at all
    // (the system resolver unless set; tests give their own).
    void setNameLookup(NameLookup lookup) { lookup_ = std::move(lookup); }

    // Sends HEAD to url exactly as given. A HEAD answered 405 or 501 is asked
    // once more with GET, whose answer is the result; its body is never read.
    // A request that fails on a kept connection before any byte of an answer
    // is sent once more on a new connection; only that outcome counts.
    // Only http and https addresses are requested; any other text fails
    // without touching the network or files.
    HeadResult check(const QString& url);

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    // One request; false when it gave no complete header.
    bool request(bool get, long timeoutMs);
    // Whether a request that ended with this code failed on a kept
    // connection before any byte of an answer came.
    bool diedOnReuse(int code) const;
    HeadResult resultOf(const QByteArray& address) const;
    // Why the last request got no answer.
    HeadResult failureOf(const QByteArray& address) const;
    int perform();

    void* easy_ = nullptr;   // CURL*
    void* multi_ = nullptr;  // CURLM*: lets a waiting request notice the abort flag
    const std::atomic<bool>* abort_ = nullptr;
    NameLookup lookup_ = systemNameLookup;
    int lastCode_ = 0;  // the last request's CURLcode
    long timeoutMs_ = 0;
    QByteArray caFile_;
    // The last response's header, as the header callback sees it.
    QByteArray statusLine_;
    QByteArray lastModified_;      // the first Last-Modified value, if any
    QByteArray location_;          // the first Location value, if any
    QByteArray retryAfter_;        // the first Retry-After value, if any
    bool challenge_ = false;       // cf-mitigated: challenge
    qsizetype headerBytes_ = 0;    // all header bytes of this request
    bool headerTooLarge_ = false;  // they passed the bound, which ended the request
    bool headerComplete_ = false;  // the final answer's closing empty line arrived
    bool stopAtHeader_ = false;    // GET: end the transfer once the final header is in
};

// Retry-After as seconds from now: delay-seconds or an HTTP date (a past date
// gives 0). Nothing for an empty, negative or unreadable value; a huge number
// of seconds saturates rather than overflows.
std::optional<qint64> retryAfterSeconds(const QByteArray& value, const QDateTime& now);
