// The HTTP client's requests with a method, headers and a body, against the
// tests' own server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/Http.h"
#include "tests/harness/TestHttpServer.h"

namespace {

lv::HttpResponse fetch(lv::Http& http, const lv::HttpRequest& r) {
    lv::HttpResponse out;
    bool done = false;
    http.send(r, [&](const lv::HttpResponse& a) {
        out = a;
        done = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < end) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(done);
    return out;
}

TEST(HttpMethods, EachMethodCarriesItsHeadersAndBodyAndTheAnswerItsHeaders) {
    TestHttpServer server;
    ASSERT_TRUE(server.ok());
    server.route("/echo", {201, "{\"ok\":true}", 0, TestHttpServer::Ending::Length, "", {{"Retry-After", "7"}}});
    lv::Http http;
    for (const char* method : {"POST", "PUT", "PATCH", "DELETE"}) {
        SCOPED_TRACE(method);
        lv::HttpRequest r;
        r.url = server.url("/echo");
        r.method = method;
        r.headers = {"X-Lumivale: yes", "Content-Type: application/json"};
        r.body = std::string("{\"m\":\"") + method + "\"}";
        const lv::HttpResponse a = fetch(http, r);
        EXPECT_EQ(a.status, 201);
        EXPECT_EQ(a.body, "{\"ok\":true}");
        EXPECT_EQ(a.header("retry-after"), "7");
        const TestHttpServer::Seen seen = server.last("/echo");
        EXPECT_EQ(seen.method, method);
        EXPECT_EQ(seen.body, r.body);
        EXPECT_EQ(seen.headers.at("x-lumivale"), "yes");
        EXPECT_EQ(seen.headers.at("content-type"), "application/json");
    }
    // get() is a GET whatever the request says, and sends no body.
    lv::HttpRequest r;
    r.url = server.url("/echo");
    r.method = "POST";
    r.body = "not sent";
    bool done = false;
    http.get(r, [&](const lv::HttpResponse&) { done = true; });
    while (!done) http.poll();
    EXPECT_EQ(server.last("/echo").method, "GET");
    EXPECT_EQ(server.last("/echo").body, "");
}

TEST(HttpMethods, AnUnknownMethodOrAHeaderWithALineBreakIsRefusedUnsent) {
    TestHttpServer server;
    ASSERT_TRUE(server.ok());
    lv::Http http;
    struct Case {
        const char* method;
        std::string header;
    };
    const Case cases[] = {{"TRACE", "X-Lumivale: yes"},
                          {"post", "X-Lumivale: yes"},
                          {"POST", "X-Lumivale: yes\r\nX-Other: smuggled"},
                          {"POST", std::string("X-Lumivale: a\0b", 15)},
                          {"POST", "no colon"}};
    for (const Case& c : cases) {
        lv::HttpRequest r;
        r.url = server.url("/echo");
        r.method = c.method;
        r.headers = {c.header};
        const lv::HttpResponse a = fetch(http, r);
        EXPECT_EQ(a.failure, lv::HttpResponse::Failure::BadRequest) << c.method << " " << c.header;
        EXPECT_EQ(a.status, 0);
    }
    EXPECT_EQ(server.totalHits(), 0) << "nothing reached the server";
}

}  // namespace
