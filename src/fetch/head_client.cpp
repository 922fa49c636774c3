#include "fetch/head_client.h"

#include <QStringDecoder>
#include <curl/curl.h>

#include <mutex>

namespace {

// How long a waiting request sleeps before it looks at the abort flag again.
constexpr int kAbortCheckMs = 100;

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

// The status line as text: up to its line end (a field holds one line),
// UTF-8 when it is valid UTF-8, otherwise byte for byte.
QString statusText(const QByteArray& line)
{
    qsizetype end = 0;
    while (end < line.size() && line[end] != '\r' && line[end] != '\n' && line[end] != '\0')
        ++end;
    const QByteArray bytes = line.left(end);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

}  // namespace

bool isWebAddress(const QString& url)
{
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QStringView scheme = QStringView(url).left(colon);
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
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

void HeadClient::setTimeoutMs(long milliseconds)
{
    curl_easy_setopt(easyOf(easy_), CURLOPT_TIMEOUT_MS, milliseconds);
}

size_t HeadClient::onHeader(char* data, size_t size, size_t count, void* self)
{
    // Every response starts with its status line, so the last one seen is
    // the final response, and only its Last-Modified counts.
    auto* client = static_cast<HeadClient*>(self);
    const size_t length = size * count;
    const QByteArray line(data, qsizetype(length));
    if (line.startsWith("HTTP/")) {
        client->statusLine_ = line;
        client->lastModified_.clear();
        client->headerComplete_ = false;
    } else if (line == "\r\n" || line == "\n") {
        client->headerComplete_ = true;
    } else if (client->lastModified_.isEmpty() && line.size() > 14 &&
               qstrnicmp(line.constData(), "Last-Modified:", 14) == 0) {
        client->lastModified_ = line.mid(14).trimmed();
    }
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

HeadResult HeadClient::head(const QString& url)
{
    HeadResult result;
    if (!isWebAddress(url))
        return result;
    const QByteArray address = url.toUtf8();
    CURL* easy = easyOf(easy_);
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    statusLine_.clear();
    lastModified_.clear();
    headerComplete_ = false;
    // A connection closed before the header's end is no answer, though
    // libcurl lets it pass for a HEAD request.
    if (perform() != CURLE_OK || !headerComplete_)
        return result;

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        result.kind = HeadResult::StatusFailure;
        result.statusLine = statusText(statusLine_);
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
