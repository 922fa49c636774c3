/*
 * Accepts connections on one thread and serves each on a thread of its own, so a held-back answer
 * does not delay other clients. A connection's bytes are gathered until a blank line ends a
 * request head; the request is recorded, the handler asked, the pause and gate waited out, and the
 * reply written as given. The request list, the open descriptors and the connection threads are
 * shared under mutex_, while stopping_ and the counters are atomics. Shutting down depends on
 * order: the accept thread ends first, then the connections.
 */
#include "support/http_test_server.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

SSL_CTX* contextOf(void* p)
{
    return static_cast<SSL_CTX*>(p);
}

// Returns a listening socket the caller must close, and throws if none can be had. Clients can
// connect from here on, even before anything accepts: the system queues them.
int listenOnLoopback(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("test server: socket");
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname then reads back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("test server: bind");
    }
    port = ntohs(address.sin_port);
    return fd;
}

SSL_CTX* serverContext(const TlsIdentity& identity)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    BIO* certBio = BIO_new_mem_buf(identity.certificatePem.data(), int(identity.certificatePem.size()));
    BIO* keyBio = BIO_new_mem_buf(identity.privateKeyPem.data(), int(identity.privateKeyPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    const bool ok =
        cert && key && SSL_CTX_use_certificate(context, cert) == 1 && SSL_CTX_use_PrivateKey(context, key) == 1;
    // The context holds its own references to both, so these are released on success too; the free
    // functions accept null when parsing failed.
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    if (!ok) {
        SSL_CTX_free(context);
        throw std::runtime_error("test server: certificate");
    }
    return context;
}

// One connection's reads and writes, plain or through TLS.
class Channel {
public:
    // Owns neither the descriptor nor the TLS session; a null ssl means plain reads and writes.
    Channel(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
    long read(char* buffer, int size)
    {
        return ssl_ ? SSL_read(ssl_, buffer, size) : recv(fd_, buffer, size_t(size), 0);
    }
    bool writeAll(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // The cap keeps the length within an int: 150000 bytes go out as 65536, 65536 and
            // 18928 when each write is taken whole. A shorter write just moves sent on by less.
            const int chunk = int(std::min<size_t>(bytes.size() - sent, 1 << 16));
            const long n = ssl_ ? SSL_write(ssl_, bytes.data() + sent, chunk)
                                : send(fd_, bytes.data() + sent, size_t(chunk), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

private:
    int fd_;
    SSL* ssl_;
};

}  // namespace

HttpTestServer::HttpTestServer(Handler handler, const TlsIdentity* tls) : handler_(std::move(handler))
{
    // A client that hangs up while TLS writes would otherwise end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls)
        tls_ = serverContext(*tls);
    // The TLS context and the socket must be ready before the thread that uses them starts.
    listenFd_ = listenOnLoopback(port_);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer()
{
    {
        // Set under the lock so that a thread in holdBack cannot test the flag, miss the
        // notification and then sleep on.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    // Wakes a blocked accept4 with an error. The descriptor is closed only after the join, so its
    // number cannot be reused while the accept thread still uses it.
    shutdown(listenFd_, SHUT_RDWR);
    acceptThread_.join();
    close(listenFd_);
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        for (int fd : openFds_)
            shutdown(fd, SHUT_RDWR);
        // No thread can be added any more. They are joined without the lock, since serve takes it
        // on its way out and would otherwise wait forever.
        threads.swap(connectionThreads_);
    }
    for (std::thread& t : threads)
        t.join();
    SSL_CTX_free(contextOf(tls_));
}

std::string HttpTestServer::url(const std::string& path) const
{
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<HttpRequest> HttpTestServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

int HttpTestServer::requestsFor(const std::string& target) const
{
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const HttpRequest& r : requests_)
        n += r.target == target;
    return n;
}

void HttpTestServer::acceptLoop()
{
    while (!stopping_) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;  // shut down
        }
        std::lock_guard lock(mutex_);
        const int number = ++connections_;
        openFds_.insert(fd);
        connectionThreads_.emplace_back([this, fd, number] { serve(fd, number); });
    }
}

bool HttpTestServer::holdBack(const HttpReply& reply)
{
    std::unique_lock lock(mutex_);
    if (reply.delayMs > 0) {
        const auto asked = std::chrono::milliseconds(reply.delayMs);
        const auto start = std::chrono::steady_clock::now();
        stopped_.wait_for(lock, asked, [this] { return bool(stopping_); });
        // A 600 ms pause that lasted 600.2 ms adds 200000 ns.
        pausesOverrunNs_ += std::chrono::nanoseconds(std::chrono::steady_clock::now() - start - asked).count();
    }
    // Opening a gate notifies nobody, so it is polled every 5 ms. The wait releases the mutex, and
    // other connections go on meanwhile.
    while (reply.gate && !reply.gate->isOpen() && !stopping_)
        stopped_.wait_for(lock, std::chrono::milliseconds(5));
    return !stopping_;
}

void HttpTestServer::serve(int fd, int number)
{
    // Pauses end when asked rather than up to 50 µs later, the system's
    // default slack: timings of clients are measured against them.
    prctl(PR_SET_TIMERSLACK, 1UL);
    SSL* ssl = nullptr;
    bool ok = true;
    if (tls_) {
        ssl = SSL_new(contextOf(tls_));
        SSL_set_fd(ssl, fd);
        ok = SSL_accept(ssl) == 1;  // fails when the client rejects the certificate
    }
    Channel channel(fd, ssl);
    std::string pending;
    char buffer[4096];
    int onConnection = 0;
    while (ok && !stopping_) {
        const size_t end = pending.find("\r\n\r\n");
        if (end == std::string::npos) {
            const long n = channel.read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            pending.append(buffer, size_t(n));
            continue;
        }
        const std::string head = pending.substr(0, end);
        // What follows the blank line stays for the next round, so requests sent together are
        // answered in turn. Requests are taken to have no body.
        pending.erase(0, end + 4);

        HttpRequest request;
        request.connection = number;
        request.onConnection = ++onConnection;
        const std::string line = head.substr(0, head.find("\r\n"));
        const size_t space1 = line.find(' ');
        const size_t space2 = line.find(' ', space1 + 1);
        request.method = line.substr(0, space1);
        // In "GET /stream HTTP/1.1" the spaces are at 3 and 11, so 7 characters from position 4
        // are taken. Without a second space the rest of the line is the target.
        request.target = space1 == std::string::npos ? std::string() : line.substr(space1 + 1, space2 - space1 - 1);
        {
            // Recorded before the handler runs, so a request still held back already counts. The
            // lock is released first, which lets the handler query the server.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const HttpReply reply = handler_(request);
        if (reply.hangUp) {
            // Closed with a reset: the client's read fails before any byte.
            const linger reset{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            break;
        }
        if (!holdBack(reply) || !channel.writeAll(reply.bytes) || reply.close)
            break;
        if (reply.endlessBody) {
            std::string filler = reply.filler.empty() ? std::string(1 << 16, 'x') : reply.filler;
            // Doubling keeps whole copies of the pattern: 3 bytes grow to 98304, the first size
            // not below 65536.
            while (filler.size() < (1 << 16))
                filler += filler;
            while (!stopping_ && channel.writeAll(filler))
                fillerSent_ += static_cast<long long>(filler.size());
            break;
        }
    }
    if (ssl)
        SSL_free(ssl);
    // Forgetting and closing the descriptor under one lock keeps the destructor from shutting down
    // a number the system has since given to something else.
    std::lock_guard lock(mutex_);
    openFds_.erase(fd);
    close(fd);
}

// The zero length tells the client where the answer ends, so the connection can stay open for its
// next request.
std::string httpAnswer(const std::string& statusLine, const std::vector<std::string>& headers)
{
    std::string answer = statusLine + "\r\n";
    for (const std::string& h : headers)
        answer += h + "\r\n";
    return answer + "Content-Length: 0\r\n\r\n";
}

int closedPort()
{
    int port = 0;
    close(listenOnLoopback(port));
    return port;
}
