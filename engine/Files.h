// File access for the game: resources found through search paths, and the
// one writable directory where the player's data lives.
//
//   auto& f = lv::Files::instance();
//   std::string p = f.fullPath("leveldata/level007.dat");   // "" when absent
//   std::vector<uint8_t> bytes = f.readAll(p);               // empty on failure
//   std::string dir = f.writableDir();                       // ends with '/'
//
// Resources are looked up in the search paths in order: by default the build
// tree's resource folder when that exists, then the installed data folder.
// The writable directory is $XDG_DATA_HOME/lumivale/ (~/.local/share/lumivale/
// without XDG_DATA_HOME) unless setWritableDir() chose another (--data-dir);
// it is created on first use.
#pragma once

#include <cstdint>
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
    // The whole file (a full path, or a name resolved through the search
    // paths); empty when it cannot be read.
    std::vector<uint8_t> readAll(const std::string& pathOrName) const;
    std::string readText(const std::string& pathOrName) const;

    // A relative folder is made absolute against the working directory now.
    void setWritableDir(const std::string& dir);
    // The writable directory, with a trailing '/', created when missing.
    std::string writableDir();

    // Replaces `path` atomically: writes a temporary file in the same folder,
    // flushes it to disk, renames it over the old file. On failure the old
    // file is untouched, no temporary is left behind, and false is returned.
    static bool writeAtomic(const std::string& path, const void* data, size_t size);

private:
    Files();
    std::vector<std::string> searchPaths_;
    std::string writableDir_;
};

}  // namespace lv
