#include "engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

[[maybe_unused]] bool isDirectory(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string defaultWritableDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return withSlash(base) + "lumivale/";
}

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
#ifdef LUMIVALE_RES_DIR
    if (isDirectory(LUMIVALE_RES_DIR)) searchPaths_.push_back(withSlash(LUMIVALE_RES_DIR));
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

std::vector<uint8_t> Files::readAll(const std::string& pathOrName) const {
    std::string path = fullPath(pathOrName);
    std::vector<uint8_t> data;
    if (path.empty()) return data;
    std::ifstream in(path, std::ios::binary);
    if (!in) return data;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size <= 0) return data;
    in.seekg(0, std::ios::beg);
    data.resize(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(data.data()), size)) data.clear();
    return data;
}

std::string Files::readText(const std::string& pathOrName) const {
    auto bytes = readAll(pathOrName);
    return std::string(bytes.begin(), bytes.end());
}

void Files::setWritableDir(const std::string& dir) {
    // Kept absolute: the player's files are opened by path, and a relative
    // name would also be looked for along the resource search paths.
    std::error_code ec;
    fs::path p = dir.empty() ? fs::path() : fs::absolute(dir, ec);
    writableDir_ = withSlash(ec ? dir : p.lexically_normal().string());
}

std::string Files::writableDir() {
    if (writableDir_.empty()) writableDir_ = defaultWritableDir();
    std::error_code ec;
    fs::create_directories(writableDir_, ec);
    return writableDir_;
}

bool Files::writeAtomic(const std::string& path, const void* data, size_t size) {
    std::string tmpl = path + ".tmp.XXXXXX";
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
    // mkstemp makes the file 0600; progress files are ordinary user files.
    ok = ok && ::fchmod(fd, 0644) == 0;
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

}  // namespace lv
