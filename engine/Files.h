// File access for the game: resources found through search paths, and the
// one writable directory where the player's data lives.
//
//   auto& f = lv::Files::instance();
//   std::string p = f.fullPath("leveldata/level007.dat");   // "" when absent
//   std::vector<uint8_t> bytes = f.readAll(p);               // empty on failure
//   std::string dir = f.writableDir();                       // ends with '/'
//
// Resources are looked up in the search paths in order: by default the
// folder $LUMIVALE_RESOURCES names, the data folder beside an installed
// executable (<prefix>/share/lumivale/ for <prefix>/bin/lumivale) or else
// the build tree's resource folder when that exists, then the data folder of
// the prefix the build was configured for.
// The writable directory is $XDG_DATA_HOME/lumivale/ unless setWritableDir()
// chose another (--data-dir); it is created on first use. An XDG_DATA_HOME
// that is unset, relative or no usable folder (a file, /proc, a loop of
// links) gives way to ~/.local/share/lumivale/, with $HOME when it is an
// absolute path and then the home folder of the password database; when
// none is usable, writableDirProblem() says so and nothing is written
// anywhere else (never under the working directory). The cache (pictures
// that can be fetched again) is $XDG_CACHE_HOME/lumivale/ with the same
// fallbacks (~/.cache/lumivale/), or "<data folder>/cache/" for a data
// folder chosen with setWritableDir().
//
// Every file read whole is outside input: only regular files are opened (a
// FIFO or a device never is, so nothing waits or reads for ever), and a file
// larger than the limit is refused rather than read.
//
//   std::string why;
//   auto bytes = lv::Files::readRegularFile("/tmp/s.txt", 1 << 20, &why);
//   if (!bytes) ... why is "is not a regular file" or "is larger than ..."
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lv {

class Files {
public:
    static Files& instance();

    // Search paths, each ending with '/'. Relative names are resolved against
    // them in order; absolute names are used as they are.
    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // The full path of an existing file, or "" when no search path has it.
    std::string fullPath(const std::string& name) const;
    // True when fullPath() finds the file.
    bool exists(const std::string& name) const;
    // Far more than any resource of the game: larger files are refused.
    static constexpr size_t kMaxReadBytes = 32u << 20;

    // The whole file (a full path, or a name resolved through the search
    // paths); empty when it cannot be read or is larger than maxBytes.
    std::vector<uint8_t> readAll(const std::string& pathOrName, size_t maxBytes = kMaxReadBytes) const;
    std::string readText(const std::string& pathOrName, size_t maxBytes = kMaxReadBytes) const;

    // The file at exactly `path` (no search paths), when it is a regular file
    // of at most maxBytes; with cutLonger a longer file gives its first
    // maxBytes instead of being refused. On failure, `error` says why
    // ("No such file or directory", "is not a regular file", "is larger
    // than 1048576 bytes").
    static std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path, size_t maxBytes,
                                                               std::string* error = nullptr, bool cutLonger = false);

    // The path with every link resolved, "" when it cannot be (absent, a loop).
    static std::string realPath(const std::string& path);

    // A relative folder is made absolute against the working directory now.
    void setWritableDir(const std::string& dir);
    // The writable directory, with a trailing '/', created when missing.
    std::string writableDir();
    // Why no usable data folder was found ("" when one was).
    std::string writableDirProblem();
    // The cache folder, with a trailing '/', created when missing.
    std::string cacheDir();
    void setCacheDir(const std::string& dir);

    // Replaces `path` atomically: writes a temporary file in the same folder,
    // flushes it to disk, renames it over the old file. On failure the old
    // file is untouched, no temporary is left behind, and false is returned.
    // The temporary is named "<path>.tmp-<process id>-XXXXXX", so that one a
    // killed writer left behind can be told from one being written. `mode`
    // is the file's permission (0600 for a file only its owner may read; it
    // is never readable by others on the way).
    static bool writeAtomic(const std::string& path, const void* data, size_t size, unsigned mode = 0644);
    // Removes from `dir` the temporaries of writeAtomic whose writer is no
    // longer running (this process's own, when none is being written now);
    // returns how many it removed. Run at start, before the files are read.
    static int removeStaleTemporaries(const std::string& dir);

    // A folder of the player's data, kept small by whoever fills it (the
    // replays): its regular files, each with its size and when it was last
    // written (nanoseconds since 1970), in no particular order; empty when
    // the folder cannot be read.
    struct FileEntry {
        std::string name;
        uint64_t size = 0;
        int64_t modified = 0;
    };
    static std::vector<FileEntry> listFiles(const std::string& dir);
    // Makes the folder and the folders above it; true when it exists.
    static bool makeFolder(const std::string& dir);
    // Removes one regular file (never a folder); true when it is gone.
    static bool removeFile(const std::string& path);

private:
    Files();
    std::vector<std::string> searchPaths_;
    std::string writableDir_;
    std::string writableDirProblem_;
    bool chosenWritableDir_ = false;
    std::string cacheDir_;
    bool chosenCacheDir_ = false;
};

}  // namespace lv
