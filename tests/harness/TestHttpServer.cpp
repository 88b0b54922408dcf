#include "tests/harness/TestHttpServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Answer";
    }
}

}  // namespace

TestHttpServer::TestHttpServer(Mode mode) : mode_(mode) {
    if (mode_ == Mode::Raw)
        startRaw();
    else
        startLibrary();
}

TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    std::error_code ec;
    if (!certDir_.empty()) fs::remove_all(certDir_, ec);
}

void TestHttpServer::route(const std::string& target, Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[target] = std::move(answer);
}

void TestHttpServer::release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
    }
    stopped_.notify_all();
}

void TestHttpServer::serveFolder(const fs::path& root) {
    std::lock_guard<std::mutex> lock(mutex_);
    folder_ = root;
}

int TestHttpServer::hits(const std::string& target) {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_[target];
}

int TestHttpServer::totalHits() {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& [target, count] : hits_) n += count;
    return n;
}

TestHttpServer::Seen TestHttpServer::last(const std::string& target) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = last_.find(target);
    return it == last_.end() ? Seen{} : it->second;
}

TestHttpServer::Answer TestHttpServer::lookup(const std::string& target) {
    ++requests_;
    std::lock_guard<std::mutex> lock(mutex_);
    ++hits_[target];
    if (auto it = routes_.find(target); it != routes_.end()) return it->second;
    if (!folder_.empty() && target.find("..") == std::string::npos) {
        std::ifstream in(folder_ / target.substr(target.find_first_not_of('/')), std::ios::binary);
        if (in) return {200, std::string((std::istreambuf_iterator<char>(in)), {})};
    }
    return {404, "no such page"};
}

bool TestHttpServer::waitFor(const Answer& a) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (a.ending == Ending::Stall) {
        ++stalls_;
        stopped_.wait(lock, [this] { return stop_.load(); });
        return false;
    }
    if (a.ending == Ending::Held) {
        stopped_.wait(lock, [this] { return stop_ || released_; });
        if (stop_) return false;
    }
    return !stopped_.wait_for(lock, std::chrono::milliseconds(a.delayMs), [this] { return stop_.load(); });
}

// A certificate for 127.0.0.1 signed by an authority made for this server,
// with the openssl tool.
bool TestHttpServer::makeCertificates() {
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) return false;
    certDir_ = fs::temp_directory_path() /
               ("lv-ca-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(certDir_);
    const std::string d = certDir_.string() + "/";
    std::ofstream(d + "ext.cnf") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string steps[] = {
        "openssl req -x509" + ec +
            " -days 1 -subj /CN=LumivaleTestCA -addext basicConstraints=critical,CA:TRUE"
            " -addext keyUsage=critical,keyCertSign,cRLSign -keyout " +
            d + "ca.key -out " + d + "ca.pem",
        "openssl req" + ec + " -subj /CN=127.0.0.1 -keyout " + d + "server.key -out " + d + "server.csr",
        "openssl x509 -req -in " + d + "server.csr -CA " + d + "ca.pem -CAkey " + d +
            "ca.key -CAcreateserial"
            " -days 1 -extfile " +
            d + "ext.cnf -out " + d + "server.pem",
    };
    for (const std::string& step : steps)
        if (std::system((step + " >/dev/null 2>&1").c_str()) != 0) return false;
    return true;
}

void TestHttpServer::startLibrary() {
    if (mode_ == Mode::Tls) {
        if (!makeCertificates()) return;
        const std::string cert = (certDir_ / "server.pem").string(), key = (certDir_ / "server.key").string();
        server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        {
            Seen seen{req.method, req.body, {}};
            for (const auto& [name, value] : req.headers) {
                std::string low = name;
                for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                seen.headers[low] = value;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            last_[req.target] = std::move(seen);
        }
        const Answer a = lookup(req.target);
        if (!waitFor(a)) {
            // Stopping: the connection goes without an answer.
            res.status = 503;
            return;
        }
        res.status = a.status;
        if (!a.location.empty()) res.set_header("Location", a.location);
        for (const auto& [name, value] : a.headers) res.set_header(name.c_str(), value);
        if (a.status != 204) res.set_content(a.body, "application/octet-stream");
        ++answered_;
    };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    server_->Patch(".*", handler);
    server_->Delete(".*", handler);
    // One request a connection, as the raw mode: a connection kept alive
    // would hold a worker thread while the client fetches many at once. A
    // stalled request holds its worker: enough of them that others go on.
    server_->set_keep_alive_max_count(1);
    server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
    const int port = server_->bind_to_any_port("127.0.0.1");
    if (port <= 0) return;
    port_ = port;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing to a server whose thread has not started serving:
    // wait until it has, so that the destructor can always end it.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TestHttpServer::startRaw() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 64) != 0) return;
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { runRaw(); });
}

// One thread, every connection polled: a request is read whole, answered
// when its delay is over (never when it stalls), and the connection closed.
void TestHttpServer::runRaw() {
    struct Client {
        std::string request;
        bool read = false;
        std::optional<Clock::time_point> answerAt;
        Answer answer;
    };
    std::map<int, Client> clients;
    auto send = [this](int fd, const Answer& a) {
        std::string out = "HTTP/1.1 " + std::to_string(a.status) + " " + reason(a.status) + "\r\nConnection: close\r\n";
        if (!a.location.empty()) out += "Location: " + a.location + "\r\n";
        if (a.ending == Ending::Length && a.status != 204)
            out += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
        out += "\r\n";
        if (a.status != 204) out += a.body;
        // The client may hang up on a body it does not want; that is no error here.
        for (size_t sent = 0; sent < out.size();) {
            ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ++answered_;
    };
    while (!stop_) {
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        for (const auto& [fd, c] : clients) fds.push_back({fd, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 5);
        if (fds[0].revents & POLLIN) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) clients[fd] = Client{};
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const int fd = fds[i].fd;
            char buf[4096];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                ++closedByClient_;
                ::close(fd);
                clients.erase(fd);
                continue;
            }
            Client& c = clients[fd];
            c.request.append(buf, static_cast<size_t>(n));
            if (c.read || c.request.find("\r\n\r\n") == std::string::npos) continue;
            c.read = true;
            const size_t start = c.request.find(' ') + 1;
            c.answer = lookup(c.request.substr(start, c.request.find(' ', start) - start));
            if (c.answer.ending == Ending::Stall)
                ++stalls_;
            else
                c.answerAt = Clock::now() + std::chrono::milliseconds(c.answer.delayMs);
        }
        for (auto it = clients.begin(); it != clients.end();) {
            const bool held = [&] {
                std::lock_guard<std::mutex> lock(mutex_);
                return it->second.answer.ending == Ending::Held && !released_;
            }();
            if (it->second.answerAt && !held && Clock::now() >= *it->second.answerAt) {
                send(it->first, it->second.answer);
                ::close(it->first);
                it = clients.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& [fd, c] : clients) ::close(fd);
}
