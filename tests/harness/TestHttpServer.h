// The tests' one HTTP server, on 127.0.0.1 only; nothing else is contacted.
//
//   TestHttpServer http;                                  // plain HTTP, cpp-httplib
//   http.route("/moregame/main.json", {200, body});
//   http.route("/slow.png", {200, png, 150});             // answered 150 ms late
//   http.route("/stuck.png", {200, "", 0, TestHttpServer::Ending::Stall});
//   http.hits("/moregame/main.json");                     // requests for a path so far
//   http.stalls();                                        // requests held by Stall routes so far
//   http.route("/late.png", {200, png, 0, TestHttpServer::Ending::Held});
//   http.release();                                       // held answers go now
//   http.last("/echo").method, .body, .headers["x-thing"] // the latest request for a path
//
//   TestHttpServer https(TestHttpServer::Mode::Tls);      // HTTPS, in-process
//   https.serveFolder(folder);                            // files by path
//   https.caFile();                                       // the test authority's certificate
//
//   TestHttpServer raw(TestHttpServer::Mode::Raw);        // its own socket loop
//   raw.route("/unsized", {200, big, 0, TestHttpServer::Ending::Close});
//   raw.closedByClient();                                 // connections the client dropped
//
// Routes match the request target as sent (percent escapes and query
// included); a target with no route is "404". The Http and Tls modes serve
// through cpp-httplib, which answers with a Content-Length, one request a
// connection; a stalled route there holds its request until the server
// stops. The Raw mode exists for what a library server will not do:
// a body ended by closing the connection, and counting the connections the
// client closed first. Every mode answers 302 with a Location for a route
// that names one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

class TestHttpServer {
public:
    enum class Mode { Http, Tls, Raw };
    enum class Ending {
        Length,  // a Content-Length and the body
        Close,   // the body, ended by closing the connection (Raw mode only)
        Stall,   // the request is read and never answered
        Held,    // answered, with a Content-Length, once release() is called
    };
    struct Answer {
        int status = 200;
        std::string body;
        int delayMs = 0;
        Ending ending = Ending::Length;
        std::string location = "";                        // sent as Location (for a 302)
        std::map<std::string, std::string> headers = {};  // further headers of the answer
    };
    // A request as it came (Http and Tls modes), header names in lower case.
    struct Seen {
        std::string method;
        std::string body;
        std::map<std::string, std::string> headers;
    };

    explicit TestHttpServer(Mode mode = Mode::Http);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // False when the server could not start (for Tls: no openssl tool to
    // make the certificates with).
    bool ok() const { return port_ != 0; }

    void route(const std::string& target, Answer answer);
    // Lets every Held answer go, those waiting and those to come: a test
    // orders an answer after what it does meanwhile, whatever the clock says.
    void release();
    // Every file below `root`, by its path, after the routes.
    void serveFolder(const std::filesystem::path& root);

    int hits(const std::string& target);
    // The latest request for `target` (all empty before the first).
    Seen last(const std::string& target);
    int totalHits();
    int requests() const { return requests_; }              // whole requests read
    int answered() const { return answered_; }              // answers sent
    int stalls() const { return stalls_; }                  // requests that got a Stall route
    int closedByClient() const { return closedByClient_; }  // Raw mode

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& target) const {
        return (mode_ == Mode::Tls ? "https://" : "http://") + host() + target;
    }
    // The certificate authority that signed the Tls server's certificate.
    std::string caFile() const { return (certDir_ / "ca.pem").string(); }

private:
    // What the request for `target` gets (a 404 when nothing has it); counts it.
    Answer lookup(const std::string& target);
    bool makeCertificates();
    void startLibrary();
    void startRaw();
    void runRaw();
    // Waits the answer's delay, or for good when it stalls; false when the
    // server stopped meanwhile.
    bool waitFor(const Answer& a);

    Mode mode_;
    int port_ = 0;
    std::filesystem::path certDir_;
    std::filesystem::path folder_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    bool released_ = false;
    std::mutex mutex_;
    std::condition_variable stopped_;
    std::map<std::string, Answer> routes_;
    std::map<std::string, int> hits_;
    std::map<std::string, Seen> last_;
    std::atomic<int> requests_{0}, answered_{0}, closedByClient_{0}, stalls_{0};
};
