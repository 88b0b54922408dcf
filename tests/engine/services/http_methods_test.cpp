// The HTTP client's requests with a method, headers and a body, against a
// server of the test's own on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "engine/Http.h"

namespace {

struct Seen {
    std::string method, body, header, type;
};

class EchoServer {
public:
    EchoServer() {
        auto record = [this](const httplib::Request& q, httplib::Response& a) {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_ = {q.method, q.body, q.get_header_value("X-Lumivale"), q.get_header_value("Content-Type")};
            a.status = 201;
            a.set_header("Retry-After", "7");
            a.set_content("{\"ok\":true}", "application/json");
        };
        server_.Post("/echo", record);
        server_.Put("/echo", record);
        server_.Patch("/echo", record);
        server_.Delete("/echo", record);
        server_.Get("/echo", record);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~EchoServer() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/echo"; }
    Seen seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    Seen seen_;
};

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
    EchoServer server;
    lv::Http http;
    for (const char* method : {"POST", "PUT", "PATCH", "DELETE"}) {
        SCOPED_TRACE(method);
        lv::HttpRequest r;
        r.url = server.url();
        r.method = method;
        r.headers = {"X-Lumivale: yes", "Content-Type: application/json"};
        r.body = std::string("{\"m\":\"") + method + "\"}";
        const lv::HttpResponse a = fetch(http, r);
        EXPECT_EQ(a.status, 201);
        EXPECT_EQ(a.body, "{\"ok\":true}");
        EXPECT_EQ(a.header("retry-after"), "7");
        EXPECT_EQ(a.header("content-type"), "application/json");
        const Seen seen = server.seen();
        EXPECT_EQ(seen.method, method);
        EXPECT_EQ(seen.body, r.body);
        EXPECT_EQ(seen.header, "yes");
        EXPECT_EQ(seen.type, "application/json");
    }
    // get() is a GET whatever the request says, and sends no body.
    lv::HttpRequest r;
    r.url = server.url();
    r.method = "POST";
    r.body = "not sent";
    bool done = false;
    http.get(r, [&](const lv::HttpResponse&) { done = true; });
    while (!done) http.poll();
    EXPECT_EQ(server.seen().method, "GET");
    EXPECT_EQ(server.seen().body, "");
}

TEST(HttpMethods, AnUnknownMethodOrAHeaderWithALineBreakIsRefusedUnsent) {
    EchoServer server;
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
        r.url = server.url();
        r.method = c.method;
        r.headers = {c.header};
        const lv::HttpResponse a = fetch(http, r);
        EXPECT_EQ(a.failure, lv::HttpResponse::Failure::BadRequest) << c.method << " " << c.header;
        EXPECT_EQ(a.status, 0);
    }
    EXPECT_EQ(server.seen().method, "") << "nothing reached the server";
}

}  // namespace
