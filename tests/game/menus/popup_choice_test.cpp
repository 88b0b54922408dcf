// The yes-or-no question: texts and buttons of each kind, what each answer
// does, and its keys.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include "engine/EventDispatcher.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "game/menus/ChoicePopup.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/progress/PlayerInfo.h"
#include "game/promo/MoreManager.h"
#include "game/ui/StringUtil.h"
#include "tests/harness/Harness.h"

namespace {

// The game manager is a singleton, so the constructor sets the mode, network flag, level and
// language anew for each test. Tests that need a race, another mode or another language change
// these before they open the popup.
class ChoicePopupTest : public ::testing::Test {
protected:
    ChoicePopupTest() : h(options()) {
        GameManager* gm = GameManager::getInstance();
        gm->resetGame();
        gm->setNetWork(false);
        gm->setGameMode(GameMode::Stage);
        gm->setCurrentLevel(7);
        gm->setLanguage("en_US");
        screen = lv::Scene::create();
        // The name lets a test tell "still on the screen below" from a jump to MainLayer or
        // GameScene.
        screen->setName("Screen");
        h.director().replaceScene(screen);
        h.step();
        // Drops whatever the setup sent, so the record begins with the popup's own opening.
        h.platform().clear();
    }
    // Two tests pause the director. This body runs before the harness member is destroyed, so the
    // director can still be resumed here.
    ~ChoicePopupTest() override { h.director().resume(); }

    static HarnessOptions options() {
        HarnessOptions o;
        o.draw = false;
        return o;
    }

    // Without a parent the popup goes on the plain screen. Its kind is set before it joins the
    // scene.
    ChoicePopup* open(ChoicePopupType::Type kind, lv::Node* parent = nullptr) {
        auto* popup = ChoicePopup::create();
        popup->setPopupType(kind);
        (parent ? parent : screen)->addChild(popup, 10, 0);
        return popup;
    }
    // The position is read at the moment of the press, so the tap follows the button's real place
    // and goes through the normal touch input.
    void press(const lv::Node* button) { h.tap(h.state(button).worldPosition); }
    std::string picture(const lv::MenuItem* item) const {
        auto* s = dynamic_cast<lv::Sprite*>(item->getNormalImage());
        return s ? s->getFileName() : "";
    }
    // Opening a popup sends 69 and 71, and these two are skipped. A record of 69, 71, 72, 68, 72
    // gives 72, 68, 72. It needs a record that was cleared and then one opened popup: with fewer
    // than two codes the start would lie past the end.
    std::vector<int> sentAfterOpening() {
        std::vector<int> codes = h.platform().codes();
        return std::vector<int>(codes.begin() + 2, codes.end());
    }

    Harness h;
    lv::Scene* screen = nullptr;
};

TEST_F(ChoicePopupTest, EachKindAsksItsQuestionWithItsButtons) {
    struct Case {
        ChoicePopupType::Type kind;
        const char* key;
        lv::Vec2 text, yes, no;
        bool more;
    };
    const Case cases[] = {
        {ChoicePopupType::QUIT_GAME, "QUIT_GAME", {240, 250}, {320, 80}, {160, 80}, false},
        {ChoicePopupType::RETRY, "RETRY", {240, 250}, {320, 80}, {160, 80}, false},
        {ChoicePopupType::QUIT_APPLICATION, "QUIT_APPLICATION", {240, 210}, {384, 80}, {96, 80}, true},
        {ChoicePopupType::INVITED_FRIEND, "INVITED_FRIEND", {240, 250}, {320, 80}, {160, 80}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        h.platform().clear();
        ChoicePopup* popup = open(c.kind);
        EXPECT_EQ(h.platform().codes(), (std::vector<int>{69, 71}));
        const char* text = StringUtil::Instance()->getText(c.key);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(popup->getTextLabel()->getString(), text);
        EXPECT_EQ(h.state(popup->getTextLabel()).worldPosition, c.text);
        EXPECT_EQ(popup->getYesButton()->getTag(), static_cast<int>(c.kind));
        EXPECT_EQ(popup->getNoButton()->getTag(), 0);
        EXPECT_EQ(h.state(popup->getYesButton()).worldPosition, c.yes);
        EXPECT_EQ(h.state(popup->getNoButton()).worldPosition, c.no);
        EXPECT_EQ(picture(popup->getYesButton()), "popup/en/yes.png");
        ASSERT_EQ(popup->getMoreButton() != nullptr, c.more);
        if (c.more) {
            EXPECT_EQ(popup->getMoreButton()->getTag(), ChoicePopup::kTagMoreGames);
            EXPECT_EQ(h.state(popup->getMoreButton()).worldPosition, (lv::Vec2{240, 80}));
        }
        // Every button inside the panel's frame (460 wide, 8 thick).
        for (lv::MenuItem* b : {popup->getYesButton(), popup->getNoButton(), popup->getMoreButton()}) {
            if (!b) continue;
            const lv::Rect box = FocusNavigator::boxOf(b);
            EXPECT_GE(box.minX(), 18 + 8) << "a margin off the frame";
            EXPECT_LE(box.maxX(), 462 - 8);
        }
        popup->removeFromParent();
        h.step();
        EXPECT_EQ(h.platform().count(72), 1) << "its destruction says so";
    }
}

TEST_F(ChoicePopupTest, TheQuitQuestionOffersMoreGamesOnlyWhereTheyCanBeReached) {
    MoreManager::getInstance()->catalogueReady = false;
    h.platform().unreachable = {82};
    ChoicePopup* popup = open(ChoicePopupType::QUIT_APPLICATION);
    EXPECT_EQ(popup->getMoreButton(), nullptr);
    EXPECT_EQ(h.state(popup->getYesButton()).worldPosition, (lv::Vec2{320, 80}));
    EXPECT_EQ(h.state(popup->getNoButton()).worldPosition, (lv::Vec2{160, 80}));
    EXPECT_EQ(popup->focus().targets().size(), 2u);
    popup->removeFromParent();

    MoreManager::getInstance()->catalogueReady = true;  // the catalogue alone is enough
    EXPECT_NE(open(ChoicePopupType::QUIT_APPLICATION)->getMoreButton(), nullptr);
    MoreManager::getInstance()->catalogueReady = false;
}

TEST_F(ChoicePopupTest, ButtonPicturesComeFromTheLanguageFolder) {
    struct Case {
        const char* device;
        const char* folder;
    };
    for (const Case& c : {Case{"ko_KR", "kr"}, Case{"ja_JP", "jp"}, Case{"de_DE", "de"}, Case{"zh_TW", "zht"},
                          Case{"id_ID", "in"}, Case{"en_GB", "en"}, Case{"nl_NL", "en"}}) {
        GameManager::getInstance()->setLanguage(c.device);
        ChoicePopup* popup = open(ChoicePopupType::RETRY);
        EXPECT_EQ(picture(popup->getYesButton()), std::string("popup/") + c.folder + "/yes.png") << c.device;
        EXPECT_EQ(picture(popup->getNoButton()), std::string("popup/") + c.folder + "/no.png") << c.device;
        popup->removeFromParent();
    }
}

TEST_F(ChoicePopupTest, AKindWithoutATextShowsLoadFailAndStillAnswers) {
    // This kind is not among the four with a question of their own. It shows the fallback text,
    // and its yes button still works.
    ChoicePopup* popup = open(ChoicePopupType::NONE);
    EXPECT_EQ(popup->getTextLabel()->getString(), "Load fail");
    press(popup->getYesButton());
    EXPECT_EQ(h.find<ChoicePopup>(), nullptr) << "a plain answer closes it";
}

TEST_F(ChoicePopupTest, NoClosesAndLeavesTheScreenAsItWas) {
    ChoicePopup* popup = open(ChoicePopupType::QUIT_GAME);
    press(popup->getNoButton());
    EXPECT_EQ(h.find<ChoicePopup>(), nullptr);
    h.step();
    // The first 72 comes with the answer, 68 with the closing and the last 72 with the
    // destruction. Closing by the back key sends the same codes without the first.
    EXPECT_EQ(sentAfterOpening(), (std::vector<int>{72, 68, 72}));
    // Longer than the half second a confirmed quit waits, so a jump started by mistake would show.
    h.stepSeconds(1.0f);
    EXPECT_EQ(h.sceneName(), "Screen");
}

// The quit confirmation sits over a paused game: leaving must resume the
// engine, or the main menu would come up frozen.
TEST_F(ChoicePopupTest, QuitGameResumesThePausedGameAndLeavesOnce) {
    PlayerInfo::getInstance()->setReviewPopup();  // opens the gate of request 70
    h.director().pause();
    ChoicePopup* popup = open(ChoicePopupType::QUIT_GAME);
    press(popup->getYesButton());
    EXPECT_FALSE(h.director().isPaused());
    EXPECT_EQ(sentAfterOpening(), (std::vector<int>{72, 70}));
    EXPECT_TRUE(popup->isLeaving());

    // Nothing after the answer acts: no second answer, no close.
    press(popup->getNoButton());
    h.back();
    EXPECT_EQ(h.find<ChoicePopup>(), popup);
    EXPECT_EQ(sentAfterOpening(), (std::vector<int>{72, 70}));
    // Half a second after the answer: its frame and the four of the presses.
    h.step(24);
    EXPECT_EQ(h.sceneName(), "Screen");
    h.step(1);
    EXPECT_EQ(h.sceneName(), "MainLayer");
}

// Between the answer and the main menu the game must not go on: a clock
// running out there would end the game under the popup.
TEST_F(ChoicePopupTest, AConfirmedQuitKeepsTheGameFrozenUntilItLeaves) {
    PlayerInfo::getInstance()->setControlPopup();
    h.director().replaceScene(GameScene::scene());
    h.stepSeconds(2.0f);
    auto* game = h.find<GameScene>();
    ASSERT_NE(game, nullptr);
    h.director().pause();  // as the pause layer leaves it
    ChoicePopup* popup = open(ChoicePopupType::QUIT_GAME, game);
    press(popup->getYesButton());
    const float bar = game->getTimeBar()->getPercentage();
    const int seconds = game->getElapsedSeconds();
    h.stepSeconds(0.45f);
    EXPECT_EQ(game->getTimeBar()->getPercentage(), bar);
    EXPECT_EQ(game->getElapsedSeconds(), seconds);
    EXPECT_FALSE(GameManager::getInstance()->isFinishGame());
    h.stepSeconds(0.1f);
    EXPECT_EQ(h.sceneName(), "MainLayer");
}

TEST_F(ChoicePopupTest, QuitGameInARaceLeavesTheMatch) {
    GameManager::getInstance()->setNetWork(true);
    press(open(ChoicePopupType::QUIT_GAME)->getYesButton());
    // The match is left first: 10 goes out ahead of the 72 that comes with the answer.
    EXPECT_EQ(sentAfterOpening(), (std::vector<int>{10, 72}));
}

TEST_F(ChoicePopupTest, TheDelayedJumpDiesWithItsScene) {
    press(open(ChoicePopupType::QUIT_GAME)->getYesButton());
    auto* other = lv::Scene::create();
    other->setName("Elsewhere");
    // The scene changes during the half-second wait. The second that follows outlasts the wait, so
    // a jump that survived its popup would replace this scene.
    h.director().replaceScene(other);
    h.stepSeconds(1.0f);
    EXPECT_EQ(h.sceneName(), "Elsewhere");
}

TEST_F(ChoicePopupTest, RetryStartsANewPlaySceneOnTheSameLevel) {
    press(open(ChoicePopupType::RETRY)->getYesButton());
    // Unlike quitting, a retry does not wait half a second: the new scene is there right after the
    // tap.
    EXPECT_EQ(h.sceneName(), "GameScene");
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 7);
}

TEST_F(ChoicePopupTest, RetryInTimeAttackDrawsANewLargeMaze) {
    GameManager::getInstance()->setGameMode(GameMode::TimeAttack);
    press(open(ChoicePopupType::RETRY)->getYesButton());
    EXPECT_EQ(h.sceneName(), "GameScene");
    int level = GameManager::getInstance()->getCurrentLevel();
    // The level set by the fixture is 7, outside 501 to 1000, so a retry that kept the old maze
    // would fail here.
    EXPECT_GE(level, 501);
    EXPECT_LE(level, 1000);
    EXPECT_EQ(GameManager::getInstance()->getGameMode(), GameMode::TimeAttack);
}

TEST_F(ChoicePopupTest, RetryInARaceGivesTheRaceUp) {
    GameManager::getInstance()->setNetWork(true);
    press(open(ChoicePopupType::RETRY)->getYesButton());
    // 72 for the answer, 23 for giving up, and 72 for the destruction. No 68 is sent, unlike
    // closing with no.
    EXPECT_EQ(sentAfterOpening(), (std::vector<int>{72, 23, 72})) << "and 72 again as it goes";
    EXPECT_TRUE(GameManager::getInstance()->isFinishGame());
    EXPECT_FALSE(GameManager::getInstance()->isWin());
    EXPECT_EQ(h.find<ChoicePopup>(), nullptr);
    // One more frame, so that a scene change asked for by the answer would show: giving up a race
    // must not start a new game.
    h.step();
    EXPECT_EQ(h.sceneName(), "Screen");
}

TEST_F(ChoicePopupTest, QuitApplicationEndsTheGameByButtonOrQ) {
    press(open(ChoicePopupType::QUIT_APPLICATION)->getYesButton());
    EXPECT_TRUE(h.director().isEnding());
}

TEST_F(ChoicePopupTest, TheQKeyEndsTheGameOnlyFromTheQuitQuestion) {
    for (ChoicePopupType::Type kind :
         {ChoicePopupType::QUIT_GAME, ChoicePopupType::RETRY, ChoicePopupType::INVITED_FRIEND}) {
        SCOPED_TRACE(kind);
        ChoicePopup* popup = open(kind);
        h.key(SDLK_q);
        EXPECT_FALSE(h.director().isEnding());
        EXPECT_EQ(h.find<ChoicePopup>(), popup) << "the question stays, unanswered";
        popup->removeFromParent();
    }
    open(ChoicePopupType::QUIT_APPLICATION);
    h.key(SDLK_q);
    EXPECT_TRUE(h.director().isEnding());
}

TEST_F(ChoicePopupTest, AcceptingAnInvitationPreparesTheRace) {
    // The state starts as the opposite of what an accepted race needs: opponent gone, dark mode,
    // finish position set, and from the fixture no network and level 7. Each check below would
    // therefore fail if the answer left its value alone.
    GameManager::getInstance()->setEnemyLeft(true);
    GameManager::getInstance()->setGameMode(GameMode::Dark);
    GameManager::getInstance()->setStartFinishPosition();
    press(open(ChoicePopupType::INVITED_FRIEND)->getYesButton());
    GameManager* gm = GameManager::getInstance();
    EXPECT_TRUE(gm->isNetWork());
    EXPECT_FALSE(gm->isEnemyLeft());
    EXPECT_EQ(gm->getGameMode(), GameMode::Stage);
    EXPECT_FALSE(gm->getStartFinishPosition());
    EXPECT_GE(gm->getCurrentLevel(), 51);
    EXPECT_LE(gm->getCurrentLevel(), 250);
    // 118 goes out before the answer's 72 and 77 after it. The last 72 is the popup's destruction.
    EXPECT_EQ(sentAfterOpening(), (std::vector<int>{118, 72, 77, 72}));
    EXPECT_EQ(h.find<ChoicePopup>(), nullptr);
}

TEST_F(ChoicePopupTest, MoreGamesOpensTheCatalogueOrTheMakersPage) {
    ChoicePopup* popup = open(ChoicePopupType::QUIT_APPLICATION);
    press(popup->getMoreButton());
    EXPECT_EQ(sentAfterOpening(), (std::vector<int>{67, 82}));
    EXPECT_EQ(h.platform().last(67).texts, (std::vector<std::string>{"MainLayer", "SELECT", "END_CALLSHOP"}));
    EXPECT_EQ(h.find<ChoicePopup>(), popup) << "it stays";

    MoreManager* more = MoreManager::getInstance();
    more->catalogueReady = true;
    more->firstQueryPending = false;  // the launch already asked once
    press(popup->getMoreButton());
    EXPECT_EQ(h.sceneName(), "MoreScene");
}

TEST_F(ChoicePopupTest, BackClosesWithoutAnAnswer) {
    open(ChoicePopupType::QUIT_GAME);
    h.back();
    EXPECT_EQ(h.find<ChoicePopup>(), nullptr);
    h.stepSeconds(1.0f);
    EXPECT_EQ(h.sceneName(), "Screen");
    // No 72 comes before the 68, which shows that the back key closes without passing through an
    // answer.
    EXPECT_EQ(sentAfterOpening(), (std::vector<int>{68, 72}));
}

TEST_F(ChoicePopupTest, EnterPressesYesUntilTheFocusMoves) {
    struct Case {
        std::vector<int> keys;
        const char* scene;
    };
    const Case cases[] = {
        {{SDLK_RETURN}, "GameScene"},
        {{SDLK_SPACE}, "GameScene"},
        {{SDLK_LEFT, SDLK_RETURN}, "GameScene"},  // the first arrow only shows the focus on yes
        {{SDLK_LEFT, SDLK_LEFT, SDLK_RETURN}, "Screen"},
        {{SDLK_TAB, SDLK_TAB, SDLK_SPACE}, "Screen"},
        {{SDLK_RIGHT, SDLK_RIGHT, SDLK_SPACE}, "GameScene"},
    };
    for (const Case& c : cases) {
        screen = lv::Scene::create();
        screen->setName("Screen");
        h.director().replaceScene(screen);
        h.step();
        ChoicePopup* popup = open(ChoicePopupType::RETRY);
        EXPECT_EQ(popup->getFocusedButton(), popup->getYesButton());
        for (int k : c.keys) h.key(k);
        h.step();
        EXPECT_EQ(h.sceneName(), c.scene) << c.keys.size() << " keys";
    }
}

TEST_F(ChoicePopupTest, TheNewestPopupHearsTheKeysFirst) {
    // A screen that listens at the same priority a full-screen layer uses.
    auto* below = lv::Layer::create();
    screen->addChild(below, 100);
    int heardBelow = 0;
    auto* keys = lv::KeyboardListener::create();
    // It stops each key it hears. If it came before the popups, they would get no back key and the
    // counter would rise at once.
    keys->onKeyReleased = [&](lv::KeyCode, lv::Event* e) {
        ++heardBelow;
        e->stopPropagation();
    };
    h.director().getEventDispatcher().addFixedListener(keys, -1, below);

    open(ChoicePopupType::RETRY, below);
    open(ChoicePopupType::QUIT_GAME, below);
    h.back();
    std::vector<ChoicePopup*> left = h.findAll<ChoicePopup>();
    // Exactly one popup may go per key press, and the older one must be left. The check also
    // guards the access to the first element.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->getPopupType(), ChoicePopupType::RETRY);
    h.back();
    EXPECT_TRUE(h.findAll<ChoicePopup>().empty());
    EXPECT_EQ(heardBelow, 0);
    // With both popups gone, the third back key is the first to reach the layer below.
    h.back();
    EXPECT_EQ(heardBelow, 1);
}

TEST_F(ChoicePopupTest, TheBackdropSwallowsTouchesMeantForTheScreen) {
    int touched = 0;
    auto* item = lv::MenuItem::create(lv::Sprite::createSolid({480, 800}), nullptr, [&](lv::MenuItem*) { ++touched; });
    item->setPosition(240, 400);
    auto* menu = lv::Menu::create({item});
    menu->setPosition(0, 0);
    screen->addChild(menu, 0);
    open(ChoicePopupType::RETRY);
    h.tap({240, 600});
    EXPECT_EQ(touched, 0);
    EXPECT_EQ(h.sceneName(), "Screen");
}

}  // namespace
