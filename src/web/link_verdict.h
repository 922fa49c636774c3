#pragma once
// What one answer says about a favorite: a lane a user can act on. A site
// that blocks robots, asks to slow down or fails for a moment is not dead;
// only a page that is gone or a name that does not exist is a sign of death.
#include "web/head_result.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

enum class Lane {
    Alive,        // 2xx
    Moved,        // a redirect to another page
    MovedHome,    // a redirect from a page below the root to the site's root: a deleted page
    Blocked,      // 401, 403, 406, 407, 451, 999, a bot challenge
    Throttled,    // 429, 503 with Retry-After
    ServerError,  // any other 5xx
    Timeout,      // no answer in time
    Unreachable,  // refused, reset, no route, a resolver that did not answer
    Tls,          // the certificate is expired, untrusted or for another name
    NoSuchHost,   // the name does not exist
    Gone,         // 404, 410
    Other,        // everything else
};
inline constexpr int kLaneCount = int(Lane::Other) + 1;

struct Verdict {
    Lane lane = Lane::Other;
    int status = 0;      // the HTTP status code; 0 without an answer
    QString evidence;    // the status line, or what failed (certificate, resolver, ...)
    QString newAddress;  // Moved and MovedHome: where the site now points
};

// The longest Location taken as an address.
inline constexpr int kMaxLocationBytes = 8 * 1024;

// The verdict on one answer to a request for `asked`. Pure: no request, no clock.
Verdict verdictOf(const QString& asked, const HeadResult& result);

// The redirects that say a site has moved rather than died: 301, 302, 303,
// 307 and 308 (a moved verdict when the Location is usable).
bool isMovedStatus(int status);

// Whether `target` is the root of the site of `asked` (the same host, its
// "www." twin, http or https, the default port or none) while `asked` pointed
// below the root.
bool isRedirectHome(const QString& asked, const QString& target);

// The key used in reports and the history file ("alive", "moved-home", ...),
// and back; nothing for an unknown key.
QString laneKey(Lane lane);
const char* laneKeyLatin1(Lane lane);
std::optional<Lane> laneOfKey(QByteArrayView key);
// The lane as the window names it.
QString laneText(Lane lane);
// A sign of death: a lane that, confirmed, makes a favorite dead.
bool isDeathLane(Lane lane);
// What a failure without an answer is shown as.
QString failureText(NetFailure failure);
