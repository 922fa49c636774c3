#pragma once
// What one check of a site brought back: the answer's status and the header
// fields that tell what it means, or why there was no answer.
#include "web/net_failure.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct HeadResult {
    enum Kind {
        Success,        // the final status was 2xx
        StatusFailure,  // any other final status; statusLine holds it
        OtherFailure,   // no answer that counts: refused, malformed, bad TLS, scheme not http(s), aborted...
    };
    Kind kind = OtherFailure;
    // The final status line as received, without its line end ("HTTP/1.1 404 Not Found"),
    // of any answer.
    QString statusLine;
    int status = 0;       // its status code; 0 without an answer
    bool viaGet = false;  // the verdict came from the GET asked after HEAD was refused
    // Last-Modified in UTC, when the answer had a readable one.
    std::optional<QDateTime> lastModified;
    // Location of a 3xx answer, made absolute against the address asked.
    QString location;
    // Retry-After in seconds from the answer's arrival, when it had a usable
    // one (a date already past gives 0).
    std::optional<qint64> retryAfterSeconds;
    // The answer is a bot challenge (cf-mitigated: challenge), not the page.
    bool challenge = false;
    // Why there was no answer (OtherFailure), and the transport's own words.
    NetFailure failure = NetFailure::None;
    QString failureDetail;
    // The answer's header passed the bound the client reads: no answer, for
    // a known reason.
    bool headerTooLarge = false;
};
