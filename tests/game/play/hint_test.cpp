// The lens shows the route for a hint item; the guide arrows show the open
// ways after every move.
#include "tests/game/play/PlayFixture.h"

#include "engine/SpriteBatch.h"

namespace {

constexpr lv::Vec2 kLens{380, 680};
// The route of the corridors maze has a direction in 12 of its cells.
constexpr int kRouteSegments = 12;

class HintTest : public PlayTest {
protected:
    int routeSegments() const {
        int n = 0;
        for (lv::Node* child : scene_->getRouteBatch()->getChildren())
            if (child->getTag() == GameScene::kTagRouteSegment) ++n;
        return n;
    }
    int stored() const { return PlayerInfo::getInstance()->getSearchItem(); }
    // The digit pictures shown for the count, "" when none is visible.
    std::string shownCount() const {
        std::string pictures;
        for (const auto& digit : scene_->getHintCountNumber()->getDigits())
            if (h.state(digit.get()).shown) pictures += h.state(digit.get()).picture;
        return pictures;
    }
};

TEST_F(HintTest, TheLensShowsTheRouteForOneItemAndASecondPressCostsNothing) {
    playCorridors();
    afterStart();
    ASSERT_EQ(stored(), 3);
    EXPECT_EQ(shownCount(), "ingame/ea03.png");
    // Only the route's segments carry the tag the lens looks for.
    EXPECT_EQ(routeSegments(), 0);
    const int walls = int(scene_->getWallBatch()->getChildrenCount());

    h.tap(kLens);
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(shownCount(), "ingame/ea02.png");
    EXPECT_EQ(routeSegments(), kRouteSegments);
    EXPECT_EQ(int(scene_->getWallBatch()->getChildrenCount()), walls) << "the walls are left alone";

    h.stepSeconds(2.0f);
    h.tap(kLens);
    h.key(SDLK_h);
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(routeSegments(), kRouteSegments);

    // Shown for 0.3 + 5 + 3 + 0.3 s; then the next press costs one again.
    h.stepSeconds(7.0f);
    EXPECT_EQ(routeSegments(), 0);
    EXPECT_EQ(int(scene_->getWallBatch()->getChildrenCount()), walls);
    // Enter presses a focused button elsewhere: in a game it spends nothing.
    h.key(SDLK_RETURN);
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(routeSegments(), 0);
    // F is the flash's key: nothing outside a dark game.
    h.key(SDLK_f);
    EXPECT_EQ(stored(), 2);
    // The controller's Y is the item key of the mode, here the hint.
    lv::InputEvent y;
    y.type = lv::InputEvent::Type::ControllerDown;
    y.code = lv::KeyCode::PadY;
    h.windowEvent(y);
    h.step();
    y.type = lv::InputEvent::Type::ControllerUp;
    h.windowEvent(y);
    h.step();
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(routeSegments(), kRouteSegments);
}

TEST_F(HintTest, WithNoItemLeftTheLensShowsNothingAndTheCountStaysAtZero) {
    PlayerInfo::getInstance()->setSearchItem(-2);
    playCorridors();
    afterStart();
    h.tap(kLens);  // the last item
    ASSERT_EQ(stored(), 0);
    h.step();
    EXPECT_EQ(shownCount(), "");
    EXPECT_EQ(scene_->getHintButton()->getTag(), GameScene::kTagHintEmpty);
    h.stepSeconds(9.0f);
    ASSERT_EQ(routeSegments(), 0);
    for (int press = 0; press < 3; ++press) {
        h.tap(kLens);
        h.key(SDLK_h);
    }
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(routeSegments(), 0);

    // An item from elsewhere (a continue, the daily reward) brings the lens back.
    PlayerInfo::getInstance()->setSearchItem(1);
    h.step();
    EXPECT_EQ(shownCount(), "ingame/ea01.png");
    EXPECT_EQ(scene_->getHintButton()->getTag(), GameScene::kTagHintButton);
}

TEST_F(HintTest, NoLensOutsideTheStageGame) {
    GameManager::getInstance()->setGameMode(GameMode::TimeAttack);
    build(600);
    EXPECT_EQ(scene_->getHintButton(), nullptr);
    h.stepSeconds(1.3f);
    h.key(SDLK_h);
    EXPECT_EQ(stored(), 3);
}

TEST_F(HintTest, TheGuideArrowsPointOnlyWhereTheFigureCanGo) {
    playCorridors();
    afterStart();
    auto opacities = [&] {
        std::vector<int> o;
        for (lv::Sprite* arrow : scene_->getControlArrows()) o.push_back(arrow->getOpacity());
        return o;
    };
    const int lit = GameScene::kGuideArrowOpacity;
    EXPECT_EQ(opacities(), (std::vector<int>{0, 0, 0, 0}));
    h.key(SDLK_RIGHT);
    untilStill();
    // The junction (3, 2): up, down and the dead end on the left; in the
    // order top, right, bottom, left.
    ASSERT_EQ(cellAt(), (lv::Vec2{3, 2}));
    EXPECT_EQ(opacities(), (std::vector<int>{lit, 0, lit, lit}));
    const lv::Vec2 figure = scene_->getPlayerFigure()->getPosition();
    h.stepSeconds(0.35f);
    const lv::Vec2 above = figure + lv::Vec2{0, float(scene_->getCellSize())};
    EXPECT_EQ(scene_->getControlArrows()[0]->getPosition(), above);
    h.stepSeconds(0.3f);
    EXPECT_EQ(opacities(), (std::vector<int>{0, 0, 0, 0}));

    h.key(SDLK_LEFT);
    untilStill();
    ASSERT_EQ(cellAt(), (lv::Vec2{2, 2}));
    EXPECT_EQ(opacities(), (std::vector<int>{0, lit, 0, 0}));
    h.stepSeconds(0.7f);

    h.key(SDLK_RIGHT);
    untilStill();
    h.key(SDLK_UP);
    untilStill();
    ASSERT_TRUE(GameManager::getInstance()->isWin());
    EXPECT_EQ(opacities(), (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
