/*
 * Turns one HTTP answer, or the failure to get one, into a lane with its evidence. verdictOf()
 * hands a transfer without a status to failureVerdict() and otherwise tests the status in a fixed
 * order, where the first branch that fits decides the lane. Redirects are split further by
 * isRedirectHome(), which compares host, port and path of the two addresses. The key and text
 * functions share one table indexed by the lane's value. No state is kept between calls.
 */
#include "web/link_verdict.h"

#include "web/web_address.h"

#include <QUrl>

#include <array>

namespace {

struct LaneNames {
    Lane lane;
    const char* key;
    const char* text;
};

// The rows must stay in the order of the enum: laneKeyLatin1() and laneText() index by the lane's
// value without looking at the lane member, so a misplaced row would give a lane another's names.
// laneOfKey() reads the same keys back, so text saved with an old key is no longer recognised once
// that key is changed.
constexpr std::array<LaneNames, kLaneCount> kLanes = {{
    {Lane::Alive, "alive", "正常"},
    {Lane::Moved, "moved", "移転"},
    {Lane::MovedHome, "moved-home", "ﾄｯﾌﾟﾍﾟｰｼﾞへ移転"},
    {Lane::Blocked, "blocked", "拒否"},
    {Lane::Throttled, "throttled", "混雑"},
    {Lane::ServerError, "server-error", "ｻｰﾊﾞｴﾗｰ"},
    {Lane::Timeout, "timeout", "時間切れ"},
    {Lane::Unreachable, "unreachable", "接続できない"},
    {Lane::Tls, "tls", "証明書の誤り"},
    {Lane::NoSuchHost, "no-such-host", "ﾎｽﾄ名なし"},
    {Lane::Gone, "gone", "ﾍﾟｰｼﾞなし"},
    {Lane::Other, "other", "その他"},
}};

bool isBlockedStatus(int status)
{
    // 429 is left out on purpose of this list, as verdictOf() gives it the lane Throttled.
    return status == 401 || status == 403 || status == 406 || status == 407 || status == 451 || status == 999;
}

// A host without its "www." and without letter case, so that a site and its
// www twin compare equal.
QString siteHost(const QUrl& url)
{
    const QString host = url.host().toLower();
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

int portOf(const QUrl& url)
{
    return url.port(webDefaultPort(url.scheme()));
}

bool isDefaultPort(const QUrl& url)
{
    // Removing the port makes portOf() fall back to the scheme's default, which the written port
    // is compared with. Port 443 written out is thus the default for https but not for http.
    return url.port() < 0 || url.port() == portOf(url.adjusted(QUrl::RemovePort));
}

bool isRootPath(const QUrl& url)
{
    static const QStringList roots = {QStringLiteral(""), QStringLiteral("/"), QStringLiteral("/index.html"),
                                      QStringLiteral("/index.htm"), QStringLiteral("/index.php")};
    // A query makes even "/" a page of its own, so "/?id=5" is not the root. The path is compared
    // in lower case, so "/Index.HTML" is.
    return !url.hasQuery() && roots.contains(url.path().toLower());
}

Verdict failureVerdict(const HeadResult& result)
{
    Verdict v;
    switch (result.failure) {
        case NetFailure::Timeout:
            v.lane = Lane::Timeout;
            break;
        case NetFailure::Unreachable:
            v.lane = Lane::Unreachable;
            break;
        case NetFailure::NoSuchHost:
            v.lane = Lane::NoSuchHost;
            break;
        case NetFailure::TlsExpired:
        case NetFailure::TlsUntrusted:
        case NetFailure::TlsWrongName:
        case NetFailure::Tls:
            v.lane = Lane::Tls;
            break;
        case NetFailure::None:
        case NetFailure::Other:
            v.lane = Lane::Other;
            break;
    }
    // The detail goes in brackets after this text, but a header that is too large replaces the
    // text and leaves the detail out.
    v.evidence = failureText(result.failure);
    if (result.headerTooLarge)
        v.evidence = QStringLiteral("ヘッダーが大きすぎます");
    else if (!result.failureDetail.isEmpty())
        v.evidence += QStringLiteral(" (") + result.failureDetail + QLatin1Char(')');
    return v;
}

}  // namespace

bool isMovedStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isRedirectHome(const QString& asked, const QString& target)
{
    const QUrl from(asked);
    const QUrl to(target);
    // The asked address must lie below the root: a home page that redirects to its own https twin
    // has moved, and no page was lost.
    if (!from.isValid() || !to.isValid() || isRootPath(from) || !isRootPath(to))
        return false;
    // http and https twins each on their own default port are one site.
    const bool samePort = portOf(from) == portOf(to) || (isDefaultPort(from) && isDefaultPort(to));
    // Two addresses without a host would compare equal, hence the test for an empty one.
    return siteHost(from) == siteHost(to) && !siteHost(to).isEmpty() && samePort;
}

Verdict verdictOf(const QString& asked, const HeadResult& result)
{
    // Status 0 means there is no answer to judge, whatever the kind says, so the evidence comes
    // from the failure and not from the status line.
    if (result.kind == HeadResult::OtherFailure || result.status == 0)
        return failureVerdict(result);
    Verdict v;
    v.status = result.status;
    v.evidence = result.statusLine;
    const int s = result.status;
    if (result.kind == HeadResult::Success) {
        v.lane = Lane::Alive;
    } else if (isMovedStatus(s)) {
        // Only a usable web address is ever taken as the new one.
        const QString& to = result.location;
        // The limit counts UTF-8 bytes, not QString's UTF-16 units. A Location that is still
        // relative here fails the scheme test and ends in Other with newAddress empty.
        const bool usable = !to.isEmpty() && to.toUtf8().size() <= kMaxLocationBytes &&
                            (to.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                             to.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) &&
                            QUrl(to).isValid() && !QUrl(to).host().isEmpty();
        if (usable) {
            v.lane = isRedirectHome(asked, to) ? Lane::MovedHome : Lane::Moved;
            v.newAddress = to;
        } else {
            v.lane = Lane::Other;
        }
    } else if (result.challenge || isBlockedStatus(s)) {
        // Tested before the 5xx branches, so a bot challenge served with 503 is Blocked rather
        // than Throttled or ServerError.
        v.lane = Lane::Blocked;
    } else if (s == 429 || (s == 503 && result.retryAfterSeconds)) {
        // A 503 without Retry-After falls through to ServerError.
        v.lane = Lane::Throttled;
    } else if (s >= 500 && s <= 599) {
        v.lane = Lane::ServerError;
    } else if (s == 404 || s == 410) {
        v.lane = Lane::Gone;
    } else {
        v.lane = Lane::Other;
    }
    return v;
}

QString laneKey(Lane lane)
{
    return QString::fromLatin1(laneKeyLatin1(lane));
}

const char* laneKeyLatin1(Lane lane)
{
    return kLanes[size_t(lane)].key;
}

std::optional<Lane> laneOfKey(QByteArrayView key)
{
    for (const LaneNames& names : kLanes)
        if (key == QLatin1String(names.key))
            return names.lane;
    return std::nullopt;
}

QString laneText(Lane lane)
{
    return QString::fromUtf8(kLanes[size_t(lane)].text);
}

bool isDeathLane(Lane lane)
{
    return lane == Lane::Gone || lane == Lane::NoSuchHost;
}

QString failureText(NetFailure failure)
{
    switch (failure) {
        case NetFailure::Timeout:
            return QStringLiteral("応答がありません");
        case NetFailure::Unreachable:
            return QStringLiteral("接続できません");
        case NetFailure::NoSuchHost:
            return QStringLiteral("ﾎｽﾄ名が存在しません");
        case NetFailure::TlsExpired:
            return QStringLiteral("証明書の期限切れ");
        case NetFailure::TlsUntrusted:
            return QStringLiteral("信頼できない証明書");
        case NetFailure::TlsWrongName:
            return QStringLiteral("別の名前の証明書");
        case NetFailure::Tls:
            return QStringLiteral("暗号化通信の失敗");
        case NetFailure::None:
        case NetFailure::Other:
            break;
    }
    return QStringLiteral("原因不明のｴﾗｰ");
}
