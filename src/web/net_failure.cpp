/*
 * Sorts libcurl's result codes into the few failures the link check tells apart, and words them
 * for the user. netFailureOf() picks the failure, with the certificate's verify result and, for an
 * unresolved host, a second look-up to narrow it down. systemNameLookup() is a look-up of the form
 * that callback needs, once bound to a host. transferFailureText() works from the code alone.
 */
#include "web/net_failure.h"

#include <curl/curl.h>
#include <netdb.h>
#include <sys/socket.h>

namespace {

// OpenSSL's X509_V_ERR_* codes that say which way a certificate is wrong.
constexpr long kCertNotYetValid = 9;
constexpr long kCertHasExpired = 10;
constexpr long kHostnameMismatch = 62;

NetFailure tlsFailureOf(long verifyResult)
{
    // A certificate that is not valid yet counts as expired too: both lie outside their period of
    // validity.
    if (verifyResult == kCertHasExpired || verifyResult == kCertNotYetValid)
        return NetFailure::TlsExpired;
    if (verifyResult == kHostnameMismatch)
        return NetFailure::TlsWrongName;
    if (verifyResult != 0)
        return NetFailure::TlsUntrusted;
    // The chain passed, so libcurl's own check of the name failed it.
    return NetFailure::TlsWrongName;
}

// The reason of each kind of failure; one a user can read at a glance.
const char* reasonOf(int code)
{
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "扱えない種類のアドレスです";
        case CURLE_URL_MALFORMAT:
            return "アドレスの形が正しくありません";
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
            return "ﾎｽﾄ名を引けません";
        case CURLE_COULDNT_CONNECT:
            return "接続を受け付けません";
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_HTTP3:
            return "応答の形が正しくありません";
        case CURLE_PARTIAL_FILE:
            return "応答が途中で切れました";
        case CURLE_OPERATION_TIMEDOUT:
            return "時間内に応答がありません";
        case CURLE_ABORTED_BY_CALLBACK:
            return "中断しました";
        case CURLE_GOT_NOTHING:
            return "応答が空でした";
        case CURLE_SEND_ERROR:
            return "送信に失敗しました";
        case CURLE_RECV_ERROR:
            return "受信に失敗しました";
        case CURLE_PEER_FAILED_VERIFICATION:
            return "証明書を確かめられません";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
        case CURLE_USE_SSL_FAILED:
            return "暗号化通信に失敗しました";
        case CURLE_OUT_OF_MEMORY:
            return "メモリが足りません";
        case CURLE_FILESIZE_EXCEEDED:
            return "応答が大きすぎます";
        default:
            break;
    }
    // Numbers from CURL_LAST up are not libcurl's own results, so they get a reason of their own;
    // an unlisted code below it gets the general one.
    return code >= int(CURL_LAST) ? "応答のヘッダーが途中で切れました" : "通信に失敗しました";
}

}  // namespace

QString transferFailureText(int curlCode)
{
    const QString reason = QString::fromUtf8(reasonOf(curlCode));
    // The number is shown only where it is a libcurl code that can be looked up.
    if (curlCode >= int(CURL_LAST))
        return reason;
    return QStringLiteral("%1、コード %2").arg(reason).arg(curlCode);
}

NameAnswer systemNameLookup(const QByteArray& host)
{
    addrinfo hints{};
    // AF_UNSPEC accepts IPv4 and IPv6, so a host with addresses of only one family is still found.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Blocks the calling thread until the resolver answers or gives up. Only success or the error
    // code matters, so the list is freed at once.
    const int code = getaddrinfo(host.constData(), nullptr, &hints, &found);
    if (found)
        freeaddrinfo(found);
    if (code == 0)
        return NameAnswer::Found;
    // Only EAI_NONAME counts as proof that the name does not exist. Errors such as EAI_AGAIN say
    // nothing about the name, and must not become NoSuchHost, which is a sign of death.
    return code == EAI_NONAME ? NameAnswer::NoSuchName : NameAnswer::NoAnswer;
}

// askResolver is called only for CURLE_COULDNT_RESOLVE_HOST, so other results cost no look-up.
// When it is empty, that code gives Unreachable, the answer that does not count towards death.
NetFailure netFailureOf(int curlCode, long tlsVerifyResult, const std::function<NameAnswer()>& askResolver)
{
    switch (curlCode) {
        case CURLE_OK:
            return NetFailure::None;
        case CURLE_OPERATION_TIMEDOUT:
            return NetFailure::Timeout;
        case CURLE_COULDNT_RESOLVE_HOST:
            // libcurl does not say which; the system resolver is asked again.
            return askResolver && askResolver() == NameAnswer::NoSuchName ? NetFailure::NoSuchHost
                                                                          : NetFailure::Unreachable;
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return NetFailure::Unreachable;
        case CURLE_PEER_FAILED_VERIFICATION:
            // Here a verify result of 0 still means a certificate problem, and tlsFailureOf()
            // reads it as a wrong name; 10 gives TlsExpired.
            return tlsFailureOf(tlsVerifyResult);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
            // These codes can also come from a handshake that failed before or apart from the
            // certificate check. A verify result of 0 therefore blames no certificate and gives
            // the general Tls, unlike the case above.
            return tlsVerifyResult != 0 ? tlsFailureOf(tlsVerifyResult) : NetFailure::Tls;
        default:
            return NetFailure::Other;
    }
}
