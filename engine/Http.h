// The HTTP client: asynchronous requests driven from the frame loop.
//
//   auto& http = lv::Http::instance();
//   unsigned id = http.get("https://example.org/index.json",
//                          [](const lv::HttpResponse& r) { if (r.ok()) use(r.body); });
//   lv::HttpRequest post;
//   post.url = "https://games.example.org/v1/runs";
//   post.method = "POST";
//   post.headers = {"Content-Type: application/json", "Authorization: Bearer ..."};
//   post.body = "{...}";
//   http.send(post, [](const lv::HttpResponse& r) { ... r.header("retry-after") ... });
//   ...
//   http.poll();   // the director calls this once per frame
//
// Nothing runs behind the game's back: transfers advance and every answer is
// delivered only inside poll(), on the thread that calls it, never inside
// get() (even a request that fails at once is answered on the next poll()).
// Every request gets exactly one answer unless it is cancelled first, after
// which its callback is never called. Only http and https are spoken; HTTPS
// verifies the certificate and the host name, against the system's
// certificate authorities or the bundle a request names (a test's own
// authority), and speaks TLS 1.2 or later. Each request has a connect and a
// total time-out and a limit on the size of its body. The total time-out is
// kept by the client itself, on its clock (steady_clock unless a test sets
// one), and runs out at the first poll() past it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lv {

struct HttpRequest {
    std::string url;
    // GET, POST, PUT, PATCH or DELETE; any other is refused (BadRequest).
    std::string method = "GET";
    // Header lines of the caller's, "Name: value"; a line holding a line
    // break or a NUL is refused rather than sent as two.
    std::vector<std::string> headers;
    // Sent with every method but GET.
    std::string body;
    long connectTimeoutMs = 10000;
    long timeoutMs = 30000;  // the whole transfer, redirects included
    size_t maxBodyBytes = 8 * 1024 * 1024;
    long maxRedirects = 5;  // 0 refuses every redirect
    // A PEM file of the certificate authorities to trust instead of the
    // system's; "" = the system's. A path that is no regular file (a FIFO
    // would block the handshake) fails the request as Tls at once.
    std::string caFile;
};

struct HttpResponse {
    enum class Failure {
        None,        // an HTTP answer arrived (any status)
        BadRequest,  // the address is malformed or not http/https
        Connect,     // the host could not be resolved or refused the connection
        Timeout,     // a time-out ran out before the answer was complete
        TooLarge,    // the body grew over maxBodyBytes; the transfer was aborted
        Tls,         // the TLS handshake or the certificate check failed
        Other,
    };
    long status = 0;   // the HTTP status; 0 when no answer arrived
    std::string body;  // empty unless an answer arrived
    // The answer's headers by lower-case name (a repeated one: its last).
    std::map<std::string, std::string> headers;
    std::string error;  // empty when an answer arrived; otherwise why not
    Failure failure = Failure::None;

    // An answer with a 2xx status.
    bool ok() const { return failure == Failure::None && status >= 200 && status < 300; }
    // The value of a header (by its lower-case name), "" when absent.
    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? "" : it->second;
    }
};

class Http {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    // The game's client. Tests may make their own.
    static Http& instance();

    Http();
    ~Http();  // cancels whatever is still open, without answering
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Starts a request; returns its id, never 0.
    unsigned send(const HttpRequest& request, Callback done);
    // A GET, whatever the request's method.
    unsigned get(const HttpRequest& request, Callback done);
    unsigned get(const std::string& url, Callback done);

    // Advances every transfer and delivers the answers that are complete.
    // Callbacks may start or cancel requests; a nested poll() does nothing.
    void poll();

    // Drops a request; its callback is never called. False when it was not
    // open (answered already, cancelled, or unknown).
    bool cancel(unsigned id);
    // Cancels every request (at shutdown).
    void cancelAll();

    // Requests started and neither answered nor cancelled.
    size_t pendingCount() const;

    // The clock the total time-outs are kept on; an empty one is
    // steady_clock. A test sets its own, so that a time-out runs out when
    // the test moves it on and never because the machine was slow.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void setClock(Clock clock);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lv
