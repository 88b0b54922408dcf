// The game's languages: every one selects its own code, its pictures come
// before the English ones, and the player's choice is stored and switches.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/Text.h"
#include "engine/TextureCache.h"
#include "game/play/GameManager.h"
#include "game/ui/GameLanguage.h"
#include "game/ui/StringUtil.h"
#include "tests/harness/Harness.h"

namespace {

TEST(GameLanguageTable, EveryLanguageTagSelectsItsOwnCodeAndFolder) {
    ASSERT_EQ(GameLanguage::all().size(), 16u);
    for (const GameLanguage& l : GameLanguage::all()) {
        GameManager::getInstance()->setLanguage(l.tag);
        EXPECT_STREQ(GameManager::getInstance()->getLanguage(), l.code) << l.tag;
        EXPECT_EQ(lv::textLanguage(), l.textLanguage) << l.code;
        EXPECT_TRUE(GameLanguage::speaks(l.tag)) << l.tag;
    }
    GameManager::getInstance()->setLanguage("en_US");
    EXPECT_STREQ(GameLanguage::of("ko").folder, "kr");
    EXPECT_STREQ(GameLanguage::of("ja").folder, "jp");
    EXPECT_STREQ(GameLanguage::of("zht").folder, "zht");
    EXPECT_STREQ(GameLanguage::of("pl").code, "en");
    for (const char* tag : {"zh-Hant-HK", "id_ID", "pt-BR", "en@quot"}) EXPECT_TRUE(GameLanguage::speaks(tag)) << tag;
    for (const char* tag : {"nl_NL", "eo", "", "zhs", "C"}) EXPECT_FALSE(GameLanguage::speaks(tag)) << tag;
}

// A language's own folder of every resource folder comes first, and only
// while that language is in use.
TEST(GameLanguagePictures, TheLanguagesFolderComesBeforeTheEnglishPictures) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("lv-lang-" + std::to_string(::getpid()));
    for (const char* dir : {"a/lang/de", "b"}) fs::create_directories(root / dir);
    std::ofstream(root / "a/word.png") << "en";
    std::ofstream(root / "a/lang/de/word.png") << "de";
    auto& files = lv::Files::instance();
    const std::vector<std::string> saved = files.searchPaths();
    const std::string a = (root / "a").string() + "/", b = (root / "b").string() + "/";
    files.setSearchPaths({a, b});

    GameLanguage::apply("de");
    EXPECT_EQ(files.searchPaths(), (std::vector<std::string>{a + "lang/de/", a, b + "lang/de/", b}));
    EXPECT_EQ(files.fullPath("word.png"), a + "lang/de/word.png");
    GameLanguage::apply("zhs");
    EXPECT_EQ(files.searchPaths(), (std::vector<std::string>{a + "lang/zhs/", a, b + "lang/zhs/", b}));
    EXPECT_EQ(files.fullPath("word.png"), a + "word.png") << "a missing picture is the English one";
    GameLanguage::apply("en");
    EXPECT_EQ(files.searchPaths(), (std::vector<std::string>{a, b}));

    files.setSearchPaths(saved);
    fs::remove_all(root);
}

TEST(GameLanguageChoice, IsStoredAndSwitchesAtOnceOrBackToTheSystems) {
    HarnessOptions o;
    o.draw = false;
    o.answers.language = "fr_FR";
    Harness h(o);
    EXPECT_STREQ(GameManager::getInstance()->getLanguage(), "fr");
    EXPECT_EQ(GameLanguage::chosen(), "");

    GameLanguage::choose("th");
    EXPECT_STREQ(GameManager::getInstance()->getLanguage(), "th");
    EXPECT_EQ(lv::Settings::instance().getString(GameLanguage::kSettingKey), "th");
    EXPECT_EQ(GameLanguage::chosenTag(), "th");
    EXPECT_STREQ(StringUtil::Instance()->getText("RETRY"), "เริ่มเขาวงกตนี้ใหม่ตั้งแต่ต้นหรือไม่?");

    h.platform().clear();
    GameLanguage::choose("");
    EXPECT_EQ(h.platform().codes(), (std::vector<int>{80})) << "the system's language is asked for again";
    EXPECT_STREQ(GameManager::getInstance()->getLanguage(), "fr");
    EXPECT_EQ(GameLanguage::chosen(), "");

    GameLanguage::choose("xx/../de");
    EXPECT_EQ(lv::Settings::instance().getString(GameLanguage::kSettingKey), "") << "not a language: the system's";
    GameManager::getInstance()->setLanguage("en_US");
}

}  // namespace
