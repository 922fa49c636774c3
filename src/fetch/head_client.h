#pragma once
// One HTTP HEAD client for a fetch-all worker: a libcurl handle kept for all
// of the worker's requests, so that connections to the same site are reused.
#include <QDateTime>
#include <QString>

#include <atomic>
#include <optional>

struct HeadResult {
    enum Kind {
        Success,        // the final status was 2xx
        StatusFailure,  // any other final status; statusLine holds it
        OtherFailure,   // no answer that counts: refused, malformed, bad TLS, scheme not http(s), aborted...
    };
    Kind kind = OtherFailure;
    // The final status line as received, without its line end ("HTTP/1.1 404 Not Found").
    QString statusLine;
    // Last-Modified in UTC, when the answer had a readable one.
    std::optional<QDateTime> lastModified;
};

class HeadClient {
public:
    HeadClient();
    ~HeadClient();
    HeadClient(const HeadClient&) = delete;
    HeadClient& operator=(const HeadClient&) = delete;

    // Certificate authorities to trust instead of the system's (a test CA);
    // an empty path keeps the system's.
    void setCaFile(const QString& path);
    // Longest time one request may take in all; zero (the default) sets no
    // limit, as the window's fetch-all does.
    void setTimeoutMs(long milliseconds);
    // While *flag is true, a request in progress ends at once as a failure;
    // the program sets it at exit so that no worker keeps it waiting.
    void setAbortFlag(const std::atomic<bool>* flag) { abort_ = flag; }

    // Sends HEAD to url exactly as given. Only http and https addresses are
    // requested; any other text fails without touching the network or files.
    HeadResult head(const QString& url);

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    int perform();

    void* easy_ = nullptr;   // CURL*
    void* multi_ = nullptr;  // CURLM*: lets a waiting request notice the abort flag
    const std::atomic<bool>* abort_ = nullptr;
    QByteArray caFile_;
    // The last response's header, as the header callback sees it.
    QByteArray statusLine_;
    QByteArray lastModified_;      // the first Last-Modified value, if any
    bool headerComplete_ = false;  // its closing empty line arrived
};

// True for an address whose scheme is http or https (in any letter case).
bool isWebAddress(const QString& url);
