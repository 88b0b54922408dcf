// The HTTP client against servers of the test's own on 127.0.0.1; nothing
// else is ever contacted. The client's time-outs are kept on a clock of the
// test's (TestClock), and answers that must come after something are held
// by the server until the test lets them go: nothing here depends on how
// fast the machine is.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "engine/Http.h"
#include "tests/harness/TestClock.h"
#include "tests/harness/TestHttpServer.h"

using lv::Http;
using lv::HttpRequest;
using lv::HttpResponse;
using Failure = lv::HttpResponse::Failure;
using Clock = std::chrono::steady_clock;

namespace {

// The size cases ask for kBigBody - 1 and kBigBody as limits, 65535 and 65536 bytes, so a single
// byte decides between TooLarge and success.
constexpr size_t kBigBody = 64 * 1024;

// The harness's server in its raw mode (bodies ended by closing, and
// connections the client drops are counted), answering by path:
//   /hello      200 "hello, world"
//   /later      200 "later", once the test releases the held answers
//   /missing    404 "no such page"
//   /big        200 with kBigBody bytes and their Content-Length
//   /unsized    200 with kBigBody bytes, no length, ended by closing
//   /redirect   302 to /hello
//   /silent     reads the request and never answers
struct TestServer : TestHttpServer {
    using Ending = TestHttpServer::Ending;
    TestServer() : TestHttpServer(Mode::Raw) {
        route("/hello", {200, "hello, world"});
        route("/later", {200, "later", 0, Ending::Held});
        route("/big", {200, std::string(kBigBody, 'x')});
        route("/unsized", {200, std::string(kBigBody, 'y'), 0, Ending::Close});
        route("/redirect", {302, "", 0, Ending::Length, "/hello"});
        route("/silent", {200, "", 0, Ending::Stall});
    }
};

// Waits for something the server's thread does; true when it came. The
// minute only ends a test that went wrong.
template <class F>
bool waitWithoutPolling(F done) {
    const auto end = Clock::now() + std::chrono::seconds(60);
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
    // Polls until `done`; true when it came (within a minute, which only
    // ends a test that went wrong).
    template <class F>
    bool until(F done) {
        const auto end = Clock::now() + std::chrono::seconds(60);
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
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            ::unsetenv(v);
        }
        ::setenv("no_proxy", "*", 1);
        http.setClock(clock.source());
    }
    TestClock clock;
    Http http;
    Loop loop{http};
    TestServer server;
};

TEST_F(HttpTest, AnswersArriveOnlyDuringPoll) {
    std::optional<HttpResponse> got;
    unsigned id = http.get(server.url("/later"), loop.into(got));
    EXPECT_NE(id, 0u);
    EXPECT_EQ(http.pendingCount(), 1u);
    // Without polling nothing is even sent. (The pause only gives a client
    // that did send a chance to be seen; no answer is waited for.)
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(server.requests(), 0);

    ASSERT_TRUE(loop.until([&] { return server.requests() > 0; }));
    // The answer leaves the server; it waits for the next poll.
    server.release();
    ASSERT_TRUE(waitWithoutPolling([&] { return server.answered() > 0; }));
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
    ASSERT_EQ(::bind(closedPort, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(closedPort, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

    // Only the request meant to time out has a short time: every other one
    // may take as long as a loaded machine makes it.
    auto request = [](std::string url, size_t maxBody = 8 * 1024 * 1024, long redirects = 5, long timeoutMs = 30000) {
        HttpRequest r;
        r.url = std::move(url);
        r.maxBodyBytes = maxBody;
        r.maxRedirects = redirects;
        r.timeoutMs = timeoutMs;
        r.connectTimeoutMs = timeoutMs;
        return r;
    };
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
        {"time-out", request(s->url("/silent"), 1024, 5, 300), 0, Failure::Timeout, ""},
        {"over the limit, length told", request(s->url("/big"), kBigBody - 1), 0, Failure::TooLarge, ""},
        {"over the limit, length untold", request(s->url("/unsized"), kBigBody - 1), 0, Failure::TooLarge, ""},
        {"at the limit", request(s->url("/unsized"), kBigBody), 200, Failure::None, std::string(kBigBody, 'y')},
    };
    // All at once, as the catalogue fetches its pictures. Everything but the
    // silent request is answered while the clock stands still; then the
    // clock passes its 300 ms.
    std::vector<std::optional<HttpResponse>> got(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) http.get(cases[i].request, loop.into(got[i]));
    ASSERT_TRUE(loop.until([&] { return http.pendingCount() == 1 && server.hits("/silent") == 1; }));
    clock.advance(std::chrono::milliseconds(299));
    loop.poll();
    EXPECT_EQ(http.pendingCount(), 1u) << "ran out before its time";
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(loop.until([&] { return http.pendingCount() == 0; }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(got[i].has_value());
        EXPECT_EQ(got[i]->status, c.status);
        EXPECT_EQ(got[i]->failure, c.failure);
        EXPECT_EQ(got[i]->body, c.body);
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
    ASSERT_TRUE(loop.until([&] { return server.requests() >= 3; }));

    EXPECT_TRUE(http.cancel(a));
    EXPECT_TRUE(http.cancel(b));
    EXPECT_FALSE(http.cancel(a));
    EXPECT_FALSE(http.cancel(0));
    ASSERT_TRUE(loop.until([&] { return kept.has_value(); }));
    // /later's answer is let go after its cancel (the server either sends it
    // or finds the connection closed), and the silent one's time runs out:
    // still nothing for either.
    server.release();
    ASSERT_TRUE(waitWithoutPolling([&] { return server.answered() + server.closedByClient() >= 3; }));
    clock.advance(std::chrono::minutes(1));
    for (int i = 0; i < 20; ++i) loop.poll();
    EXPECT_FALSE(silent.has_value());
    EXPECT_FALSE(later.has_value());
    EXPECT_EQ(http.pendingCount(), 0u);
    // The silent request's connection is really closed.
    EXPECT_TRUE(waitWithoutPolling([&] { return server.closedByClient() >= 1; }));
}

TEST_F(HttpTest, ShutdownDropsEverythingWithoutAnswering) {
    std::optional<HttpResponse> r1, r2, r3, r4;
    {
        Http local;
        Loop l{local};
        local.get(server.url("/silent"), l.into(r1));
        local.get(server.url("/silent"), l.into(r2));
        ASSERT_TRUE(l.until([&] { return server.requests() >= 2; }));
        local.get("ftp://127.0.0.1/", l.into(r3));  // failed at once, not yet delivered
        EXPECT_EQ(local.pendingCount(), 3u);

        local.cancelAll();
        EXPECT_EQ(local.pendingCount(), 0u);
        for (int i = 0; i < 20; ++i) l.poll();
        local.get(server.url("/silent"), l.into(r4));
        ASSERT_TRUE(l.until([&] { return server.requests() >= 3; }));
    }  // destroyed with one request open
    EXPECT_FALSE(r1 || r2 || r3 || r4);
    EXPECT_TRUE(waitWithoutPolling([&] { return server.closedByClient() >= 3; }));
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

// HTTPS checks the certificate: one signed by an authority the system does
// not know, though the host name is right, is refused, unless the request
// trusts that authority. Runs only where the openssl tool is installed.
TEST_F(HttpTest, HttpsRefusesAnUntrustedCertificate) {
    TestHttpServer https(TestHttpServer::Mode::Tls);
    if (!https.ok()) GTEST_SKIP() << "no openssl tool to make the test's certificates with";
    https.route("/", {200, "secret"});
    std::optional<HttpResponse> got;
    http.get(https.url("/"), loop.into(got));
    ASSERT_TRUE(loop.until([&] { return got.has_value(); }));
    EXPECT_EQ(got->failure, Failure::Tls) << got->error;
    EXPECT_EQ(got->status, 0);
    EXPECT_TRUE(got->body.empty());
    // Trusted once the request names the test's authority.
    std::optional<HttpResponse> trusted;
    HttpRequest r;
    r.url = https.url("/");
    r.caFile = https.caFile();
    http.get(r, loop.into(trusted));
    ASSERT_TRUE(loop.until([&] { return trusted.has_value(); }));
    EXPECT_EQ(trusted->status, 200) << trusted->error;
    EXPECT_EQ(trusted->body, "secret");
}

}  // namespace
