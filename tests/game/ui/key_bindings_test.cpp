// The keys of a game: defaults, the keys that always play, changing one,
// what the store keeps, and a store someone edited by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/KeyBindings.h"

namespace fs = std::filesystem;

namespace {

constexpr lv::KeyCode letter(char c) { return static_cast<lv::KeyCode>(static_cast<int>(lv::KeyCode::A) + (c - 'a')); }

class KeyBindingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lv-keys-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        reopen();
    }
    void TearDown() override {
        PlayerInfo::resetForTests();
        fs::remove_all(dir_);
    }
    // As the next start of the game finds the store.
    void reopen() {
        PlayerInfo::resetForTests();
        lv::Files::instance().setWritableDir(dir_.string());
        PlayerInfo::getInstance()->load();
    }
    KeyBindings& keys = KeyBindings::instance();
    fs::path dir_;
};

TEST_F(KeyBindingsTest, EveryActionHasItsKeyAndSomeKeysAlwaysPlay) {
    struct Case {
        lv::KeyCode key;
        std::optional<GameAction> action;
    };
    const Case cases[] = {
        {letter('w'), GameAction::Up},
        {letter('a'), GameAction::Left},
        {letter('s'), GameAction::Down},
        {letter('d'), GameAction::Right},
        {letter('h'), GameAction::Hint},
        {lv::KeyCode::Pause, GameAction::Pause},
        {letter('t'), GameAction::Torch},
        {letter('f'), GameAction::Flash},
        {lv::KeyCode::Up, GameAction::Up},
        {lv::KeyCode::Left, GameAction::Left},
        {lv::KeyCode::Down, GameAction::Down},
        {lv::KeyCode::Right, GameAction::Right},
        {lv::KeyCode::Back, GameAction::Pause},
        // Enter never spends a hint: it plays nothing in a game.
        {lv::KeyCode::Enter, std::nullopt},
        {lv::KeyCode::Space, std::nullopt},
        {letter('x'), std::nullopt},
        {lv::KeyCode::None, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(keys.action(c.key), c.action) << static_cast<int>(c.key);
}

TEST_F(KeyBindingsTest, AChangedKeyTakesItsActionAndIsKept) {
    ASSERT_TRUE(keys.bind(GameAction::Hint, lv::KeyCode::Space));
    EXPECT_EQ(keys.action(lv::KeyCode::Space), GameAction::Hint);
    EXPECT_EQ(keys.action(letter('h')), std::nullopt);
    // A key another action has: that action takes the old key.
    ASSERT_TRUE(keys.bind(GameAction::Torch, lv::KeyCode::Space));
    EXPECT_EQ(keys.key(GameAction::Torch), lv::KeyCode::Space);
    EXPECT_EQ(keys.key(GameAction::Hint), letter('t'));
    ASSERT_TRUE(keys.bind(GameAction::Up, lv::KeyCode::Quit));  // Q arrives as the quit code
    reopen();
    EXPECT_EQ(keys.key(GameAction::Torch), lv::KeyCode::Space);
    EXPECT_EQ(keys.key(GameAction::Hint), letter('t'));
    EXPECT_EQ(keys.action(lv::KeyCode::Quit), GameAction::Up);
    EXPECT_EQ(keys.action(lv::KeyCode::Up), GameAction::Up) << "the arrow still steers";
    keys.reset();
    reopen();
    for (GameAction a : KeyBindings::kAll) EXPECT_EQ(keys.key(a), KeyBindings::defaultKey(a));
}

TEST_F(KeyBindingsTest, PAlwaysPausesAndTakesNoOtherAction) {
    EXPECT_FALSE(keys.bind(GameAction::Torch, lv::KeyCode::Pause));
    EXPECT_EQ(keys.key(GameAction::Torch), letter('t'));
    // The pause moved elsewhere: P still pauses, and the action that gave
    // up its key for the pause cannot take P, so it gets its default back.
    ASSERT_TRUE(keys.bind(GameAction::Hint, letter('k')));
    ASSERT_TRUE(keys.bind(GameAction::Pause, letter('k')));
    EXPECT_EQ(keys.action(letter('k')), GameAction::Pause);
    EXPECT_EQ(keys.action(lv::KeyCode::Pause), GameAction::Pause);
    EXPECT_EQ(keys.key(GameAction::Hint), letter('h'));
}

TEST_F(KeyBindingsTest, TheKeysThatAlwaysPlayCannotBeTaken) {
    for (lv::KeyCode key : {lv::KeyCode::Up, lv::KeyCode::Left, lv::KeyCode::Back, lv::KeyCode::None}) {
        EXPECT_FALSE(KeyBindings::canBind(key));
        EXPECT_FALSE(keys.bind(GameAction::Hint, key));
    }
    EXPECT_EQ(keys.key(GameAction::Hint), letter('h'));
}

TEST_F(KeyBindingsTest, AStoreEditedByHandNeverGivesAKeyTwoActions) {
    auto& s = lv::Settings::instance();
    s.setInt("key_up", 9999);                                   // no key at all
    s.setInt("key_down", static_cast<int>(lv::KeyCode::Back));  // a key that cannot be bound
    s.setInt("key_right", static_cast<int>(letter('a')));       // left's key, left comes first
    s.setInt("key_hint", static_cast<int>(letter('t')));        // the torch's default
    s.flush();
    reopen();
    EXPECT_EQ(keys.key(GameAction::Up), letter('w'));
    EXPECT_EQ(keys.key(GameAction::Down), letter('s'));
    EXPECT_EQ(keys.key(GameAction::Right), letter('d'));
    EXPECT_EQ(keys.key(GameAction::Hint), letter('t'));
    // The torch's default is taken and its store says nothing else.
    EXPECT_EQ(keys.key(GameAction::Torch), lv::KeyCode::None);
    EXPECT_EQ(keys.action(letter('t')), GameAction::Hint);
}

TEST_F(KeyBindingsTest, KeysAreNamedAsThePlayerSeesThem) {
    EXPECT_EQ(KeyBindings::keyName(letter('w')), "W");
    EXPECT_EQ(KeyBindings::keyName(lv::KeyCode::Pause), "P");
    EXPECT_EQ(KeyBindings::keyName(lv::KeyCode::Quit), "Q");
    EXPECT_EQ(KeyBindings::keyName(lv::KeyCode::Up), "\u2191");
}

}  // namespace
