#include "desktop/platform/UrlOpener.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxUrl = 2000;

bool isHostChar(unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; }

bool isPathChar(unsigned char c) {
    if (std::isalnum(c)) return true;
    return std::strchr("-._~!$&()*+,;=:@/?#%[]", c) != nullptr && c != '\0';
}

// Closes every descriptor from 3 up in the child: many libraries (sockets,
// the GL device, sound) open theirs inheritable, and the browser that the
// opener starts may outlive the game. Only async-signal-safe calls here.
void closeInheritedFiles(int highest) {
    if (close_range(3, ~0u, 0) == 0) return;
    for (int fd = 3; fd <= highest; ++fd) close(fd);
}

// The highest descriptor the child may have to close, found before forking.
int highestDescriptor() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 65535;
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20)) - 1;
}

// The folders of a colon-separated list, empty ones left out.
std::vector<std::string> splitFolders(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A program's full path from PATH, found before forking so that the child
// only calls exec.
std::string findProgram(const char* name) {
    const char* path = std::getenv("PATH");
    for (const std::string& dir : splitFolders(path && *path ? path : "/usr/local/bin:/usr/bin:/bin")) {
        std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

std::string findOpener() { return findProgram("xdg-open"); }

bool isSchemeName(const std::string& scheme) {
    if (scheme.empty() || scheme.size() > 64 || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
    return std::all_of(scheme.begin(), scheme.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

// A desktop entry's file name as xdg-mime prints it, without folders.
bool isEntryName(const std::string& name) {
    if (name.size() < 9 || name.size() > 255 || name.front() == '.' ||
        name.compare(name.size() - 8, 8, ".desktop") != 0)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_'; });
}

// Whether the desktop entry exists in the applications folder of an XDG
// data folder (the user's first).
bool entryExists(const std::string& name) {
    std::vector<std::string> roots;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome)
        roots.push_back(dataHome);
    else if (home && *home)
        roots.push_back(std::string(home) + "/.local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    for (const std::string& d : splitFolders(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share"))
        roots.push_back(d);
    struct stat st;
    for (const std::string& root : roots)
        if (stat((root + "/applications/").append(name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    return false;
}

// Runs the program with the arguments and returns what it printed on its
// standard output (at most `limit` bytes), or nothing when it could not be
// run, did not exit with 0 or took longer than `timeoutMs`.
bool runForOutput(const std::string& program, const std::vector<std::string>& args, std::string& out, size_t limit,
                  int timeoutMs) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const int highest = highestDescriptor();
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        dup2(fds[1], STDOUT_FILENO);
        closeInheritedFiles(highest);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    out.clear();
    bool complete = false;
    char buffer[512];
    for (int waited = 0; waited < timeoutMs;) {
        struct pollfd p = {fds[0], POLLIN, 0};
        const int step = 50;
        int ready = poll(&p, 1, step);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) {
            waited += step;
            continue;
        }
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            complete = true;
            break;
        }
        if (out.size() < limit) out.append(buffer, std::min(static_cast<size_t>(n), limit - out.size()));
    }
    close(fds[0]);
    if (!complete) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return complete && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool UrlOpener::isSafe(const std::string& url, bool allowHttp) {
    if (url.size() > kMaxUrl) return false;
    size_t p;
    if (url.rfind("https://", 0) == 0)
        p = 8;
    else if (allowHttp && url.rfind("http://", 0) == 0)
        p = 7;
    else
        return false;
    size_t hostStart = p;
    while (p < url.size() && isHostChar(static_cast<unsigned char>(url[p]))) ++p;
    size_t hostLen = p - hostStart;
    if (hostLen == 0 || url[hostStart] == '.' || url[hostStart] == '-' || url[p - 1] == '.' || url[p - 1] == '-')
        return false;
    if (p < url.size() && url[p] == ':') {
        size_t portStart = ++p;
        while (p < url.size() && std::isdigit(static_cast<unsigned char>(url[p]))) ++p;
        if (p == portStart || p - portStart > 5) return false;
    }
    if (p == url.size()) return true;
    if (url[p] != '/' && url[p] != '?' && url[p] != '#') return false;
    for (; p < url.size(); ++p)
        if (!isPathChar(static_cast<unsigned char>(url[p]))) return false;
    return true;
}

bool UrlOpener::isAppStream(const std::string& url) {
    static const std::string scheme = "appstream://";
    if (url.rfind(scheme, 0) != 0) return false;
    const std::string id = url.substr(scheme.size());
    if (id.empty() || id.size() > 255 || id.front() == '.' || id.back() == '.') return false;
    return std::all_of(id.begin(), id.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_'; });
}

std::string UrlOpener::encodeComponent(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool UrlOpener::open(const std::string& url, bool allowHttp) {
    if (!isSafe(url, allowHttp) && !isAppStream(url)) return false;
    std::string opener = findOpener();
    if (opener.empty()) return false;
    char* const argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(url.c_str()), nullptr};
    const int highest = highestDescriptor();

    // Two forks so that the browser is not our child: the middle process
    // exits at once and is reaped here, the opener is adopted by init.
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        setsid();
        pid_t grandchild = fork();
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        closeInheritedFiles(highest);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool UrlOpener::hasOpener() { return !findOpener().empty(); }

bool UrlOpener::hasSchemeHandler(const std::string& scheme) {
    if (!isSchemeName(scheme) || !hasOpener()) return false;
    const std::string mime = findProgram("xdg-mime");
    std::string out;
    if (mime.empty() || !runForOutput(mime, {"query", "default", "x-scheme-handler/" + scheme}, out, 1024, 1000))
        return false;
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
    // xdg-mime may name several entries, one a line; the first is the default.
    out = out.substr(0, out.find('\n'));
    return isEntryName(out) && entryExists(out);
}
