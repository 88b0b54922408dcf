#include "engine/Http.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>

namespace lv {

namespace {

using Failure = HttpResponse::Failure;
// More header lines than any answer of ours has; the rest are not kept.
constexpr size_t kMaxHeaders = 64;

// Each Impl passes through here before it touches curl, and several clients share the one global
// set-up.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != static_cast<unsigned char>(prefix[i])) {
            return false;
        }
    }
    return true;
}

Failure failureOf(CURLcode code, bool tooLarge) {
    switch (code) {
    case CURLE_OK: return Failure::None;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return Failure::BadRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return Failure::Connect;
    case CURLE_OPERATION_TIMEDOUT: return Failure::Timeout;
    case CURLE_FILESIZE_EXCEEDED: return Failure::TooLarge;
    case CURLE_WRITE_ERROR: return tooLarge ? Failure::TooLarge : Failure::Other;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return Failure::Tls;
    default: return Failure::Other;
    }
}

}  // namespace

struct Http::Impl {
    struct Transfer {
        unsigned id = 0;
        Callback done;
        CURL* easy = nullptr;
        size_t limit = 0;
        bool tooLarge = false;
        std::string body;
        std::string requestBody;  // curl reads it while the transfer runs
        curl_slist* requestHeaders = nullptr;
        std::map<std::string, std::string> headers;
        char errorText[CURL_ERROR_SIZE] = {};
        long timeoutMs = 0;
        std::chrono::steady_clock::time_point deadline;  // on the client's clock
        HttpResponse response;                           // filled when the transfer ends
    };

    CURLM* multi = nullptr;
    unsigned nextId = 1;
    bool polling = false;
    Clock clock;
    // Holds only transfers attached to multi. Those in the two queues below have given up their
    // easy handle.
    std::map<unsigned, std::unique_ptr<Transfer>> running;
    std::deque<std::unique_ptr<Transfer>> answered;    // complete, waiting for poll()
    std::deque<std::unique_ptr<Transfer>> delivering;  // being answered by this poll()

    Impl() {
        // Must come before any other curl call. If curl_multi_init() then fails, multi stays null
        // and start() answers each request with a failure.
        initCurlOnce();
        multi = curl_multi_init();
    }
    ~Impl() {
        // The easy handles must leave the multi handle before it is cleaned up.
        dropAll();
        if (multi) curl_multi_cleanup(multi);
    }

    std::chrono::steady_clock::time_point now() const { return clock ? clock() : std::chrono::steady_clock::now(); }

    unsigned takeId() {
        unsigned id = nextId++;
        // 0 is never handed out: when the counter wraps round past its largest value, it goes on
        // from 1.
        if (nextId == 0) nextId = 1;
        return id;
    }

    // Only queues the failure, so the callback runs in a poll() and not inside the get() that
    // failed.
    void fail(std::unique_ptr<Transfer> t, Failure failure, std::string error) {
        t->response.failure = failure;
        t->response.error = std::move(error);
        answered.push_back(std::move(t));
    }

    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // Written as a subtraction so that no sum can overflow; the first test keeps limit - n
        // from wrapping. With a limit of 100 and 90 bytes held, 10 more are accepted (90 > 90 is
        // false), but 11 are refused (90 > 89).
        if (n > t->limit || t->body.size() > t->limit - n) {
            t->tooLarge = true;
            return 0;  // aborts the transfer with CURLE_WRITE_ERROR
        }
        t->body.append(data, n);
        return n;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string line(data, n);
        // A redirect starts the headers of the next answer afresh.
        if (line.rfind("HTTP/", 0) == 0) t->headers.clear();
        const size_t colon = line.find(':');
        if (colon == std::string::npos || t->headers.size() >= kMaxHeaders) return n;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        size_t from = colon + 1, to = line.size();
        while (from < to && (line[from] == ' ' || line[from] == '\t')) ++from;
        while (to > from && (line[to - 1] == '\r' || line[to - 1] == '\n' || line[to - 1] == ' ')) --to;
        t->headers[name] = line.substr(from, to - from);
        return n;
    }

    static void freeRequest(Transfer& t) {
        if (t.requestHeaders) curl_slist_free_all(t.requestHeaders);
        t.requestHeaders = nullptr;
    }

    bool configure(Transfer& t, const HttpRequest& r) {
        CURL* e = t.easy;
        const bool https = startsWithNoCase(r.url, "https://");
        bool ok = true;
        auto set = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
        set(curl_easy_setopt(e, CURLOPT_URL, r.url.c_str()));
        set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
        // A redirect never downgrades an https request to plain http.
        set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https"));
        set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.maxRedirects > 0 ? 1L : 0L));
        set(curl_easy_setopt(e, CURLOPT_MAXREDIRS, std::max(0L, r.maxRedirects)));
        set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
        set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
        set(curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
        if (!r.caFile.empty()) set(curl_easy_setopt(e, CURLOPT_CAINFO, r.caFile.c_str()));
        // curl reads 0 as "no time-out": a caller's 0 means as short as possible.
        // The total time-out is the client's own (see expire()).
        set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, r.connectTimeoutMs)));
        // Time-outs without signals: the game's thread must never get SIGALRM.
        set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
        // The limit applies to the decoded body, so a compressed answer cannot
        // expand past it.
        set(curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""));
        set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit)));
        set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onData));
        set(curl_easy_setopt(e, CURLOPT_WRITEDATA, &t));
        set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText));
        set(curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(&t)));
        set(curl_easy_setopt(e, CURLOPT_USERAGENT, "Lumivale/1.0"));
        set(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader));
        set(curl_easy_setopt(e, CURLOPT_HEADERDATA, &t));
        for (const std::string& h : r.headers) {
            curl_slist* more = curl_slist_append(t.requestHeaders, h.c_str());
            if (!more) return false;
            t.requestHeaders = more;
        }
        if (t.requestHeaders) set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.requestHeaders));
        if (r.method != "GET") {
            t.requestBody = r.body;
            set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.requestBody.data()));
            set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.requestBody.size())));
            if (r.method != "POST") set(curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str()));
        }
        return ok;
    }

    unsigned start(const HttpRequest& r, Callback done) {
        auto t = std::make_unique<Transfer>();
        t->id = takeId();
        t->done = std::move(done);
        const unsigned id = t->id;
        if (!startsWithNoCase(r.url, "http://") && !startsWithNoCase(r.url, "https://")) {
            fail(std::move(t), Failure::BadRequest, "only http and https addresses are fetched");
            return id;
        }
        // curl takes the address as a C string: a NUL would silently cut it,
        // and spaces or control characters make it something else than asked.
        if (std::any_of(r.url.begin(), r.url.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
            fail(std::move(t), Failure::BadRequest, "the address holds a space or a control character");
            return id;
        }
        // The authorities file is opened by the TLS library on the game's
        // thread: a FIFO there would freeze the game in the handshake.
        if (struct stat st{}; !r.caFile.empty() && (::stat(r.caFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
            fail(std::move(t), Failure::Tls, "the certificate authority file " + r.caFile + " is no regular file");
            return id;
        }
        static const char* const kMethods[] = {"GET", "POST", "PUT", "PATCH", "DELETE"};
        if (std::find_if(std::begin(kMethods), std::end(kMethods), [&](const char* m) { return r.method == m; }) ==
            std::end(kMethods)) {
            fail(std::move(t), Failure::BadRequest, "the method " + r.method + " is not spoken");
            return id;
        }
        // A line break in a header would make it two headers, or a body.
        for (const std::string& h : r.headers) {
            if (h.find_first_of(std::string("\r\n\0", 3)) != std::string::npos || h.find(':') == std::string::npos) {
                fail(std::move(t), Failure::BadRequest, "a header is not one \"Name: value\" line");
                return id;
            }
        }
        // Bodies are held in memory; a limit past the address space is no limit.
        t->limit = std::min<size_t>(r.maxBodyBytes, static_cast<size_t>(INT64_MAX));
        t->easy = multi ? curl_easy_init() : nullptr;
        if (!t->easy) {
            fail(std::move(t), Failure::Other, "the HTTP client could not be set up");
            return id;
        }
        if (!configure(*t, r)) {
            curl_easy_cleanup(t->easy);
            t->easy = nullptr;
            freeRequest(*t);
            fail(std::move(t), Failure::BadRequest, "the request was refused by the HTTP library");
            return id;
        }
        if (CURLMcode mc = curl_multi_add_handle(multi, t->easy); mc != CURLM_OK) {
            curl_easy_cleanup(t->easy);
            t->easy = nullptr;
            freeRequest(*t);
            fail(std::move(t), Failure::Other, curl_multi_strerror(mc));
            return id;
        }
        t->timeoutMs = std::max(1L, r.timeoutMs);
        t->deadline = now() + std::chrono::milliseconds(t->timeoutMs);
        running.emplace(id, std::move(t));
        return id;
    }

    // Ends every transfer whose total time-out has run out on the client's
    // clock, as curl's own time-out would have.
    void expire() {
        const auto at = now();
        for (auto it = running.begin(); it != running.end();) {
            if (at < it->second->deadline) {
                ++it;
                continue;
            }
            std::unique_ptr<Transfer> t = std::move(it->second);
            it = running.erase(it);
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
            t->easy = nullptr;
            freeRequest(*t);
            t->response.failure = Failure::Timeout;
            t->response.error = "no whole answer within " + std::to_string(t->timeoutMs) + " ms";
            answered.push_back(std::move(t));
        }
    }

    void finish(CURL* easy, CURLcode code) {
        char* priv = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
        auto* raw = reinterpret_cast<Transfer*>(priv);
        auto it = raw ? running.find(raw->id) : running.end();
        curl_multi_remove_handle(multi, easy);
        if (it == running.end()) {
            curl_easy_cleanup(easy);
            return;
        }
        std::unique_ptr<Transfer> t = std::move(it->second);
        running.erase(it);
        HttpResponse& r = t->response;
        r.failure = failureOf(code, t->tooLarge);
        if (r.failure == Failure::None) {
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
            r.body = std::move(t->body);
            r.headers = std::move(t->headers);
        } else if (r.failure == Failure::TooLarge) {
            r.error = "the body is larger than " + std::to_string(t->limit) + " bytes";
        } else {
            r.error = t->errorText[0] ? t->errorText : curl_easy_strerror(code);
        }
        curl_easy_cleanup(easy);
        t->easy = nullptr;
        freeRequest(*t);
        answered.push_back(std::move(t));
    }

    void advance() {
        if (!multi || running.empty()) return;
        int stillRunning = 0;
        if (CURLMcode mc = curl_multi_perform(multi, &stillRunning); mc != CURLM_OK) {
            // The multi handle is unusable: answer everything rather than hang.
            for (auto& [id, t] : running) {
                curl_multi_remove_handle(multi, t->easy);
                curl_easy_cleanup(t->easy);
                t->easy = nullptr;
                freeRequest(*t);
                t->response.failure = Failure::Other;
                t->response.error = curl_multi_strerror(mc);
                answered.push_back(std::move(t));
            }
            running.clear();
            return;
        }
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg == CURLMSG_DONE) finish(m->easy_handle, m->data.result);
        }
        expire();
    }

    void deliver() {
        // Only what is answered now: a callback that starts a request failing
        // at once gets its answer on the next poll, not in an endless loop.
        // Appended, not swapped: answers left by a callback that threw are
        // still delivered on the next poll.
        for (auto& t : answered) delivering.push_back(std::move(t));
        answered.clear();
        while (!delivering.empty()) {
            // Taken out of the queue before the call, so the callback may cancel other requests,
            // or all of them, without destroying the response it is reading. The response lives
            // only until the callback returns.
            std::unique_ptr<Transfer> t = std::move(delivering.front());
            delivering.pop_front();
            if (t->done) t->done(t->response);
        }
    }

    static bool eraseFrom(std::deque<std::unique_ptr<Transfer>>& queue, unsigned id) {
        auto it = std::find_if(queue.begin(), queue.end(), [id](const auto& t) { return t->id == id; });
        if (it == queue.end()) return false;
        queue.erase(it);
        return true;
    }

    bool drop(unsigned id) {
        if (auto it = running.find(id); it != running.end()) {
            curl_multi_remove_handle(multi, it->second->easy);
            curl_easy_cleanup(it->second->easy);
            freeRequest(*it->second);
            running.erase(it);
            return true;
        }
        return eraseFrom(answered, id) || eraseFrom(delivering, id);
    }

    void dropAll() {
        for (auto& [id, t] : running) {
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
            freeRequest(*t);
        }
        running.clear();
        answered.clear();
        delivering.clear();
    }
};

Http& Http::instance() {
    static Http http;
    return http;
}

Http::Http() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Http::~Http() = default;

unsigned Http::send(const HttpRequest& request, Callback done) { return impl_->start(request, std::move(done)); }

unsigned Http::get(const HttpRequest& request, Callback done) {
    HttpRequest r = request;
    r.method = "GET";
    return impl_->start(r, std::move(done));
}

unsigned Http::get(const std::string& url, Callback done) {
    HttpRequest request;
    request.url = url;
    return get(request, std::move(done));
}

void Http::poll() {
    if (impl_->polling) return;
    impl_->polling = true;
    // Clears the flag even if a callback throws; otherwise every later poll() would return at
    // once.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{impl_->polling};
    impl_->advance();
    impl_->deliver();
}

// Called from a request's own callback this returns false, since that request has already left the
// queues.
bool Http::cancel(unsigned id) { return impl_->drop(id); }

void Http::cancelAll() { impl_->dropAll(); }

// A request whose callback is running is no longer counted.
size_t Http::pendingCount() const { return impl_->running.size() + impl_->answered.size() + impl_->delivering.size(); }

void Http::setClock(Clock clock) { impl_->clock = std::move(clock); }

}  // namespace lv
