// The HTTP client against servers of the test's own on 127.0.0.1; nothing
// else is ever contacted.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/Http.h"

namespace fs = std::filesystem;
using lv::Http;
using lv::HttpRequest;
using lv::HttpResponse;
using Failure = lv::HttpResponse::Failure;
using Clock = std::chrono::steady_clock;

namespace {

// The size cases ask for kBigBody - 1 and kBigBody as limits, 65535 and 65536 bytes, so a single
// byte decides between TooLarge and success.
constexpr size_t kBigBody = 64 * 1024;

// A listening socket on 127.0.0.1 and a thread that answers by path:
//   /hello      200 "hello, world"
//   /later      200 "later", 40 ms after the request came in
//   /missing    404 "no such page"
//   /big        200 with kBigBody bytes and their Content-Length
//   /unsized    200 with kBigBody bytes, no length, ended by closing
//   /redirect   302 to /hello
//   /silent     reads the request and never answers
class TestServer {
public:
    // Binds to port 0, so the kernel picks a free port and parallel runs do not collide. The
    // socket listens before the constructor returns, so a client may connect at once: its
    // connection waits in the backlog until run() accepts it.
    TestServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listener_, 16) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        }
        // The port was left at 0 in addr, so the number the kernel chose has to be read back
        // before url() can name it.
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, because run() uses listener_ from its first turn. The other members
        // already have their initial values when the constructor body runs.
        thread_ = std::thread([this] { run(); });
    }
    // The order matters: run() sees stop_ after its current turn, and once it is joined clients_
    // belongs to this thread. Closing the sockets before the join would leave run() polling
    // descriptors that are gone. Connections closed here do not count in closedByClient_.
    ~TestServer() {
        stop_ = true;
        thread_.join();
        for (auto& [fd, c] : clients_) ::close(fd);
        ::close(listener_);
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Counts requests whose header arrived in full, /silent included. A followed /redirect counts
    // twice, since the client comes back for /hello.
    int requests() const { return requests_; }
    int answered() const { return answered_; }
    // Counts connections that ended from the client's side while the server still held them; those
    // the server closes after an answer are not in it.
    int closedByClient() const { return closedByClient_; }

private:
    struct Client {
        std::string request;
        bool done = false;  // answered or deliberately silent
        // Empty until the header is complete, and left empty for /silent, so run() passes over
        // that connection in its answering loop.
        std::optional<Clock::time_point> answerAt;
        std::string path;
    };

    // One thread serves every connection. Each turn rebuilds the poll list with the listener at
    // index 0 and the clients behind it, then accepts, reads and answers. The 5 ms limit on poll()
    // bounds how late a due answer goes out or stop_ is noticed when the sockets are quiet.
    void run() {
        while (!stop_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (auto& [fd, c] : clients_) fds.push_back({fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 5);
            if (fds[0].revents & POLLIN) {
                int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                // The new client is not in this turn's fds; its request is read on the next turn.
                if (fd >= 0) clients_[fd] = Client{};
            }
            // Walks fds and not clients_, because readFrom() may erase the entry it is given,
            // which would break an iterator on the map.
            for (size_t i = 1; i < fds.size(); ++i) {
                // A hang-up or an error is read as well: recv() then reports the end, and
                // readFrom() drops the client. Otherwise poll() would return at once for that
                // descriptor on every turn.
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) readFrom(fds[i].fd);
            }
            for (auto it = clients_.begin(); it != clients_.end();) {
                Client& c = it->second;
                // Closing after the answer is what ends the /unsized body for the client. The
                // erase hands back the next iterator, since the current one is no longer valid.
                if (c.answerAt && Clock::now() >= *c.answerAt) {
                    answer(it->first, c.path);
                    ::close(it->first);
                    it = clients_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    // Takes one piece of a request and schedules the answer once the header is complete. It sends
    // nothing itself, so a delayed answer does not hold up the other connections.
    void readFrom(int fd) {
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        Client& c = clients_[fd];
        // Zero is an orderly close and a negative result an error; both count as the client having
        // left. The reference c is dead after the erase, hence the return.
        if (n <= 0) {
            ++closedByClient_;
            ::close(fd);
            clients_.erase(fd);
            return;
        }
        c.request.append(buf, static_cast<size_t>(n));
        // A header may come in several pieces, so the text is gathered until its blank line. Once
        // done is set, further bytes are ignored and a request cannot be counted twice.
        if (c.done || c.request.find("\r\n\r\n") == std::string::npos) return;
        c.done = true;
        ++requests_;
        // For "GET /hello HTTP/1.1" the first space is at 3, so start is 4; the next space is at
        // 10, and the 6 characters between them are "/hello".
        size_t start = c.request.find(' ') + 1;
        c.path = c.request.substr(start, c.request.find(' ', start) - start);
        if (c.path == "/silent") return;
        // A delay of 0 is already due when run() reaches its answering loop, so such a request is
        // answered in the same turn.
        c.answerAt = Clock::now() + std::chrono::milliseconds(c.path == "/later" ? 40 : 0);
    }

    void answer(int fd, const std::string& path) {
        std::string status = "200 OK", body, extra;
        bool withLength = true;
        if (path == "/hello") {
            body = "hello, world";
        } else if (path == "/later") {
            body = "later";
        } else if (path == "/big") {
            body.assign(kBigBody, 'x');
        } else if (path == "/unsized") {
            body.assign(kBigBody, 'y');
            // Without a length the client learns the size only as bytes arrive, so its limit has
            // to work on the running total and not on a header.
            withLength = false;
        } else if (path == "/redirect") {
            status = "302 Found";
            // The target has no host, so the client must resolve it against the address it asked,
            // which leads back to this server.
            extra = "Location: /hello\r\n";
        } else {
            status = "404 Not Found";
            body = "no such page";
        }
        // Each answer ends its connection, so a following request, also the second half of a
        // redirect, arrives on a new one.
        std::string out = "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + extra;
        if (withLength) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        out += "\r\n" + body;
        // The client may hang up on a body it does not want; that is no error here.
        for (size_t sent = 0; sent < out.size();) {
            // send() may take less than it was offered, so the loop goes on from what was
            // accepted. Without MSG_NOSIGNAL, writing to a connection the client has closed would
            // raise SIGPIPE and end the whole test program.
            ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        // Counted also when the client hung up half way: it tells that the server is through with
        // the request, not that the body arrived.
        ++answered_;
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    // The flag and the counters are atomic because the test thread and the server thread both
    // touch them while the server runs.
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0}, answered_{0}, closedByClient_{0};
    std::map<int, Client> clients_;  // the server thread's own
};

// Waits a bounded time for something another thread does; true when it came.
template <class F>
bool waitWithoutPolling(F done) {
    // The name holds the point: http.poll() is not called in here, so whatever comes true does so
    // without the client's help. The condition is tested before the clock, so one that already
    // holds succeeds at once.
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The engine's side of a frame loop: answers must come only while it polls.
struct Loop {
    // The callbacks made by into() keep a pointer to this Loop and a reference to their slot, so
    // both must stay in place for as long as a request may still be answered.
    Http& http;
    bool polling = false;
    std::thread::id engineThread = std::this_thread::get_id();

    void poll() {
        polling = true;
        http.poll();
        polling = false;
    }
    // Polls until `done` or the limit; true when done came.
    template <class F>
    bool until(F done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        // The condition is tested before each poll, so polling stops as soon as it holds. A
        // condition that is always false turns this into polling for a fixed time, which the
        // cancel and shutdown tests use.
        const auto end = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > end) return false;
            poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // A callback that records the answer and checks where it was delivered.
    Http::Callback into(std::optional<HttpResponse>& slot) {
        return [this, &slot](const HttpResponse& r) {
            // polling is true just between the two assignments in poll(), so a callback run from
            // get(), cancel() or a destructor fails here.
            EXPECT_TRUE(polling) << "answered outside poll()";
            EXPECT_EQ(std::this_thread::get_id(), engineThread);
            EXPECT_FALSE(slot.has_value()) << "answered twice";
            slot = r;
        };
    }
};

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A proxy from the environment would take loopback requests elsewhere.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                              "all_proxy", "ALL_PROXY"}) {
            ::unsetenv(v);
        }
        ::setenv("no_proxy", "*", 1);
    }
    // The order of the members counts: loop refers to http and is built after it. Destruction runs
    // backwards, so the server thread is joined first, while the client still exists.
    Http http;
    Loop loop{http};
    TestServer server;
};

TEST_F(HttpTest, AnswersArriveOnlyDuringPoll) {
    std::optional<HttpResponse> got;
    unsigned id = http.get(server.url("/later"), loop.into(got));
    EXPECT_NE(id, 0u);
    EXPECT_EQ(http.pendingCount(), 1u);
    // Without polling nothing is even sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // In 30 ms the server's loop has turned several times, so a request sent by get() itself would
    // have been counted by now.
    EXPECT_EQ(server.requests(), 0);

    ASSERT_TRUE(loop.until([&] { return server.requests() > 0; }));
    // The server answers 40 ms later; the answer waits for the next poll.
    ASSERT_TRUE(waitWithoutPolling([&] { return server.answered() > 0; }));
    // Gives the bytes of the answer time to reach the client's socket, so that the empty slot
    // below shows delivery waiting for poll() and not for the network.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(got.has_value());

    ASSERT_TRUE(loop.until([&] { return got.has_value(); }));
    EXPECT_TRUE(got->ok());
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, "later");
    EXPECT_EQ(http.pendingCount(), 0u);
}

TEST_F(HttpTest, DeliversStatusBodyOrFailure) {
    TestServer* s = &server;
    // A port that is bound but not listening refuses connections at once.
    int closedPort = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The socket stays open until the end of the test, so no other program can take the port and
    // start accepting on it.
    ASSERT_EQ(::bind(closedPort, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(closedPort, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

    // The limits default to 8 MiB and five redirects, which the small answers do not reach. The
    // 300 ms time-outs keep the /silent case short, yet leave the others ample time on loopback.
    auto request = [](std::string url, size_t maxBody = 8 * 1024 * 1024, long redirects = 5) {
        HttpRequest r;
        r.url = std::move(url);
        r.maxBodyBytes = maxBody;
        r.maxRedirects = redirects;
        r.timeoutMs = 300;
        r.connectTimeoutMs = 300;
        return r;
    };
    // Status and body are what the caller sees: after a failure the status is 0 and the body
    // empty, even where the server sent 200 and part of a body. A 404 or an unfollowed 302 is an
    // answer, not a failure.
    const struct {
        const char* what;
        HttpRequest request;
        long status;
        Failure failure;
        std::string body;
    } cases[] = {
        {"success", request(s->url("/hello")), 200, Failure::None, "hello, world"},
        {"not found", request(s->url("/missing")), 404, Failure::None, "no such page"},
        {"redirect followed", request(s->url("/redirect")), 200, Failure::None, "hello, world"},
        {"redirect refused", request(s->url("/redirect"), 1024, 0), 302, Failure::None, ""},
        {"refused", request(refused), 0, Failure::Connect, ""},
        {"time-out", request(s->url("/silent")), 0, Failure::Timeout, ""},
        {"over the limit, length told", request(s->url("/big"), kBigBody - 1), 0,
         Failure::TooLarge, ""},
        {"over the limit, length untold", request(s->url("/unsized"), kBigBody - 1), 0,
         Failure::TooLarge, ""},
        {"at the limit", request(s->url("/unsized"), kBigBody), 200, Failure::None,
         std::string(kBigBody, 'y')},
    };
    // All at once, as the catalogue fetches its pictures.
    std::vector<std::optional<HttpResponse>> got(std::size(cases));
    // got has its full size before the first request, because each callback holds a reference to
    // its element; a vector that grew here would move them.
    for (size_t i = 0; i < std::size(cases); ++i) http.get(cases[i].request, loop.into(got[i]));
    ASSERT_TRUE(loop.until([&] { return http.pendingCount() == 0; }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(got[i].has_value());
        EXPECT_EQ(got[i]->status, c.status);
        EXPECT_EQ(got[i]->failure, c.failure);
        EXPECT_EQ(got[i]->body, c.body);
        // ok() asks for more than a missing failure: the 404 and the 302 have Failure::None and
        // still are not ok.
        EXPECT_EQ(got[i]->ok(), c.status == 200 && c.failure == Failure::None);
        EXPECT_EQ(got[i]->error.empty(), c.failure == Failure::None) << got[i]->error;
    }
    ::close(closedPort);
}

TEST_F(HttpTest, RefusesAddressesThatAreNotPlainHttp) {
    const struct {
        const char* what;
        std::string url;
    } cases[] = {
        {"empty", ""},
        {"no scheme", "127.0.0.1/hello"},
        {"file", "file:///etc/passwd"},
        {"ftp", "ftp://127.0.0.1/"},
        {"space", server.url("/hello world")},
        {"NUL cutting the address", server.url("/hello") + std::string(1, '\0') + "x"},
        {"new line", server.url("/hello\r\nX-Injected: 1")},
        {"malformed port", "http://127.0.0.1:99999999/"},
    };
    // The cases with a space, a NUL and a line break point at the running server, so they would be
    // counted there if the client cut or escaped the address instead of refusing it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<HttpResponse> got;
        http.get(c.url, loop.into(got));
        // A refusal known at once still waits for poll(), so a caller need not expect its callback
        // to run before get() has returned.
        EXPECT_FALSE(got.has_value()) << "answered inside get()";
        ASSERT_TRUE(loop.until([&] { return got.has_value(); }));
        EXPECT_EQ(got->failure, Failure::BadRequest) << got->error;
        EXPECT_FALSE(got->error.empty());
        EXPECT_FALSE(got->ok());
    }
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(HttpTest, CancelledRequestsAreNeverAnswered) {
    std::optional<HttpResponse> silent, later, kept;
    unsigned a = http.get(server.url("/silent"), loop.into(silent));
    unsigned b = http.get(server.url("/later"), loop.into(later));
    http.get(server.url("/hello"), loop.into(kept));
    // All three have to be at the server first, so that cancelling has open connections to close.
    // /later still has most of its 40 ms to go, which leaves time to cancel it.
    ASSERT_TRUE(loop.until([&] { return server.requests() >= 3; }));

    EXPECT_TRUE(http.cancel(a));
    EXPECT_TRUE(http.cancel(b));
    // An id is good for one cancel, and 0 is not the id of a request.
    EXPECT_FALSE(http.cancel(a));
    EXPECT_FALSE(http.cancel(0));
    ASSERT_TRUE(loop.until([&] { return kept.has_value(); }));
    // Long past the answer of /later: still nothing for the cancelled ones.
    loop.until([] { return false; }, std::chrono::milliseconds(120));
    EXPECT_FALSE(silent.has_value());
    EXPECT_FALSE(later.has_value());
    EXPECT_EQ(http.pendingCount(), 0u);
    // The silent request's connection is really closed.
    EXPECT_TRUE(waitWithoutPolling([&] { return server.closedByClient() >= 1; }));
}

TEST_F(HttpTest, ShutdownDropsEverythingWithoutAnswering) {
    std::optional<HttpResponse> r1, r2, r3, r4;
    {
        // Lives in a block of its own, so its destructor runs while the server can still see the
        // connection close. The slots are outside, since they are read after the client is gone.
        Http local;
        Loop l{local};
        local.get(server.url("/silent"), l.into(r1));
        local.get(server.url("/silent"), l.into(r2));
        ASSERT_TRUE(l.until([&] { return server.requests() >= 2; }));
        local.get("ftp://127.0.0.1/", l.into(r3));  // failed at once, not yet delivered
        // Two open requests and the refused one make three: a failure counts as pending until it
        // has been delivered.
        EXPECT_EQ(local.pendingCount(), 3u);

        local.cancelAll();
        EXPECT_EQ(local.pendingCount(), 0u);
        // Polling on gives an answer that survived cancelAll() the chance to show itself, above
        // all the refusal meant for r3.
        l.until([] { return false; }, std::chrono::milliseconds(50));
        // The client stays usable after cancelAll(); this request brings the server's count from 2
        // to 3.
        local.get(server.url("/silent"), l.into(r4));
        ASSERT_TRUE(l.until([&] { return server.requests() >= 3; }));
    }  // destroyed with one request open
    EXPECT_FALSE(r1 || r2 || r3 || r4);
    EXPECT_TRUE(waitWithoutPolling([&] { return server.closedByClient() >= 3; }));
    // Two connections closed by cancelAll() and one by the destructor; the ftp address did not
    // open one. The wait above accepts more than three, so the exact count is checked here.
    EXPECT_EQ(server.closedByClient(), 3);
}

TEST_F(HttpTest, CallbacksMayStartAndCancelRequests) {
    std::optional<HttpResponse> second, third, doomed;
    // The first callback captures this by reference, because the request it cancels is started
    // after it. The callback runs in a later poll(), when the id has been filled in.
    unsigned doomedId = 0;
    std::optional<HttpResponse> first;
    http.get(server.url("/hello"), [&](const HttpResponse& r) {
        first = r;
        // Start the next step of a chain, as the catalogue does after its index.
        http.get(server.url("/missing"), loop.into(second));
        // Needs no network to fail, so its answer is the one a nested poll() would most readily
        // deliver.
        http.get("ftp://127.0.0.1/", loop.into(third));
        EXPECT_TRUE(http.cancel(doomedId));
        // Called on http and not through loop, whose poll() would set polling back to false while
        // the outer one is still delivering.
        http.poll();  // nested: does nothing, delivers nothing
        EXPECT_FALSE(third.has_value());
    });
    doomedId = http.get(server.url("/silent"), loop.into(doomed));
    ASSERT_TRUE(loop.until([&] { return second.has_value() && third.has_value(); }));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->body, "hello, world");
    EXPECT_EQ(second->status, 404);
    EXPECT_EQ(third->failure, Failure::BadRequest);
    EXPECT_FALSE(doomed.has_value());
    EXPECT_EQ(http.pendingCount(), 0u);
}

// HTTPS checks the certificate: a self-signed one, though the host name is
// right, is refused, unless the request trusts it as its authority. Runs
// only where the openssl tool is installed.
TEST_F(HttpTest, HttpsRefusesAnUntrustedCertificate) {
    if (::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl";
    // The process id keeps test runs going on side by side out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("lv-https-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    // The key is left without a passphrase, so the server does not stop to ask for one. The
    // certificate names the IP address as an alternative name, so the host check passes and trust
    // alone decides.
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                             "-nodes -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 "
                             "-keyout " + key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(::system(make.c_str()), 0);

    // A free port: bind to port 0, read it, let go of it for the TLS server.
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    ::close(probe);

    // The child becomes the TLS server. If exec fails it leaves through _exit(), which skips the
    // exit handlers and buffered output inherited from the test program.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string accept = "127.0.0.1:" + std::to_string(port);
        ::execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(),
                 "-cert", cert.c_str(), "-key", key.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait until it listens.
    bool up = false;
    // Up to 500 tries 10 ms apart, about five seconds. Each try takes a new socket, since one
    // whose connect() failed cannot be relied on for another.
    for (int i = 0; i < 500 && !up; ++i) {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        up = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(s);
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // From here to the clean-up the checks are EXPECT and not ASSERT: an ASSERT would return at
    // once and leave the child running and the folder behind. Hence also the tests of got and
    // trusted before they are read.
    if (up) {
        std::optional<HttpResponse> got;
        http.get("https://127.0.0.1:" + std::to_string(port) + "/", loop.into(got));
        EXPECT_TRUE(loop.until([&] { return got.has_value(); }));
        if (got) {
            EXPECT_EQ(got->failure, Failure::Tls) << got->error;
            EXPECT_EQ(got->status, 0);
            EXPECT_TRUE(got->body.empty());
        }
        // Trusted once the request names the certificate as its authority.
        std::optional<HttpResponse> trusted;
        HttpRequest r;
        r.url = "https://127.0.0.1:" + std::to_string(port) + "/";
        r.caFile = cert;
        http.get(r, loop.into(trusted));
        EXPECT_TRUE(loop.until([&] { return trusted.has_value(); }));
        if (trusted) EXPECT_EQ(trusted->status, 200) << trusted->error;
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    fs::remove_all(dir);
    // Comes last, when the child has been reaped and the folder removed, so failing here leaves
    // nothing behind.
    ASSERT_TRUE(up) << "the TLS server did not start";
}

}  // namespace
