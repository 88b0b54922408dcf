// A temporary data folder holding a fresh player record, with a resource
// folder of its own ("res/" inside it) searched instead of the game's, for
// tests of the record and of everything that stores or reads through it.
//
//   lvtest::GameDataFolder data("lv-session");
//   std::ofstream(data.res() / "en.txt") << "[QUIT_GAME] Quit?";
//   ... PlayerInfo and lv::Files now use data.path() ...
//
// The record is loaded from the empty folder on construction; on destruction
// the settings store is closed, the search paths are put back and the folder
// is removed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lvtest {

class GameDataFolder {
public:
    // The folder is named after `prefix`, the process and the running test.
    explicit GameDataFolder(const std::string& prefix);
    ~GameDataFolder();
    GameDataFolder(const GameDataFolder&) = delete;
    GameDataFolder& operator=(const GameDataFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path res() const { return path_ / "res"; }

private:
    std::filesystem::path path_;
    std::vector<std::string> savedSearchPaths_;
};

}  // namespace lvtest
