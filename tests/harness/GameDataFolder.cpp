#include "tests/harness/GameDataFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "game/progress/PlayerInfo.h"

namespace fs = std::filesystem;

namespace lvtest {

GameDataFolder::GameDataFolder(const std::string& prefix) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ =
        fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + (test ? test->name() : "none"));
    fs::remove_all(path_);
    fs::create_directories(res());
    PlayerInfo::resetForTests();
    auto& files = lv::Files::instance();
    files.setWritableDir(path_.string());
    savedSearchPaths_ = files.searchPaths();
    files.setSearchPaths({res().string() + "/"});
    PlayerInfo::getInstance()->load();
}

GameDataFolder::~GameDataFolder() {
    lv::Settings::instance().close();
    lv::Files::instance().setSearchPaths(savedSearchPaths_);
    std::error_code ec;
    // With an error code a failed removal doesn't throw, which from a destructor would end the
    // process.
    fs::remove_all(path_, ec);
}

}  // namespace lvtest
