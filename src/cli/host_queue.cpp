/*
 * Hands out link check targets to several workers while limiting how many are out at once for one
 * host. A target is a position in the key list given to the constructor. Workers call take, then
 * answer each target with either done or retryAt, which frees the host's slot. Hosts with work and
 * a free slot wait their turn in ready_, and retries wait in later_ until they are due. One mutex
 * guards this state once workers run.
 */
#include "cli/host_queue.h"

#include "web/web_address.h"

#include <QHash>
#include <QUrl>

namespace {

// How often a waiting worker looks at the stop flag.
constexpr auto kStopCheck = std::chrono::milliseconds(100);

}  // namespace

// Addresses with the same host and port share a key, whatever their path. Those without a host get
// the empty key, and HostQueue treats that as one more host.
QString hostKey(const QString& url)
{
    const QUrl parsed(url);
    const QString host = parsed.host().toLower();
    if (host.isEmpty())
        return {};
    // An address of another scheme never reaches a server; it queues as http.
    const int defaultPort = webDefaultPort(parsed.scheme());
    return host + QLatin1Char(':') + QString::number(parsed.port(defaultPort != 0 ? defaultPort : 80));
}

// Numbers the hosts by first appearance: keys a, b, a give hostOf_ 0, 1, 0. A limit below 1 is
// raised to 1, as otherwise nothing could ever be taken.
HostQueue::HostQueue(const std::vector<QString>& hostKeys, int perHost)
    : perHost_(std::max(1, perHost)), left_(int(hostKeys.size()))
{
    QHash<QString, int> numbers;
    hostOf_.reserve(hostKeys.size());
    for (const QString& key : hostKeys) {
        const auto it = numbers.constFind(key);
        const int host = it != numbers.cend() ? *it : numbers.insert(key, int(hosts_.size())).value();
        if (host == int(hosts_.size()))
            hosts_.emplace_back();
        hosts_[size_t(host)].waiting.push_back(int(hostOf_.size()));
        hostOf_.push_back(host);
    }
    for (int h = 0; h < int(hosts_.size()); ++h)
        list(h);
}

bool HostQueue::eligible(int host) const
{
    const Host& h = hosts_[size_t(host)];
    return !h.waiting.empty() && h.out < perHost_;
}

// The listed flag keeps a host from standing in ready_ twice.
void HostQueue::list(int host)
{
    Host& h = hosts_[size_t(host)];
    if (!h.listed && eligible(host)) {
        h.listed = true;
        ready_.push_back(host);
    }
}

void HostQueue::releaseDue(Clock::time_point now)
{
    while (!later_.empty() && later_.top().at <= now) {
        const int target = later_.top().target;
        later_.pop();
        const int host = hostOf_[size_t(target)];
        // A due retry goes ahead of the host's targets not yet tried.
        hosts_[size_t(host)].waiting.push_front(target);
        list(host);
    }
}

int HostQueue::takeFrom(int host)
{
    Host& h = hosts_[size_t(host)];
    const int target = h.waiting.front();
    h.waiting.pop_front();
    ++h.out;
    return target;
}

std::optional<int> HostQueue::take(int& lastHost, const std::atomic<bool>& stop)
{
    std::unique_lock lock(mutex_);
    while (!stop && left_ > 0) {
        releaseDue(Clock::now());
        // A worker stays with its last host while it can. This may leave that host's place in
        // ready_ out of date, so eligibility is tested again below.
        if (lastHost >= 0 && eligible(lastHost))
            return takeFrom(lastHost);
        while (!ready_.empty()) {
            const int host = ready_.front();
            ready_.pop_front();
            if (!eligible(host)) {
                hosts_[size_t(host)].listed = false;
                continue;
            }
            const int target = takeFrom(host);
            // Still eligible: back in turn behind the others.
            if (eligible(host))
                ready_.push_back(host);
            else
                hosts_[size_t(host)].listed = false;
            lastHost = host;
            return target;
        }
        auto until = Clock::now() + kStopCheck;
        if (!later_.empty())
            until = std::min(until, later_.top().at);
        changed_.wait_until(lock, until);
    }
    return std::nullopt;
}

// Only here does left_ fall, so a target waiting for its retry keeps the workers from ending. All
// are woken, since the last target done lets every one of them leave take.
void HostQueue::done(int target)
{
    {
        std::lock_guard lock(mutex_);
        const int host = hostOf_[size_t(target)];
        --hosts_[size_t(host)].out;
        --left_;
        list(host);
    }
    changed_.notify_all();
}

void HostQueue::retryAt(int target, Clock::time_point due)
{
    {
        std::lock_guard lock(mutex_);
        const int host = hostOf_[size_t(target)];
        --hosts_[size_t(host)].out;
        later_.push({due, target});
        list(host);
    }
    changed_.notify_all();
}
