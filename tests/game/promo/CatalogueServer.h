// Servers for the catalogue's tests, on 127.0.0.1 only.
//
//   CatalogueServer http;                          // plain http, answers by path
//   http.route("/moregame/main.json", {200, body});
//   http.route("/slow.png", {200, png, CatalogueServer::kStall});
//   http.hits("/moregame/main.json");              // requests for a path so far
//
//   TlsCatalogueServer https(folder);              // openssl s_server -WWW over `folder`,
//   https.caFile();                                // its certificate signed by a test CA
//
// The plain server answers each request by its path (query included), with
// "404" for a path it was not given, and closes the connection after each
// answer.
#pragma once

#include <arpa/inet.h>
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
#include <string>
#include <thread>

// Serves canned HTTP answers on a loopback port from one background thread, while the test thread
// sets up routes and reads hit counts. A connection is accepted, read up to the blank line that
// ends its headers, matched to a route, held until its answer is due, then answered and closed.
// The route and hit maps are shared by both threads and guarded by the mutex; the client map needs
// no lock because other code touches it only once the thread has been joined. For HTTPS, the
// second class makes its certificates and runs openssl as a child process, so its ok() must be
// checked before use.
class CatalogueServer {
public:
    static constexpr int kStall = -1;

    struct Answer {
        int status = 200;
        std::string body;
        int delayMs = 0;  // kStall: read the request, never answer
    };

    CatalogueServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 64);
        // The bind asked for port 0, so the kernel picked a free one; reading the address back is
        // how the real number becomes known.
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, since the thread uses the listening socket at once.
        thread_ = std::thread([this] { run(); });
    }
    ~CatalogueServer() {
        stop_ = true;
        // Joining comes before the closes, because the loop still polls these descriptors and
        // changes clients_ until it ends. The poll timeout lets it notice stop_ even when no
        // traffic arrives; answers still waiting are dropped.
        thread_.join();
        for (auto& [fd, c] : clients_) ::close(fd);
        ::close(listener_);
    }

    // Replaces an earlier answer for the same path. A request already read keeps the copy it was
    // given.
    void route(const std::string& path, Answer answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = std::move(answer);
    }
    int hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A path not requested yet gets an entry of 0 here, which leaves totalHits() unchanged.
        return hits_[path];
    }
    int totalHits() {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (auto& [p, h] : hits_) n += h;
        return n;
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return "http://" + host() + path; }

private:
    using Clock = std::chrono::steady_clock;
    struct Client {
        std::string request;
        bool read = false;
        bool stall = false;
        // Meaningful only once read is true.
        Clock::time_point answerAt;
        Answer answer;
    };

    void run() {
        while (!stop_) {
            // Rebuilt each round with the listener at index 0 and the clients after it. The 5 ms
            // timeout of the poll also paces delayed answers, which become due without any socket
            // event.
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (auto& [fd, c] : clients_) fds.push_back({fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 5);
            if (fds[0].revents & POLLIN) {
                int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) clients_[fd] = Client{};
            }
            // Walks the polled list rather than clients_, because readFrom may erase the entry. A
            // client accepted just above is not in the list and is first polled in the next round.
            for (size_t i = 1; i < fds.size(); ++i)
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) readFrom(fds[i].fd);
            for (auto it = clients_.begin(); it != clients_.end();) {
                Client& c = it->second;
                // A stalled client stays in the map, its connection open, until it hangs up or the
                // server is destroyed.
                if (c.read && !c.stall && Clock::now() >= c.answerAt) {
                    send(it->first, c.answer);
                    ::close(it->first);
                    it = clients_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    void readFrom(int fd) {
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // Zero means the peer closed its side, so an answer still waiting for it is discarded.
        if (n <= 0) {
            ::close(fd);
            clients_.erase(fd);
            return;
        }
        Client& c = clients_[fd];
        c.request.append(buf, static_cast<size_t>(n));
        // A request may arrive in several pieces, so nothing is parsed before the blank line.
        // Bytes after that, such as a body, don't count as a second request.
        if (c.read || c.request.find("\r\n\r\n") == std::string::npos) return;
        c.read = true;
        // The path lies between the first two spaces: in "GET /a?x=1 HTTP/1.1" they are at 3 and
        // 10, so start is 4 and the 6 characters "/a?x=1" are taken.
        size_t start = c.request.find(' ') + 1;
        const std::string path = c.request.substr(start, c.request.find(' ', start) - start);
        std::lock_guard<std::mutex> lock(mutex_);
        // Counted when the request is read, before any delay, so stalled and unknown paths count
        // too.
        ++hits_[path];
        auto it = routes_.find(path);
        c.answer = it != routes_.end() ? it->second : Answer{404, "no such page"};
        c.stall = c.answer.delayMs == kStall;
        c.answerAt = Clock::now() + std::chrono::milliseconds(c.stall ? 0 : c.answer.delayMs);
    }

    static void send(int fd, const Answer& a) {
        std::string out = "HTTP/1.1 " + std::to_string(a.status) + " Answer\r\nConnection: close\r\n";
        // A 204 answer has no body by the HTTP standard, so neither length nor body is sent.
        if (a.status != 204) out += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
        out += "\r\n";
        if (a.status != 204) out += a.body;
        // One call may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished
        // client into an error return instead of a SIGPIPE that would end the test process.
        for (size_t sent = 0; sent < out.size();) {
            ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::map<std::string, Answer> routes_;
    std::map<std::string, int> hits_;
    std::map<int, Client> clients_;  // the server thread's own
};

// An HTTPS server of the files in a folder, whose certificate (for the IP
// 127.0.0.1) is signed by a certificate authority made for the test. Needs
// the openssl tool; ok() is false without it.
class TlsCatalogueServer {
public:
    // Any early return leaves up_ false.
    explicit TlsCatalogueServer(const std::filesystem::path& root) {
        namespace fs = std::filesystem;
        if (std::system("command -v openssl >/dev/null 2>&1") != 0) return;
        // Process id and object address keep the folders of parallel runs and of coexisting
        // servers apart.
        dir_ = fs::temp_directory_path() / ("lv-ca-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(dir_);
        const std::string d = dir_.string() + "/";
        const std::string quiet = " >/dev/null 2>&1";
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        std::string ext = d + "ext.cnf";
        if (FILE* f = std::fopen(ext.c_str(), "w")) {
            // Clients that connect by IP check it against this subject alternative name.
            std::fputs("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n", f);
            std::fclose(f);
        }
        // The order matters: the last step signs the server's request with the CA key and
        // certificate made by the first.
        const std::string steps[] = {
            "openssl req -x509" + ec + " -days 1 -subj /CN=LumivaleTestCA -addext basicConstraints=critical,CA:TRUE"
            " -addext keyUsage=critical,keyCertSign,cRLSign -keyout " + d + "ca.key -out " + d + "ca.pem",
            "openssl req" + ec + " -subj /CN=127.0.0.1 -keyout " + d + "server.key -out " + d + "server.csr",
            "openssl x509 -req -in " + d + "server.csr -CA " + d + "ca.pem -CAkey " + d + "ca.key -CAcreateserial"
            " -days 1 -extfile " + ext + " -out " + d + "server.pem",
        };
        for (const std::string& step : steps)
            if (std::system((step + quiet).c_str()) != 0) return;

        int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
        // addr keeps the chosen port after the probe closes, so the wait loop below connects to
        // the same one.
        port_ = ntohs(addr.sin_port);
        ::close(probe);

        child_ = ::fork();
        if (child_ == 0) {
            // -WWW serves files relative to the current directory, so the child moves into root
            // first.
            if (::chdir(root.c_str()) != 0) ::_exit(127);
            const std::string accept = "127.0.0.1:" + std::to_string(port_);
            const std::string cert = d + "server.pem", key = d + "server.key";
            ::execlp("openssl", "openssl", "s_server", "-quiet", "-WWW", "-accept", accept.c_str(), "-cert",
                     cert.c_str(), "-key", key.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Waits until the child accepts connections, with up to 500 tries 10 ms apart, about 5
        // seconds of sleeping. Each try takes a new socket.
        for (int i = 0; i < 500 && !up_; ++i) {
            int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            up_ = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            ::close(s);
            if (!up_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~TlsCatalogueServer() {
        // The guard matters: kill with -1 would signal every process the user may signal. Waiting
        // afterwards reaps the child.
        if (child_ > 0) {
            ::kill(child_, SIGTERM);
            ::waitpid(child_, nullptr, 0);
        }
        // The error code overload reports a failed removal without throwing from the destructor.
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return up_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return "https://" + host() + path; }
    std::string caFile() const { return (dir_ / "ca.pem").string(); }

private:
    std::filesystem::path dir_;
    int port_ = 0;
    pid_t child_ = -1;
    bool up_ = false;
};
