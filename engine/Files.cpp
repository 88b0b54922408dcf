#include "engine/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace lv {

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

bool isRegularFile(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An installed executable finds its data beside it, whatever the prefix:
// <prefix>/bin/lumivale reads <prefix>/share/lumivale/.
std::string installedDataDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    fs::path data = exe.parent_path().parent_path() / "share" / "lumivale";
    return isDirectory(data.string()) ? withSlash(data.string()) : "";
}

// A folder the game can keep files in: made when missing, a directory (not
// a file, a loop of links or a folder of the kernel's), and one a file can
// be made in.
bool usableFolder(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!isDirectory(dir) || ::access(dir.c_str(), W_OK | X_OK) != 0) return false;
    std::string probe = withSlash(dir) + ".lumivale-probe-XXXXXX";
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

bool isAbsolute(const char* p) { return p && p[0] == '/'; }

// The home folders to try: $HOME when it is an absolute path, then the one
// the password database gives for this user.
std::vector<std::string> homeFolders() {
    std::vector<std::string> out;
    if (const char* home = std::getenv("HOME"); isAbsolute(home)) out.push_back(home);
    if (struct passwd* pw = ::getpwuid(::getuid()); pw && isAbsolute(pw->pw_dir)) {
        if (out.empty() || fs::path(out[0]).lexically_normal() != fs::path(pw->pw_dir).lexically_normal())
            out.push_back(pw->pw_dir);
    }
    return out;
}

// "<base>/lumivale/" for the first usable base: $<variable> when absolute,
// then "<home>/<fallback>" for each home folder. With none usable, the first
// candidate is kept and `problem` says why nothing can be saved.
std::string xdgFolder(const char* variable, const char* fallback, std::string& problem) {
    std::vector<std::string> candidates;
    const char* value = std::getenv(variable);
    if (isAbsolute(value)) candidates.push_back(withSlash(value) + "lumivale/");
    for (const std::string& home : homeFolders()) candidates.push_back(withSlash(home) + fallback + "/lumivale/");
    for (const std::string& c : candidates) {
        if (usableFolder(c)) {
            problem.clear();
            return c;
        }
    }
    if (candidates.empty()) {
        problem = std::string("no folder for the game's files: ") + variable + " and HOME are unset or relative";
        return "";
    }
    problem = "no usable folder for the game's files: " + candidates[0] + " cannot be made or written";
    return candidates[0];
}

constexpr const char* kTempMark = ".tmp-";

// Writes under way in this process; its own temporaries are stale only
// while there are none.
int writesInFlight = 0;

// The process id in a temporary's name "<name>.tmp-<pid>-XXXXXX", or 0 when
// the name is not one of writeAtomic's.
pid_t temporaryWriter(const std::string& name) {
    size_t at = name.rfind(kTempMark);
    if (at == std::string::npos || at == 0) return 0;
    const char* p = name.c_str() + at + std::strlen(kTempMark);
    char* end = nullptr;
    errno = 0;
    long pid = std::strtol(p, &end, 10);
    if (errno != 0 || end == p || pid <= 0 || pid > 0x3fffffff || *end != '-') return 0;
    if (std::strlen(end + 1) != 6) return 0;
    return static_cast<pid_t>(pid);
}

bool isRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

Files& Files::instance() {
    static Files files;
    return files;
}

Files::Files() {
    // LUMIVALE_RESOURCES lets a packager or a test point at another folder.
    if (const char* env = std::getenv("LUMIVALE_RESOURCES"); env && *env) {
        searchPaths_.push_back(withSlash(env));
    }
    // An installed game reads its installed data only, never a build tree
    // that happens to lie where it was built.
    std::string installed = installedDataDir();
    if (!installed.empty()) searchPaths_.push_back(installed);
#ifdef LUMIVALE_RES_DIR
    if (installed.empty() && isDirectory(LUMIVALE_RES_DIR)) searchPaths_.push_back(withSlash(LUMIVALE_RES_DIR));
#endif
#ifdef LUMIVALE_DATA_DIR
    searchPaths_.push_back(withSlash(LUMIVALE_DATA_DIR));
#endif
}

void Files::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_.clear();
    for (auto& p : paths) searchPaths_.push_back(withSlash(std::move(p)));
}

void Files::addSearchPath(const std::string& path, bool front) {
    std::string p = withSlash(path);
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), p);
    } else {
        searchPaths_.push_back(p);
    }
}

std::string Files::fullPath(const std::string& name) const {
    if (name.empty()) return "";
    if (name.front() == '/') return isRegularFile(name) ? name : "";
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

bool Files::exists(const std::string& name) const { return !fullPath(name).empty(); }

std::vector<uint8_t> Files::readAll(const std::string& pathOrName, size_t maxBytes) const {
    std::string path = fullPath(pathOrName);
    if (path.empty()) return {};
    return readRegularFile(path, maxBytes).value_or(std::vector<uint8_t>{});
}

std::string Files::readText(const std::string& pathOrName, size_t maxBytes) const {
    auto bytes = readAll(pathOrName, maxBytes);
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::vector<uint8_t>> Files::readRegularFile(const std::string& path, size_t maxBytes, std::string* error,
                                                           bool cutLonger) {
    auto fail = [error](const std::string& why) -> std::optional<std::vector<uint8_t>> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Non-blocking, so that opening a FIFO with no writer returns at once;
    // it is refused below like every other file that is not a regular one.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("is not a regular file");
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes && !cutLonger) {
        ::close(fd);
        return fail("is larger than " + std::to_string(maxBytes) + " bytes");
    }
    // The size is only a hint (the file may grow while it is read): the
    // read itself stops one byte past the limit.
    std::vector<uint8_t> data(std::min<size_t>(static_cast<size_t>(st.st_size), maxBytes) + 1);
    size_t got = 0;
    while (got < data.size()) {
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::string why = std::strerror(errno);
            ::close(fd);
            return fail(why);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
        if (got == data.size() && got <= maxBytes) data.resize(std::min(data.size() * 2, maxBytes + 1));
    }
    ::close(fd);
    if (got > maxBytes) {
        if (!cutLonger) return fail("is larger than " + std::to_string(maxBytes) + " bytes");
        got = maxBytes;
    }
    data.resize(got);
    return data;
}

void Files::setWritableDir(const std::string& dir) {
    // Kept absolute: the player's files are opened by path, and a relative
    // name would also be looked for along the resource search paths.
    std::error_code ec;
    fs::path p = dir.empty() ? fs::path() : fs::absolute(dir, ec);
    writableDir_ = withSlash(ec ? dir : p.lexically_normal().string());
    writableDirProblem_.clear();
    chosenWritableDir_ = !writableDir_.empty();
    if (!chosenCacheDir_) cacheDir_.clear();
}

std::string Files::writableDir() {
    if (writableDir_.empty()) {
        writableDir_ = xdgFolder("XDG_DATA_HOME", ".local/share", writableDirProblem_);
        // Nowhere at all: a folder that cannot exist, so that every write
        // fails rather than landing wherever the game was started.
        if (writableDir_.empty()) writableDir_ = "/nonexistent/lumivale/";
    }
    std::error_code ec;
    fs::create_directories(writableDir_, ec);
    return writableDir_;
}

std::string Files::writableDirProblem() {
    writableDir();
    return writableDirProblem_;
}

std::string Files::realPath(const std::string& path) {
    char* r = ::realpath(path.c_str(), nullptr);
    if (!r) return "";
    std::string out = r;
    std::free(r);
    return out;
}

void Files::setCacheDir(const std::string& dir) {
    cacheDir_ = dir.empty() ? "" : withSlash(dir);
    chosenCacheDir_ = !cacheDir_.empty();
}

std::string Files::cacheDir() {
    if (cacheDir_.empty()) {
        if (chosenWritableDir_) {
            // A data folder chosen for this instance keeps its cache with it,
            // so that two instances (and tests) never share one.
            cacheDir_ = writableDir() + "cache/";
        } else {
            std::string problem;
            cacheDir_ = xdgFolder("XDG_CACHE_HOME", ".cache", problem);
            if (cacheDir_.empty()) cacheDir_ = "/nonexistent/lumivale-cache/";
        }
    }
    std::error_code ec;
    fs::create_directories(cacheDir_, ec);
    return cacheDir_;
}

bool Files::writeAtomic(const std::string& path, const void* data, size_t size, unsigned mode) {
    std::string tmpl = path + kTempMark + std::to_string(::getpid()) + "-XXXXXX";
    ++writesInFlight;
    struct InFlight {
        ~InFlight() { --writesInFlight; }
    } inFlight;
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // mkstemp makes the file 0600; progress files are ordinary user files,
    // and a file that holds a secret keeps 0600 from the start.
    ok = ok && ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmpl.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = fs::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

int Files::removeStaleTemporaries(const std::string& dir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    std::string prefix = withSlash(dir);
    int removed = 0;
    while (struct dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        pid_t writer = temporaryWriter(name);
        if (writer == 0) continue;
        bool ours = writer == ::getpid();
        if (ours ? writesInFlight > 0 : isRunning(writer)) continue;
        std::string p = prefix + name;
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(p.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

std::vector<Files::FileEntry> Files::listFiles(const std::string& dir) {
    std::vector<FileEntry> files;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return files;
    const std::string prefix = withSlash(dir);
    while (struct dirent* e = ::readdir(d)) {
        struct stat st {};
        if (::lstat((prefix + e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files.push_back({e->d_name, static_cast<uint64_t>(st.st_size),
                         static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
    }
    ::closedir(d);
    return files;
}

bool Files::makeFolder(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    return fs::is_directory(dir, ec);
}

bool Files::removeFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace lv
