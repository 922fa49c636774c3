#pragma once
// The client that asks a web archive's CDX server for copies, as a good
// citizen of a free service: one request at a time and no more than 24 a
// minute, a busy server's Retry-After honoured, its own name and version in
// the User-Agent, every request bounded in time and size, no redirect
// followed.
#include "web/archive_lookup.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

// The time between the starts of two requests: 24 a minute.
inline constexpr std::chrono::milliseconds kArchiveRequestGap{2500};
// Waits for a busy server: its Retry-After up to the cap, without one the default.
inline constexpr std::chrono::seconds kArchiveMaxRetryWait{600};
inline constexpr std::chrono::seconds kArchiveDefaultRetryWait{60};
// Times a busy server is asked for one address.
inline constexpr int kArchiveAttempts = 3;
// The longest answer read; a CDX answer for one address is far smaller.
inline constexpr qsizetype kArchiveMaxAnswerBytes = 1024 * 1024;
inline constexpr long kArchiveDefaultTimeoutMs = 30 * 1000;

// The clock the pace is kept by, and how the client waits: the steady clock
// and a sleep unless set (tests move a clock of their own instead of waiting).
// sleep may return early; the client looks at the clock again.
struct ArchivePace {
    using Clock = std::chrono::steady_clock;
    std::function<Clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
};
// The pace every new client takes; an empty one puts the real clock back.
// Clients on the real clock keep the gap among themselves as well.
void setDefaultArchivePace(ArchivePace pace);

class ArchiveClient {
public:
    explicit ArchiveClient(ArchiveSettings settings);
    ~ArchiveClient();
    ArchiveClient(const ArchiveClient&) = delete;
    ArchiveClient& operator=(const ArchiveClient&) = delete;

    void setTimeoutMs(long milliseconds) { timeoutMs_ = milliseconds; }
    // Once *flag is true, a request or a wait in progress ends at once and
    // the look-up fails.
    void setAbortFlag(const std::atomic<bool>* flag) { abort_ = flag; }
    void setPace(ArchivePace pace);

    // The last copy of address that answered 200, taken at or before
    // lastAlive when given (the last time the site was seen alive), else
    // the latest.
    ArchiveAnswer lookUp(const QString& address, std::optional<qint64> lastAlive);

    int requestsSent() const { return requests_; }

private:
    struct Reply {
        int curlCode = 0;
        long status = 0;
        QByteArray body;
        QByteArray location;
        QByteArray retryAfter;
        bool tooLarge = false;
        QString error;
    };
    Reply get(const QString& url);
    // Waits until the pace allows the next request, or the abort.
    void waitUntil(ArchivePace::Clock::time_point when);
    bool aborted() const { return abort_ && abort_->load(); }

    ArchiveSettings settings_;
    void* easy_ = nullptr;  // CURL*
    const std::atomic<bool>* abort_ = nullptr;
    long timeoutMs_ = kArchiveDefaultTimeoutMs;
    ArchivePace pace_;
    std::optional<ArchivePace::Clock::time_point> lastStart_;
    bool realClock_ = false;  // the pace is shared with every client on the real clock
    int requests_ = 0;
};
