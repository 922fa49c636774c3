#pragma once
// A small HTTP/1.1 server for tests and benchmarks. It listens on 127.0.0.1
// only, on a port of its own, and answers each request with exactly the
// bytes its handler gives (so broken and hostile answers are easy to make),
// after an optional pause. Connections are kept open between requests unless
// the answer says otherwise. Destroying the server closes every connection
// at once and waits for its threads, so nothing outlives a test. An answer
// may go on with an endless body, as a hostile server would.
#include "support/test_tls.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct HttpRequest {
    std::string method;
    std::string target;  // "/path"
    int connection = 0;  // 1 for the first connection the server accepted, and so on
    int onConnection = 0;  // 1 for the first request on its connection, and so on
};

// Answers held back until the test opens it.
class Gate {
public:
    void open() { open_ = true; }
    bool isOpen() const { return open_; }

private:
    std::atomic<bool> open_{false};
};

struct HttpReply {
    std::string bytes{};           // sent exactly as given
    int delayMs = 0;               // pause before answering
    std::shared_ptr<Gate> gate{};  // when set, answers only once it is open
    bool close = false;            // closes the connection after the bytes
    bool endlessBody = false;      // after the bytes, sends filler until the client hangs up
    std::string filler{};          // what is sent over and over then; empty: 'x' bytes
    bool hangUp = false;           // sends nothing and resets the connection, as a server that dropped it
};

class HttpTestServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    // The handler runs on the server's threads, several at a time.
    explicit HttpTestServer(Handler handler, const TlsIdentity* tls = nullptr);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path, https when the server speaks TLS.
    std::string url(const std::string& path) const;

    std::vector<HttpRequest> requests() const;
    // Number of requests for this target so far.
    int requestsFor(const std::string& target) const;
    int connections() const { return connections_; }
    // Filler bytes sent after endless answers so far.
    long long fillerSent() const { return fillerSent_; }
    // How much longer than asked the answers' pauses lasted, in total: time
    // a client lost to this server rather than to itself.
    double pausesOverrunMs() const { return pausesOverrunNs_ / 1e6; }

private:
    void acceptLoop();
    void serve(int fd, int number);
    // Waits for the reply's gate and pause; false when the server stops first.
    bool holdBack(const HttpReply& reply);

    Handler handler_;
    void* tls_ = nullptr;  // SSL_CTX*
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<long long> fillerSent_{0};
    std::atomic<long long> pausesOverrunNs_{0};
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<HttpRequest> requests_;
    std::set<int> openFds_;
    std::vector<std::thread> connectionThreads_;
    std::thread acceptThread_;
};

// A whole answer: the status line, the given header lines, an empty body.
std::string httpAnswer(const std::string& statusLine, const std::vector<std::string>& headers = {});

// A port on 127.0.0.1 where nothing listens.
int closedPort();
