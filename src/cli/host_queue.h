#pragma once
// Which entry a link-check worker asks next. Never more than a set number of
// requests at once go to one host, while the other workers go on with other
// hosts; an entry told to come back later (Retry-After) is put aside until
// its time without holding its host's place; and a worker stays with the
// host it asked last while it may, so that its connection is reused.
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <queue>
#include <vector>

// "name:port" of an http or https address: the name lower-cased, the port the
// scheme's when none is given. Empty for an address without a host.
QString hostKey(const QString& url);

class HostQueue {
public:
    using Clock = std::chrono::steady_clock;

    // hostKeys[i] is the host of target i; at most perHost of a host's
    // targets are out at once.
    HostQueue(const std::vector<QString>& hostKeys, int perHost);

    // The next target to ask, waiting while every host with targets left is
    // at its limit or waiting for its time. Nothing once every target is done
    // or stop is raised. lastHost is the worker's own: the host it asked last
    // (-1 at first), kept here.
    std::optional<int> take(int& lastHost, const std::atomic<bool>& stop);
    // The target has its result.
    void done(int target);
    // The target is to be asked again, not before due.
    void retryAt(int target, Clock::time_point due);

private:
    struct Host {
        std::deque<int> waiting;  // targets not yet out
        int out = 0;              // targets out now
        bool listed = false;      // in ready_ (possibly no longer eligible)
    };
    struct Due {
        Clock::time_point at;
        int target;
        bool operator>(const Due& other) const { return at > other.at; }
    };

    bool eligible(int host) const;
    void list(int host);
    void releaseDue(Clock::time_point now);
    int takeFrom(int host);

    const int perHost_;
    std::vector<int> hostOf_;
    std::vector<Host> hosts_;
    int left_ = 0;  // targets without a result

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<int> ready_;  // hosts in turn; every eligible host is in it
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> later_;
};
