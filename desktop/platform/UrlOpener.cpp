#include "desktop/platform/UrlOpener.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kMaxUrl = 2000;

bool isHostChar(unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; }

bool isPathChar(unsigned char c) {
    if (std::isalnum(c)) return true;
    return std::strchr("-._~!$&()*+,;=:@/?#%[]", c) != nullptr && c != '\0';
}

// The opener's full path from PATH, found before forking so that the child
// only calls exec.
std::string findOpener() {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/xdg-open";
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return "";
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
    if (hostLen == 0 || url[hostStart] == '.' || url[hostStart] == '-' || url[p - 1] == '.' ||
        url[p - 1] == '-')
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
    return std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == '_';
    });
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
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
