// The stage selection: first views, locks and stars, presses, drags,
// glides, returns at the ends, the wheel and the keys.
#include <SDL2/SDL_keycode.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/menus/StageScene_myscroll.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"
#include "game/ui/Toast.h"
#include "tests/game/select/StageSelectFixture.h"

namespace {

using selecttest::SelectTest;
constexpr int kLevels = StageScene_myscroll::kLevels;

class StageSelect : public SelectTest {
protected:
    StageScene_myscroll* openWith(int cleared) {
        if (cleared > 0) PlayerInfo::getInstance()->setClearLevel(cleared);
        return open<StageScene_myscroll>();
    }
    const StageScene_myscroll::Item& itemOf(StageScene_myscroll* s, int level) { return s->item(s->slotOf(level)); }
};

TEST_F(StageSelect, FirstViewPutsTheNextLevelInPlace) {
    struct Case {
        int cleared;
        int index;  // window index k - 2
        float p;
        lv::Vec2 next;  // where level cleared + 1 stands (level 1000 when all are cleared)
    } cases[] = {
        {0, 0, 0, {60, 70}},
        {3, 0, 0, {420, 70}},
        {4, 0, 0, {420, 210}},
        {87, 10, -2800, {60, 210}},
        {980, 122, -34160, {420, 210}},
        {999, 123, -34580, {60, 350}},  // the end of the path
        {1000, 123, -34580, {60, 350}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cleared);
        PlayerInfo::resetForTests();
        StageScene_myscroll* s = openWith(c.cleared);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getScrollIndex(), c.index);
        EXPECT_FLOAT_EQ(s->getScrollPosition(), c.p);
        int next = std::min(c.cleared + 1, kLevels);
        lv::Node* b = button(s, next);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(h.state(b).worldPosition, c.next);
        EXPECT_FALSE(itemOf(s, next).lock->isVisible());
        if (next < kLevels) EXPECT_TRUE(itemOf(s, next + 1).lock->isVisible());
        EXPECT_EQ(pathInPlace(s, kLevels), "");
        // No row of the view is cut by the bottom edge.
        for (int i = 0; i < StageScene_myscroll::kSlots; ++i) {
            const lv::Node* b = s->slotButton(i);
            const float y = h.state(b).worldPosition.y;
            const float half = b->getContentSize().height / 2;
            if (b->isVisible() && y + half > 0) EXPECT_GE(y - half, 0) << "level " << b->getUserValue();
        }
        // Every shown number is its slot's level; level 1 has none.
        for (int i = 0; i < StageScene_myscroll::kSlots; ++i) {
            const auto& it = s->item(i);
            if (!it.button->isVisible()) {
                EXPECT_FALSE(it.label->isVisible());
                continue;
            }
            int level = it.button->getUserValue();
            EXPECT_EQ(it.label->getString(), level == 1 ? "" : std::to_string(level));
        }
    }
}

TEST_F(StageSelect, AFirstRunShowsTheTutorialAndLocksEverythingElse) {
    h.platform().clear();
    StageScene_myscroll* s = openWith(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(h.platform().codes(), (std::vector<int>{68}));
    EXPECT_EQ(SoundManager::Instance()->getBgmType(), BGM_LIST::SINGLE_STAGE);
    const auto& first = itemOf(s, 1);
    EXPECT_TRUE(h.state(s->tutorial()).shown);
    EXPECT_EQ(h.state(s->tutorial()).worldPosition, (lv::Vec2{60, 70 + StageScene_myscroll::kTutorialRise}));
    EXPECT_FALSE(first.lines[0]->isVisible());  // nothing runs below level 1
    EXPECT_TRUE(first.lines[1]->isVisible());
    EXPECT_FALSE(first.lock->isVisible());
    for (int level = 2; level <= 50; ++level) {
        const auto& it = itemOf(s, level);
        EXPECT_TRUE(it.lock->isVisible()) << level;
        EXPECT_FALSE(it.starLeft->isVisible() || it.starMiddle->isVisible() || it.starRight->isVisible()) << level;
    }
    // The slots below level 1 are hidden.
    for (int i = 0; i < s->slotOf(1); ++i) EXPECT_FALSE(s->slotButton(i)->isVisible()) << i;
}

TEST_F(StageSelect, LevelOnesWordStandsClearOfItsStars) {
    PlayerInfo::getInstance()->setClearLevel(1);
    PlayerInfo::getInstance()->setClearGrade(1, 3);
    StageScene_myscroll* s = openWith(1);
    const auto& first = itemOf(s, 1);
    ASSERT_TRUE(first.starLeft->isVisible() && first.starMiddle->isVisible() && first.starRight->isVisible());
    // The word fills the picture's lower part, down to 6 units above its edge.
    const float wordBottom = s->tutorial()->getBoundingBox().minY() + 6;
    for (const lv::Sprite* star : {first.starLeft, first.starMiddle, first.starRight})
        EXPECT_GE(wordBottom, star->getBoundingBox().maxY());
}

// A stored grade i from 0 to 3 shows i stars here. This is not the count of the result layer,
// which shows one star more than the grade held by the game manager.
TEST_F(StageSelect, StarsFollowTheGrades) {
    PlayerInfo* p = PlayerInfo::getInstance();
    p->setClearLevel(1000);
    const int graded[] = {997, 998, 999, 1000};
    for (int i = 0; i < 4; ++i) p->setClearGrade(graded[i], static_cast<char>(i));
    StageScene_myscroll* s = open<StageScene_myscroll>();
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 4; ++i) {
        const auto& it = itemOf(s, graded[i]);
        // The sum and the two outer stars together settle the middle one: for grade 2 the sum is
        // 2, left is lit and right is not, so the middle must be lit.
        int shown = it.starLeft->isVisible() + it.starMiddle->isVisible() + it.starRight->isVisible();
        EXPECT_EQ(shown, i) << graded[i];
        EXPECT_EQ(it.starLeft->isVisible(), i >= 1);
        EXPECT_EQ(it.starRight->isVisible(), i >= 3);
        EXPECT_FALSE(it.lock->isVisible());
    }
    // Nothing stands above level 1000.
    for (int i = s->slotOf(1000) + 1; i < StageScene_myscroll::kSlots; ++i)
        EXPECT_FALSE(s->slotButton(i)->isVisible()) << i;
}

TEST_F(StageSelect, ATapStartsAPlayableLevelAndNothingElse) {
    struct Case {
        const char* what;
        lv::Vec2 down, up;
        bool starts;
    } cases[] = {
        {"a tap on level 5", {420, 210}, {420, 210}, true},
        {"a release 15 units away", {420, 210}, {435, 210}, true},
        {"a locked level", {60, 350}, {60, 350}, false},  // level 9 with 4 cleared
        {"above the screen", {60, 801}, {60, 801}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerInfo::resetForTests();
        StageScene_myscroll* s = openWith(4);
        ASSERT_NE(s, nullptr);
        h.platform().clear();
        h.touchDown(c.down);
        h.step(1);
        if (c.up != c.down) {
            h.touchMove(c.up);
            h.step(1);
        }
        h.touchUp(c.up);
        h.step(2);
        EXPECT_EQ(h.sceneName() == "GameScene", c.starts);
        if (c.starts) {
            EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 5);
            EXPECT_EQ(GameManager::getInstance()->getGameMode(), GameMode::Stage);
        }
    }
}

TEST_F(StageSelect, ALockedLevelSaysWhichLevelOpensTheWay) {
    const std::string why = GameText::format("LOCKED_STAGE", {{"n", "5"}});
    struct Case {
        const char* what;
        std::function<void(Harness&)> act;
        bool says;
    } cases[] = {
        {"a tap on locked level 9",
         [](Harness& h) {
             h.tap({60, 350});
         },
         true},
        {"a drag that starts on it",
         [](Harness& h) {
             h.drag({60, 350}, {60, 490}, 6);
         },
         false},
        {"a tap on the playable level 5",
         [](Harness& h) {
             h.tap({420, 210});
         },
         false},
        {"Enter on locked level 12",
         [](Harness& h) {
             h.key(SDLK_RIGHT);  // the focus on level 5
             h.key(SDLK_UP);     // level 12
             h.key(SDLK_RETURN);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerInfo::resetForTests();
        openWith(4);
        c.act(h);
        EXPECT_EQ(Toast::showing(), c.says ? why : "");
    }
    // The toast takes no touch: the next tap goes to the level under it.
    openWith(4);
    h.tap({60, 350});
    ASSERT_EQ(Toast::showing(), why);
    h.tap({420, 210});
    EXPECT_EQ(h.sceneName(), "GameScene");
}

TEST_F(StageSelect, MovingMoreThanTwentyUnitsCancelsThePressAndScrolls) {
    StageScene_myscroll* s = openWith(4);
    ASSERT_NE(s, nullptr);
    lv::Node* five = button(s, 5);
    h.touchDown({420, 210});
    h.step(1);
    EXPECT_EQ(s->getPressedNode(), five);
    EXPECT_NE(five->getColor(), lv::Color3B::white());
    h.touchMove({420, 225});  // within the slop: no scrolling
    h.step(1);
    EXPECT_EQ(s->getPressedNode(), five);
    EXPECT_FLOAT_EQ(s->getScrollPosition(), 0);
    h.touchMove({420, 195});  // 15 below the start
    h.step(1);
    h.touchMove({420, 180});  // 30: a drag, which moves from here on
    h.step(1);
    EXPECT_EQ(s->getPressedNode(), nullptr);
    EXPECT_EQ(five->getColor(), lv::Color3B::white());
    EXPECT_FLOAT_EQ(s->getScrollPosition(), 0);
    h.touchMove({420, 165});
    h.step(1);
    EXPECT_FLOAT_EQ(s->getScrollPosition(), -15);
    h.touchUp({420, 165});  // still on level 5, which the drag carried
    h.step(2);
    EXPECT_EQ(h.sceneName(), "");
    EXPECT_EQ(pathInPlace(s, kLevels), "");
}

TEST_F(StageSelect, OnlyPressesInsideTheWindowCount) {
    StageScene_myscroll* s = openWith(1000);
    ASSERT_NE(s, nullptr);
    wheel(-2.5f);  // back: levels 997 to 1000 go up to 700, under the header
    settle(s);
    ASSERT_FLOAT_EQ(s->getScrollPosition(), -34230);
    lv::Node* top = button(s, 999);
    ASSERT_TRUE(top->isVisible());
    ASSERT_EQ(h.state(top).worldPosition, (lv::Vec2{180, 700}));
    h.touchDown({180, 700});
    h.step(1);
    EXPECT_EQ(s->getPressedNode(), nullptr);
    h.touchUp({180, 700});
    h.step(2);
    EXPECT_EQ(h.sceneName(), "");
    // The row below is in the window.
    h.tap({60, 560});
    h.step(1);
    EXPECT_EQ(h.sceneName(), "GameScene");
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 993);
}

TEST_F(StageSelect, TheBackButtonUnderTheTreeAndTheBackKeyGoToTheMainMenuOnce) {
    for (bool useKey : {false, true}) {
        SCOPED_TRACE(useKey ? "back key" : "back button");
        PlayerInfo::getInstance()->setReviewPopup();  // or 70 is held back
        StageScene_myscroll* s = openWith(0);
        ASSERT_NE(s, nullptr);
        h.platform().clear();
        if (useKey) {
            h.back();
            h.back();
        } else {
            h.tap({36, 690});
            h.tap({36, 690});
        }
        EXPECT_EQ(h.platform().codes(), (std::vector<int>{70}));
        h.stepSeconds(0.4f);
        EXPECT_EQ(h.sceneName(), "MainLayer");
    }
}

// The speed at the release must come from distance over time. If it came from the last move alone,
// four moves of 5 units a frame would glide less far than one move of 20.
TEST_F(StageSelect, AFlingGlidesTheSameWhateverTheMouseEventRate) {
    // The same drag, once as one move a frame and once as four: the glide
    // after it goes as far.
    float glide[2] = {};
    for (int pass = 0; pass < 2; ++pass) {
        PlayerInfo::resetForTests();
        StageScene_myscroll* s = openWith(500);
        ASSERT_NE(s, nullptr);
        // Both passes cover 300 units in 15 frames; they differ only in sending 1 or 4 moves a
        // frame.
        drag({240, 500}, {240, 200}, 15, pass == 0 ? 15 : 60);
        // 20 units a frame: 1200 a second, towards higher levels.
        EXPECT_NEAR(s->getVelocity(), -1200 * 0.9f, 40);
        // The glide is measured from the release, so the distance scrolled by the finger itself
        // does not count.
        float released = s->getScrollPosition();
        settle(s);
        glide[pass] = s->getScrollPosition() - released;
        EXPECT_EQ(pathInPlace(s, kLevels), "");
    }
    // A lower bound on the first glide keeps the comparison meaningful: two paths that did not
    // glide at all would also agree.
    EXPECT_LT(glide[0], -150);
    EXPECT_NEAR(glide[1], glide[0], std::fabs(glide[0]) * 0.03f);
}

TEST_F(StageSelect, AFlingPastTheTopReturnsInHalfASecond) {
    StageScene_myscroll* s = openWith(0);
    ASSERT_NE(s, nullptr);
    wheel(3);
    settle(s);
    ASSERT_FLOAT_EQ(s->getScrollPosition(), -420);
    drag({240, 100}, {240, 400}, 6, 6);  // 50 units a frame up, towards level 1
    int frames = 0;
    while (!s->isReturning() && frames < 120) {
        h.step(1);
        ++frames;
    }
    ASSERT_TRUE(s->isReturning());
    EXPECT_FLOAT_EQ(s->getScrollPosition(), 0);
    h.stepSeconds(0.5f);
    EXPECT_FALSE(s->isReturning());
    EXPECT_EQ(pathInPlace(s, kLevels), "");
    EXPECT_EQ(h.state(button(s, 1)).worldPosition, (lv::Vec2{60, 70}));
}

TEST_F(StageSelect, TheEndHoldsOneMoveAndADragDuringTheReturnDoesNotFightIt) {
    StageScene_myscroll* s = openWith(1000);
    ASSERT_NE(s, nullptr);
    wheel(-2);  // two rows off the end, which the drag then overshoots
    settle(s);
    auto& d = h.director();
    d.injectTouchBegan(0, {240, 600});
    h.step(1);
    float lowest = 0;
    for (int i = 1; i <= 10; ++i) {  // 50 units a move towards higher levels
        d.injectTouchMoved(0, {240, 600 - 50.f * i});
        h.step(1);
        lowest = std::min(lowest, s->getScrollPosition());
    }
    EXPECT_GE(lowest, StageScene_myscroll::kLowest - 50);
    ASSERT_TRUE(s->isReturning());
    // Back the other way while the path still returns.
    for (int i = 1; i <= 10; ++i) {
        d.injectTouchMoved(0, {240, 100 + 30.f * i});
        h.step(1);
    }
    d.injectTouchEnded(0, {240, 400});
    settle(s);
    EXPECT_EQ(pathInPlace(s, kLevels), "");
    EXPECT_GE(s->getScrollPosition(), StageScene_myscroll::kLowest);
    EXPECT_LE(s->getScrollPosition(), 0);
}

TEST_F(StageSelect, ASlowDragAcrossManyWindowsKeepsEveryButtonInPlace) {
    StageScene_myscroll* s = openWith(200);
    ASSERT_NE(s, nullptr);
    int index = s->getScrollIndex();
    auto& d = h.director();
    d.injectTouchBegan(0, {240, 640});
    h.step(1);
    for (int i = 1; i <= 40; ++i) {
        d.injectTouchMoved(0, {240, 640 - 20.f * i});
        h.step(1);
        ASSERT_EQ(pathInPlace(s, kLevels), "") << "move " << i;
    }
    d.injectTouchEnded(0, {240, -160});
    h.step(1);
    EXPECT_EQ(s->getScrollIndex(), index + 2);  // 780 units on: two windows
}

TEST_F(StageSelect, WheelAndScrollingKeysMoveThePathWithinItsEnds) {
    StageScene_myscroll* s = openWith(0);
    ASSERT_NE(s, nullptr);
    struct Step {
        const char* what;
        int sdlKey;  // 0: the wheel
        float notches;
        float p;  // where the path rests afterwards
    } steps[] = {
        {"wheel towards the player at the start", 0, -1, 0},
        {"wheel away, two notches", 0, 2, -280},
        {"page up", SDLK_PAGEUP, 0, -840},
        {"page down", SDLK_PAGEDOWN, 0, -280},
        {"page down past the start", SDLK_PAGEDOWN, 0, 0},
        {"end", SDLK_END, 0, StageScene_myscroll::kLowest},
        {"wheel away at the end", 0, 5, StageScene_myscroll::kLowest},
        {"home", SDLK_HOME, 0, 0},
    };
    for (const Step& st : steps) {
        if (st.sdlKey)
            h.key(st.sdlKey);
        else
            wheel(st.notches);
        settle(s);
        EXPECT_FLOAT_EQ(s->getScrollPosition(), st.p) << st.what;
        EXPECT_FALSE(s->isReturning()) << st.what;
        EXPECT_EQ(pathInPlace(s, kLevels), "") << st.what;
    }
    h.key(SDLK_END);
    settle(s);
    EXPECT_EQ(h.state(button(s, 1000)).worldPosition, (lv::Vec2{60, 350}));
}

TEST_F(StageSelect, ArrowsMoveAFocusOverTheLevelsAndEnterPlaysIt) {
    StageScene_myscroll* s = openWith(5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getFocusLevel(), 0);
    struct Step {
        int sdlKey;
        int focus;
    } steps[] = {
        {SDLK_RIGHT, 6},                     // the first press shows the focus on the next level
        {SDLK_RIGHT, 5},                     // the second row runs right to left
        {SDLK_RIGHT, 5},                     // the edge of the row
        {SDLK_UP, 12},   {SDLK_RETURN, 12},  // locked: nothing starts
        {SDLK_DOWN, 5},  {SDLK_TAB, 6},      // along the path
        {SDLK_TAB, 7},   {SDLK_RIGHT, 6},    // on screen, 6 stands right of 7
        {SDLK_LEFT, 7},  {SDLK_RIGHT, 6},
    };
    for (const Step& st : steps) {
        h.key(st.sdlKey);
        EXPECT_EQ(s->getFocusLevel(), st.focus);
        EXPECT_EQ(h.sceneName(), "");
    }
    // The focus is drawn around the focused button.
    const lv::Sprite* mark = nullptr;
    for (auto* sprite : h.findAll<lv::Sprite>())
        if (sprite->getColor() == lv::Color3B{255, 210, 63}) mark = sprite;
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(h.state(mark).shown);
    EXPECT_EQ(h.state(mark).worldPosition, h.state(button(s, 6)).worldPosition);
    h.app().injectKey(SDLK_RETURN, true);
    h.step(2);
    EXPECT_EQ(h.sceneName(), "");  // it plays when the key comes up
    h.app().injectKey(SDLK_RETURN, false);
    h.step(1);
    EXPECT_EQ(h.sceneName(), "GameScene");
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 6);
}

TEST_F(StageSelect, TheFocusKeepsItsLevelInView) {
    StageScene_myscroll* s = openWith(0);
    ASSERT_NE(s, nullptr);
    h.key(SDLK_UP);  // shows the focus on level 1
    for (int i = 0; i < 12; ++i) h.key(SDLK_UP);
    settle(s);
    EXPECT_EQ(s->getFocusLevel(), 49);  // row 12, the left column
    float y = h.state(button(s, 49)).worldPosition.y;
    EXPECT_GE(y, 70);
    EXPECT_LE(y, 560);
    // A touch puts the focus away.
    h.tap({240, 300});
    EXPECT_EQ(s->getFocusLevel(), 0);
}

}  // namespace
