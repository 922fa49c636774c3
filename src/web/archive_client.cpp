/*
 * Sends queries to a CDX server through one libcurl handle and turns each outcome into an
 * ArchiveAnswer. lookUp() builds the query and calls get(), which waits for the pace, runs the
 * transfer and returns a Reply without judging it; callbacks fill that Reply as data arrives.
 * lookUp() then sorts out failures, waits and asks again when the server is busy, and hands the
 * body of a 200 to archiveAnswerOf(). The default pace and the last real start are shared by all
 * clients and are read and written under one mutex.
 */
#include "web/archive_client.h"

#include "program_version.h"
#include "web/head_client.h"

#include <QDateTime>
#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// How long a wait sleeps before it looks at the abort flag again.
constexpr auto kAbortCheck = 100ms;

std::mutex& paceMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Starts with both functions empty, which the constructor takes as a request for the real clock.
ArchivePace& defaultPace()
{
    static ArchivePace pace;
    return pace;
}

// When the last request of any client on the real clock started: a look-up
// started right after another keeps the pace too.
std::optional<ArchivePace::Clock::time_point>& lastRealStart()
{
    static std::optional<ArchivePace::Clock::time_point> start;
    return start;
}

ArchivePace realPace()
{
    return {[] { return ArchivePace::Clock::now(); },
            [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }};
}

// The class keeps its handle as void*, so its header does not need curl's.
CURL* easyOf(void* p)
{
    return static_cast<CURL*>(p);
}

// Points into the Reply that get() is filling, so it is valid for that one transfer. abort may be
// null when no flag was set.
struct Transfer {
    QByteArray* body;
    QByteArray* location;
    QByteArray* retryAfter;
    bool* tooLarge;
    const std::atomic<bool>* abort;
};

size_t onBody(char* data, size_t size, size_t count, void* p)
{
    auto* t = static_cast<Transfer*>(p);
    const size_t n = size * count;
    // Counts the bytes after any content decoding, as curl passes them on. A body of exactly
    // 1048576 bytes still passes; one more sets the flag, which tells this stop from other write
    // errors.
    if (t->body->size() + qsizetype(n) > kArchiveMaxAnswerBytes) {
        *t->tooLarge = true;
        return 0;  // ends the transfer
    }
    t->body->append(data, qsizetype(n));
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* p)
{
    auto* t = static_cast<Transfer*>(p);
    // curl passes one whole header line without a terminating NUL, so the length has to come from
    // the arguments.
    const QByteArray line(data, qsizetype(size * count));
    // A new status line starts a new answer's header.
    if (line.startsWith("HTTP/")) {
        t->location->clear();
        t->retryAfter->clear();
    }
    // Matches the name without regard to case and trims the rest: "retry-after: 120" gives "120"
    // for "Retry-After:".
    const auto value = [&line](const char* name) -> std::optional<QByteArray> {
        const qsizetype n = qsizetype(qstrlen(name));
        if (line.size() < n || qstrnicmp(line.constData(), name, size_t(n)) != 0)
            return std::nullopt;
        return line.mid(n).trimmed();
    };
    // Within one answer the first non-empty value wins; repeated headers do not replace it.
    if (const auto v = value("Location:"); v && t->location->isEmpty())
        *t->location = *v;
    if (const auto v = value("Retry-After:"); v && t->retryAfter->isEmpty())
        *t->retryAfter = *v;
    return size * count;
}

int onProgress(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* t = static_cast<Transfer*>(p);
    // A nonzero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    return t->abort && t->abort->load() ? 1 : 0;
}

bool isOffline(int code)
{
    // These codes mean that no connection was made. A time-out is not among them, and lookUp()
    // reports it as Failed.
    return code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_CONNECT;
}

}  // namespace

void setDefaultArchivePace(ArchivePace pace)
{
    std::lock_guard lock(paceMutex());
    defaultPace() = std::move(pace);
}

ArchiveClient::ArchiveClient(ArchiveSettings settings) : settings_(std::move(settings))
{
    {
        std::lock_guard lock(paceMutex());
        pace_ = defaultPace();
    }
    // Clock and sleep must belong together, so a pace that lacks either is replaced whole.
    if (!pace_.now || !pace_.sleep) {
        pace_ = realPace();
        realClock_ = true;
    }
    easy_ = curl_easy_init();
}

ArchiveClient::~ArchiveClient()
{
    curl_easy_cleanup(easyOf(easy_));
}

void ArchiveClient::setPace(ArchivePace pace)
{
    // Decided before the move below, which may leave pace's functions empty.
    realClock_ = !pace.now || !pace.sleep;
    pace_ = realClock_ ? realPace() : std::move(pace);
}

void ArchiveClient::waitUntil(ArchivePace::Clock::time_point when)
{
    // Sleeps in slices of at most 100 ms so an abort is noticed soon: 250 ms left becomes 100, 100
    // and 50. Rounding up keeps a remainder under 1 ms from becoming a sleep of zero and a busy
    // loop.
    for (auto now = pace_.now(); now < when && !aborted(); now = pace_.now())
        pace_.sleep(
            std::min<std::chrono::milliseconds>(std::chrono::ceil<std::chrono::milliseconds>(when - now), kAbortCheck));
}

ArchiveClient::Reply ArchiveClient::get(const QString& url)
{
    // Takes over the shared start when it is later than this client's own, so the gap also counts
    // from other clients' requests.
    if (realClock_) {
        std::lock_guard lock(paceMutex());
        if (lastRealStart() && (!lastStart_ || *lastStart_ < *lastRealStart()))
            lastStart_ = lastRealStart();
    }
    // A start at 10.0 s holds the next one back until 12.5 s; with no earlier start there is no
    // wait.
    if (lastStart_)
        waitUntil(*lastStart_ + kArchiveRequestGap);
    Reply reply;
    // An abort during the wait returns before the start is recorded or the request counted.
    if (aborted()) {
        reply.curlCode = CURLE_ABORTED_BY_CALLBACK;
        return reply;
    }
    lastStart_ = pace_.now();
    if (realClock_) {
        std::lock_guard lock(paceMutex());
        lastRealStart() = lastStart_;
    }
    ++requests_;
    CURL* easy = easyOf(easy_);
    // Clears the options of the previous request but keeps live connections, so a retry can use
    // them again.
    curl_easy_reset(easy);
    const QByteArray address = url.toUtf8();
    const QByteArray agent = QByteArray("vuvure/") + kProgramVersion;
    Transfer transfer{&reply.body, &reply.location, &reply.retryAfter, &reply.tooLarge, abort_};
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its time-outs, which matters when several threads run.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A redirect comes back as a plain 3xx status, which lookUp() reports.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs_);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs_);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // Lets curl refuse an answer whose announced length is too large; onBody() counts what
    // actually arrives.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kArchiveMaxAnswerBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    // curl calls the progress function, and with it the abort check, only while this is off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    reply.curlCode = curl_easy_perform(easy);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.error = QString::fromUtf8(error);
    // Both size limits end in the same flag, so lookUp() has one case to test.
    if (reply.curlCode == CURLE_FILESIZE_EXCEEDED)
        reply.tooLarge = true;
    // The buffer is a local array while the handle lives on, so curl must not keep its address.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    return reply;
}

ArchiveAnswer ArchiveClient::lookUp(const QString& address, std::optional<qint64> lastAlive)
{
    const QString query = cdxQueryAddress(settings_.cdx, address, lastAlive);
    const auto failed = [](const QString& reason) { return ArchiveAnswer{ArchiveAnswer::Failed, {}, 0, reason}; };
    // Only a busy answer reaches another round; every other outcome returns, so one look-up sends
    // at most three requests.
    for (int attempt = 1;; ++attempt) {
        const Reply reply = get(query);
        // Tested first, as an aborted transfer also carries a curl error that would otherwise be
        // reported as a missing answer.
        if (aborted())
            return failed(QStringLiteral("中止しました"));
        // Stopping in onBody() also leaves a curl error, so this has to come before the curlCode
        // tests.
        if (reply.tooLarge)
            return {ArchiveAnswer::None, {}, 0, QStringLiteral("アーカイブの応答が大きすぎます")};
        if (isOffline(reply.curlCode))
            return {ArchiveAnswer::Offline, {}, 0, QStringLiteral("アーカイブに接続できません")};
        if (reply.curlCode == CURLE_OPERATION_TIMEDOUT)
            return failed(QStringLiteral("アーカイブが時間内に応答しません"));
        if (reply.curlCode != CURLE_OK || reply.status == 0)
            return failed(QStringLiteral("アーカイブの応答がありません"));
        if (reply.status >= 300 && reply.status < 400)
            return {ArchiveAnswer::None,
                    {},
                    0,
                    QStringLiteral("アーカイブが別のアドレスへ転送しました (HTTP %1 %2)")
                        .arg(reply.status)
                        .arg(QString::fromLatin1(reply.location.left(200)))};
        // The third busy answer fails at once, without a wait that no request would follow.
        if (reply.status == 429 || reply.status == 503) {
            if (attempt == kArchiveAttempts)
                return failed(QStringLiteral("アーカイブが混雑しています (HTTP %1)").arg(reply.status));
            // 120 seconds are waited in full, 3600 are cut to 600, and without a usable value the
            // wait is 60.
            const std::optional<qint64> after = retryAfterSeconds(reply.retryAfter, QDateTime::currentDateTimeUtc());
            const auto wait = after ? std::min<std::chrono::seconds>(std::chrono::seconds(*after), kArchiveMaxRetryWait)
                                    : kArchiveDefaultRetryWait;
            // Even after a wait of 0, get() still keeps the 2.5 s gap. If an abort ends this wait,
            // the next get() sends nothing and the loop returns.
            waitUntil(pace_.now() + wait);
            continue;
        }
        if (reply.status != 200)
            return failed(QStringLiteral("アーカイブの応答: HTTP %1").arg(reply.status));
        return archiveAnswerOf(reply.body, settings_.copy, lastAlive);
    }
}
