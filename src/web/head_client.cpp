#include "web/head_client.h"

#include "web/web_address.h"

#include <QElapsedTimer>
#include <QStringDecoder>
#include <curl/curl.h>

#include <algorithm>
#include <limits>
#include <mutex>

namespace {

// How long a waiting request sleeps before it looks at the abort flag again.
constexpr int kAbortCheckMs = 100;
// All header bytes one request may bring; an endless header is cut here.
// Below libcurl's own limits (100 KB a line, 300 KB in all), so that a
// header too large ends here, where it is known for what it is.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
// libcurl's code for a header line past its limit: CURLE_OUT_OF_MEMORY up to
// 8.5, CURLE_TOO_LARGE (100) after.
constexpr int kCurlTooLarge = 100;

CURL* easyOf(void* p)
{
    return static_cast<CURL*>(p);
}

CURLM* multiOf(void* p)
{
    return static_cast<CURLM*>(p);
}

size_t discardBody(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// A header value as text: up to its line end (a field holds one line),
// UTF-8 when it is valid UTF-8, otherwise byte for byte.
QString headerText(const QByteArray& line)
{
    qsizetype end = 0;
    while (end < line.size() && line[end] != '\r' && line[end] != '\n' && line[end] != '\0')
        ++end;
    const QByteArray bytes = line.left(end);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// The status code of a status line ("HTTP/1.1 404 Not Found"); 0 when it
// has none.
int statusCodeOf(const QByteArray& statusLine)
{
    const qsizetype space = statusLine.indexOf(' ');
    return space < 0 ? 0 : statusLine.mid(space + 1, 3).toInt();
}

// The value of a header line when it is the named header ("Location:").
std::optional<QByteArray> headerValue(const QByteArray& line, const char* nameWithColon)
{
    const qsizetype n = qsizetype(qstrlen(nameWithColon));
    if (line.size() < n || qstrnicmp(line.constData(), nameWithColon, size_t(n)) != 0)
        return std::nullopt;
    return line.mid(n).trimmed();
}

// The Location of a header line: the value up to the line's end (CR LF or a
// lone LF, the way the line arrived), without the blanks around it. A CR or
// any other control byte inside the value is percent-encoded, so the address
// is neither cut short at it nor broken by it.
QByteArray locationValue(const QByteArray& line)
{
    const qsizetype n = qsizetype(qstrlen("Location:"));
    qsizetype end = line.size();
    if (end > n && line[end - 1] == '\n')
        --end;
    if (end > n && line[end - 1] == '\r')
        --end;
    qsizetype start = n;
    while (start < end && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    QByteArray value;
    value.reserve(end - start);
    for (qsizetype i = start; i < end; ++i) {
        const auto c = uchar(line[i]);
        if (c < 0x20 || c == 0x7f) {
            static constexpr char hex[] = "0123456789ABCDEF";
            value += '%';
            value += hex[c >> 4];
            value += hex[c & 0xf];
        } else {
            value += char(c);
        }
    }
    return value;
}

// location resolved against base as libcurl resolves a redirect; the text as
// given when it cannot be.
QString absoluteLocation(const QByteArray& base, const QByteArray& location)
{
    QString resolved = headerText(location);
    CURLU* url = curl_url();
    char* text = nullptr;
    if (curl_url_set(url, CURLUPART_URL, base.constData(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, location.constData(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK)
        resolved = headerText(QByteArray(text));
    curl_free(text);
    curl_url_cleanup(url);
    return resolved;
}

}  // namespace

std::optional<qint64> retryAfterSeconds(const QByteArray& value, const QDateTime& now)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // More digits than any wait needs: as long as it gets.
        if (text.size() > 12)
            return std::numeric_limits<qint64>::max();
        return text.toLongLong();
    }
    // Every HTTP date starts with the day's name; "-5" or "1.5" is no date.
    if (!((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
        return std::nullopt;
    const time_t date = curl_getdate(text.constData(), nullptr);
    if (date == time_t(-1))
        return std::nullopt;
    return std::max<qint64>(0, qint64(date) - now.toSecsSinceEpoch());
}

HeadClient::HeadClient()
{
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_ALL); });

    CURL* easy = curl_easy_init();
    easy_ = easy;
    multi_ = curl_multi_init();
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // The address is outside input: never file:, ftp: or any other scheme.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HeadClient::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discardBody);
    // Worker threads: no signals for name resolution time-outs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The program reads no environment variables, so no proxy from them either.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
}

HeadClient::~HeadClient()
{
    curl_multi_cleanup(multiOf(multi_));
    curl_easy_cleanup(easyOf(easy_));
}

void HeadClient::setCaFile(const QString& path)
{
    // Empty keeps libcurl's default, the system's certificate bundle.
    if (path.isEmpty())
        return;
    caFile_ = path.toLocal8Bit();
    curl_easy_setopt(easyOf(easy_), CURLOPT_CAINFO, caFile_.constData());
}

size_t HeadClient::onHeader(char* data, size_t size, size_t count, void* self)
{
    // Every response starts with its status line, so the last one seen is
    // the final response, and only its fields count.
    auto* client = static_cast<HeadClient*>(self);
    const size_t length = size * count;
    client->headerBytes_ += qsizetype(length);
    if (client->headerBytes_ > kMaxHeaderBytes) {
        client->headerTooLarge_ = true;
        return 0;  // ends the request as a failure
    }
    const QByteArray line(data, qsizetype(length));
    if (line.startsWith("HTTP/")) {
        client->statusLine_ = line;
        client->lastModified_.clear();
        client->location_.clear();
        client->retryAfter_.clear();
        client->challenge_ = false;
        client->headerComplete_ = false;
    } else if (line == "\r\n" || line == "\n") {
        client->headerComplete_ = true;
        // A GET is asked for its header only: once the final one is in, the
        // transfer ends, so no body is ever downloaded.
        if (client->stopAtHeader_ && statusCodeOf(client->statusLine_) >= 200)
            return 0;
    } else if (client->lastModified_.isEmpty()) {
        if (const auto value = headerValue(line, "Last-Modified:"))
            client->lastModified_ = *value;
    }
    if (client->location_.isEmpty() && headerValue(line, "Location:"))
        client->location_ = locationValue(line);
    if (client->retryAfter_.isEmpty())
        if (const auto value = headerValue(line, "Retry-After:"))
            client->retryAfter_ = *value;
    if (const auto value = headerValue(line, "cf-mitigated:"))
        client->challenge_ = client->challenge_ || value->compare("challenge", Qt::CaseInsensitive) == 0;
    return length;
}

int HeadClient::perform()
{
    CURL* easy = easyOf(easy_);
    CURLM* multi = multiOf(multi_);
    curl_multi_add_handle(multi, easy);
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (!(abort_ && abort_->load())) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left))
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, kAbortCheckMs, nullptr) != CURLM_OK)
            break;
    }
    curl_multi_remove_handle(multi, easy);
    return result;
}

bool HeadClient::request(bool get, long timeoutMs)
{
    CURL* easy = easyOf(easy_);
    if (get)
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    else
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    statusLine_.clear();
    lastModified_.clear();
    location_.clear();
    retryAfter_.clear();
    challenge_ = false;
    headerBytes_ = 0;
    headerTooLarge_ = false;
    headerComplete_ = false;
    stopAtHeader_ = get;
    QElapsedTimer clock;
    clock.start();
    int code = perform();
    if (diedOnReuse(code)) {
        // A server may close a kept connection without saying so: the
        // request met a closed connection, not the site. Asked once more on
        // a new one, within what is left of the time.
        const long left = timeoutMs > 0 ? timeoutMs - long(clock.elapsed()) : 0;
        if (timeoutMs <= 0 || left > 0) {
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, left);
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
            code = perform();
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 0L);
        }
    }
    lastCode_ = code;
    // A connection closed before the header's end is no answer, though
    // libcurl lets it pass for a HEAD request. A GET ended by the header
    // callback after a complete header is an answer.
    const bool ended = code == CURLE_OK || (get && code == CURLE_WRITE_ERROR);
    return ended && headerComplete_;
}

bool HeadClient::diedOnReuse(int code) const
{
    if (code != CURLE_SEND_ERROR && code != CURLE_RECV_ERROR && code != CURLE_GOT_NOTHING)
        return false;
    if (headerBytes_ > 0 || (abort_ && abort_->load()))
        return false;
    // No new connection made for this transfer: it went out on a kept one.
    long connects = -1;
    return curl_easy_getinfo(easyOf(easy_), CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK && connects == 0;
}

HeadResult HeadClient::resultOf(const QByteArray& address) const
{
    HeadResult result;
    long status = 0;
    curl_easy_getinfo(easyOf(easy_), CURLINFO_RESPONSE_CODE, &status);
    result.status = int(status);
    result.challenge = challenge_;
    if (!retryAfter_.isEmpty())
        result.retryAfterSeconds = retryAfterSeconds(retryAfter_, QDateTime::currentDateTimeUtc());
    result.statusLine = headerText(statusLine_);
    if (status < 200 || status > 299) {
        result.kind = HeadResult::StatusFailure;
        if (status >= 300 && status <= 399 && !location_.isEmpty())
            result.location = absoluteLocation(address, location_);
        return result;
    }
    result.kind = HeadResult::Success;
    if (!lastModified_.isEmpty()) {
        const time_t modified = curl_getdate(lastModified_.constData(), nullptr);
        if (modified != time_t(-1))
            result.lastModified = QDateTime::fromSecsSinceEpoch(qint64(modified), Qt::UTC);
    }
    return result;
}

HeadResult HeadClient::failureOf(const QByteArray& address) const
{
    HeadResult result;
    // A line libcurl would not take ends the transfer before the header
    // callback sees it, with a code that speaks of memory.
    if (headerTooLarge_ || (!headerComplete_ && (lastCode_ == CURLE_OUT_OF_MEMORY || lastCode_ == kCurlTooLarge))) {
        result.failure = NetFailure::Other;
        result.headerTooLarge = true;
        return result;
    }
    long verify = 0;
    curl_easy_getinfo(easyOf(easy_), CURLINFO_SSL_VERIFYRESULT, &verify);
    // A transfer that ended well but without a whole header was cut short.
    const int code = lastCode_ == CURLE_OK ? int(CURL_LAST) : lastCode_;
    result.failure = netFailureOf(code, verify, [&] {
        QByteArray host;
        CURLU* url = curl_url();
        char* text = nullptr;
        if (curl_url_set(url, CURLUPART_URL, address.constData(), 0) == CURLUE_OK &&
            curl_url_get(url, CURLUPART_HOST, &text, 0) == CURLUE_OK)
            host = text;
        curl_free(text);
        curl_url_cleanup(url);
        return lookup_ && !host.isEmpty() ? lookup_(host) : NameAnswer::NoAnswer;
    });
    // libcurl's own words are English and long: the reason in the user's
    // words, with libcurl's code for whoever looks further.
    result.failureDetail = transferFailureText(code);
    return result;
}

HeadResult HeadClient::check(const QString& url)
{
    if (!isWebAddress(url)) {
        HeadResult notAsked;
        notAsked.failure = NetFailure::Other;
        return notAsked;
    }
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(easyOf(easy_), CURLOPT_URL, address.constData());
    QElapsedTimer clock;
    clock.start();
    if (!request(false, timeoutMs_))
        return failureOf(address);
    HeadResult head = resultOf(address);
    if (head.status != 405 && head.status != 501)
        return head;

    // HEAD refused: the site may still serve GET, within what is left of the time.
    HeadResult got;
    got.viaGet = true;
    long left = 0;
    if (timeoutMs_ > 0) {
        left = timeoutMs_ - long(clock.elapsed());
        if (left <= 0) {
            got.failure = NetFailure::Timeout;
            return got;
        }
    }
    got = request(true, left) ? resultOf(address) : failureOf(address);
    got.viaGet = true;
    return got;
}
