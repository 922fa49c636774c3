/*
 * Turns libcurl's result code, with the certificate check's result beside it, into one of the
 * NetFailure reasons. Two codes need more than a table: an unresolved name is put to the resolver
 * once more through askResolver, and certificate errors go through tlsFailureOf.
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
    if (verifyResult == kCertHasExpired || verifyResult == kCertNotYetValid)
        return NetFailure::TlsExpired;
    if (verifyResult == kHostnameMismatch)
        return NetFailure::TlsWrongName;
    // Tested after the specific codes, since it takes in every other nonzero result.
    if (verifyResult != 0)
        return NetFailure::TlsUntrusted;
    // The chain passed, so libcurl's own check of the name failed it.
    return NetFailure::TlsWrongName;
}

}  // namespace

NameAnswer systemNameLookup(const QByteArray& host)
{
    addrinfo hints{};
    // Either IPv4 or IPv6 counts as found; a name with an address in one family exists.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int code = getaddrinfo(host.constData(), nullptr, &hints, &found);
    if (found)
        freeaddrinfo(found);
    if (code == 0)
        return NameAnswer::Found;
    return code == EAI_NONAME ? NameAnswer::NoSuchName : NameAnswer::NoAnswer;
}

NetFailure netFailureOf(int curlCode, long tlsVerifyResult, const std::function<NameAnswer()>& askResolver)
{
    switch (curlCode) {
        case CURLE_OK:
            return NetFailure::None;
        case CURLE_OPERATION_TIMEDOUT:
            return NetFailure::Timeout;
        // Without askResolver the answer is Unreachable. So it is when the second lookup finds the
        // name: the name exists, and the first failure was a passing one.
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
            return tlsFailureOf(tlsVerifyResult);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
            // A zero must not reach tlsFailureOf here, which would read it as a wrong name. With
            // CURLE_SSL_CONNECT_ERROR, 10 gives TlsExpired and 0 gives Tls; with
            // CURLE_PEER_FAILED_VERIFICATION, 0 gives TlsWrongName.
            return tlsVerifyResult != 0 ? tlsFailureOf(tlsVerifyResult) : NetFailure::Tls;
        default:
            return NetFailure::Other;
    }
}
