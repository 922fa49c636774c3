#pragma once
// Why a request got no answer, in the terms a user acts on: a name that does
// not exist is a dead site, a resolver that did not answer is a bad network.
#include <QByteArray>
#include <QString>

#include <functional>

enum class NetFailure {
    None,          // there was an answer (or the address was never asked)
    Timeout,       // no answer in time
    Unreachable,   // refused, reset, no route, or the resolver did not answer
    NoSuchHost,    // the resolver answered that the name does not exist
    TlsExpired,    // the certificate is out of its dates
    TlsUntrusted,  // no trusted authority signed it
    TlsWrongName,  // it is for another name
    Tls,           // the secure connection failed otherwise
    Other,         // a malformed or cut-off answer, an address that cannot be asked
};

// What the system resolver says of a host name.
enum class NameAnswer { Found, NoSuchName, NoAnswer };
using NameLookup = std::function<NameAnswer(const QByteArray& host)>;

// getaddrinfo: EAI_NONAME is a name that does not exist; EAI_AGAIN and every
// other failure is a resolver that could not answer.
NameAnswer systemNameLookup(const QByteArray& host);

// The failure of a transfer that ended with libcurl's code curlCode.
// tlsVerifyResult: the certificate check's result (X509_V_* code, 0 when it
// passed or was not made). askResolver is asked only when the name could not
// be resolved, to tell a missing name from a resolver that gave no answer.
NetFailure netFailureOf(int curlCode, long tlsVerifyResult, const std::function<NameAnswer()>& askResolver);

// Why a transfer that ended with libcurl's code curlCode failed, as a short
// reason in the user's words with the code kept ("受信に失敗しました、コード 56").
// A code past libcurl's last stands for an answer whose header was cut short.
QString transferFailureText(int curlCode);
