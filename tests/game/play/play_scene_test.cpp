// Building the play scene: the band of the level, the walls, the margins,
// the gates and the figure, the start effect, and a level file that is
// missing or names no gate.
#include "tests/game/play/PlayFixture.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "game/menus/ChoicePopup.h"
#include "game/menus/MainLayer.h"
#include "game/platform/JNIManager.h"

namespace {

using PlayScene = PlayTest;

TEST_F(PlayScene, TheLevelPicksItsBand) {
    // The cells as drawn: the band's, a little smaller where the maze fills
    // the width edge to edge, so that its outer walls stay on the screen.
    struct Case {
        int level, across, up;
        float cellSize, origin;
        int thickness;
        float secondsPerCell;
        bool scaled;  // figure and gate at cellSize / 30
    };
    const Case cases[] = {
        {10, 10, 13, 47, 5, 8, 0.1f, false},           {11, 13, 17, 36, 6, 6, 0.1f, false},
        {70, 15, 20, 474.0f / 15, 3, 6, 0.1f, false},  {71, 18, 24, 26, 5, 4, 0.08f, true},
        {500, 30, 40, 478.0f / 30, 1, 2, 0.07f, true}, {501, 37, 49, 478.0f / 37, 1, 2, 0.05f, true},
    };
    for (const Case& c : cases) {
        GameScene* s = play(c.level);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->maze().cellsAcross, c.across) << c.level;
        EXPECT_EQ(s->maze().cellsUp, c.up) << c.level;
        EXPECT_FLOAT_EQ(s->getCellSize(), c.cellSize) << c.level;
        EXPECT_EQ(s->getMazeOrigin(), (lv::Vec2{c.origin, c.origin})) << c.level;
        // The outer walls inside the screen, to the last unit.
        const float half = float(c.thickness) / 2;
        EXPECT_GE(s->getMazeOrigin().x - half, 0) << c.level;
        EXPECT_LE(s->getMazeOrigin().x + float(c.across) * s->getCellSize() + half, 480.001f) << c.level;
        EXPECT_GE(s->getMazeOrigin().y - half, 0) << c.level;
        EXPECT_EQ(s->getWallThickness(), c.thickness) << c.level;
        EXPECT_FLOAT_EQ(s->getSecondsPerCell(), c.secondsPerCell) << c.level;
        const float scale = c.scaled ? c.cellSize / 30 : 1.0f;
        ASSERT_NE(s->getGoalGate(), nullptr) << c.level;
        EXPECT_FLOAT_EQ(s->getGoalGate()->getScale(), scale) << c.level;
        // The figure pulses from its base scale: never below it.
        EXPECT_GE(s->getPlayerFigure()->getScale(), scale - 1e-4f) << c.level;
        EXPECT_LE(s->getPlayerFigure()->getScale(), scale * 1.1f + 1e-4f) << c.level;
    }
}

// One sprite for every set wall flag (and the finish's right side), tinted,
// after the margin strips; together they close the maze's outline.
TEST_F(PlayScene, EverySetWallIsOneTintedSpriteOnItsSide) {
    for (int level : {1, 60, 1000}) {
        GameScene* s = play(level);
        const Maze& m = s->maze();
        int flags = 0;
        for (int x = 0; x < m.cellsAcross; ++x)
            for (int y = 0; y < m.cellsUp; ++y) {
                const MazeCube& c = m.cube(x, y);
                flags += c.wallTop + c.wallBottom + c.wallLeft + (c.wallRight || c.isFinish);
            }
        EXPECT_EQ(s->getWallSpriteCount(), flags) << level;
        const auto& walls = s->getWallBatch()->getChildren();
        const int margins = int(walls.size()) - s->getWallSpriteCount();
        EXPECT_EQ(margins, s->getMazeOrigin().x > 0 ? 4 : 1) << level;
        for (lv::Node* w : walls) {
            EXPECT_EQ(w->getColor(), (lv::Color3B{120, 80, 25}));
        }
        // The bottom wall of cell (0, 0) runs along the maze's lower edge.
        const lv::Rect first = walls[std::size_t(margins)]->getBoundingBox();
        const lv::Vec2 o = s->getMazeOrigin();
        const float half = float(s->getWallThickness()) / 2;
        bool onEdge = false;
        for (std::size_t i = std::size_t(margins); i < walls.size() && !onEdge; ++i) {
            const lv::Rect b = walls[i]->getBoundingBox();
            onEdge = std::abs(b.midY() - o.y) < 0.01f && std::abs(b.minX() - (o.x - half)) < 0.01f &&
                     std::abs(b.size.width - (s->getCellSize() + float(s->getWallThickness()))) < 0.01f;
        }
        EXPECT_TRUE(onEdge) << level << " first wall at " << first.midX() << ", " << first.midY();
    }
}

TEST_F(PlayScene, GatesAndFigureStandOnTheirCells) {
    GameScene* s = playCorridors();
    EXPECT_EQ(cellAt().x, 0);
    EXPECT_EQ(cellAt().y, 0);
    const lv::Vec2 start = s->cellCentre(0, 0);
    EXPECT_EQ(s->getPlayerFigure()->getPosition().x, start.x);
    EXPECT_EQ(s->getPlayerFigure()->getPosition().y, start.y);
    // cellCentre keeps the half pixel: half of 47 is 23.5, which gives 28.5.
    EXPECT_EQ(start.x, 5 + 23.5f);
    const lv::Vec2 finish = s->cellCentre(9, 3);
    EXPECT_EQ(s->getGoalGate()->getPosition().x, finish.x);
    EXPECT_EQ(s->getGoalGate()->getPosition().y, finish.y);
    // The cube's own centre is a whole number with the half cell rounded down: 5 + 423 + 23 = 451,
    // half a pixel less than cellCentre uses for that column.
    EXPECT_EQ(s->maze().cube(9, 3).centreX, 5 + 9 * 47 + 23);
}

// Touches come on somewhere between 1.1 and 1.3 s. The same drag is made before and after, so the
// first one fails because of the time and not because of a wall; it must not be kept and carried
// out later either.
TEST_F(PlayScene, TouchesWaitForTheStartEffect) {
    playCorridors();
    h.stepSeconds(1.1f);
    EXPECT_FALSE(scene_->isTouchable());
    h.drag({100, 300}, {160, 300}, 3);
    EXPECT_FALSE(running());
    EXPECT_EQ(cellAt().x, 0);
    h.stepSeconds(0.2f);
    EXPECT_TRUE(scene_->isTouchable());
    h.drag({100, 300}, {160, 300}, 3);
    EXPECT_TRUE(running());
}

TEST_F(PlayScene, TheHeaderShowsTheLevelNumber) {
    play(1000);
    // "No." and one picture per digit, left to right from x 60.
    ASSERT_NE(h.findPicture("ingame/no.png"), nullptr);
    std::vector<float> xs;
    for (lv::Sprite* sp : h.findAll<lv::Sprite>()) {
        const std::string& f = sp->getFileName();
        // The prefix test picks the digit pictures, and the parent test leaves out digits that
        // belong to other nodes, such as counters. The order found matters too, as the positions
        // are compared as a list: four digits, 15 apart.
        if (f.rfind("ingame/num", 0) == 0 && sp->getParent() == scene_) xs.push_back(sp->getPositionX());
    }
    EXPECT_EQ(xs, (std::vector<float>{60, 75, 90, 105}));
}

TEST_F(PlayScene, ALevelFileWithoutGatesOpensAndCanBeLeft) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"no gates", LevelFile().corridor(0, 0, 4, 3).bytes()},
        {"a start only", LevelFile().start(4, 4).corridor(4, 4, 1, 2).bytes()},
    };
    for (const Case& c : cases) {
        serveLevel(2, c.bytes);
        GameScene* s = play(2);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->getGoalGate(), nullptr) << c.what;
        afterStart();
        h.key(SDLK_RIGHT);
        h.key(SDLK_UP);
        untilStill();
        EXPECT_FALSE(GameManager::getInstance()->isFinishGame()) << c.what;
    }
    // Leaving through the pause layer's menu button goes to the main menu.
    h.back();
    auto* pause = scene_->getChildByTag(GameScene::kTagPauseLayer);
    ASSERT_NE(pause, nullptr);
    h.tap({240, 500});  // "main menu", 100 above the centre
    auto* ask = dynamic_cast<ChoicePopup*>(pause->getChildByTag(0));
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->getPopupType(), ChoicePopupType::QUIT_GAME);
    h.tap(ask->getYesButton()->convertToWorldSpace(ask->getYesButton()->getAnchorPointInPoints()));
    h.stepSeconds(0.6f);
    EXPECT_EQ(h.sceneName(), MainLayer::kSceneName);
}

// The request is taken up in a later frame, hence the steps after each call. The second request
// arrives with the layer already open and must not stack another one on it.
TEST_F(PlayScene, TheApplicationPauseOpensThePauseLayerOnce) {
    playCorridors();
    afterStart();
    GameManager::getInstance()->pause_app();
    h.step(3);
    GameManager::getInstance()->pause_app();
    h.step(3);
    int pauseLayers = 0;
    for (lv::Node* n : scene_->getChildren()) pauseLayers += n->getTag() == GameScene::kTagPauseLayer;
    EXPECT_EQ(pauseLayers, 1);
    const int elapsed = scene_->getElapsedSeconds();
    h.stepSeconds(3);
    EXPECT_EQ(scene_->getElapsedSeconds(), elapsed) << "the clock ran under the pause layer";
}

TEST_F(PlayScene, AWinAfterThreeGamesSendsTheBreakNoticeOnce) {
    PlayerInfo::getInstance()->setReviewPopup();  // the notice waits for the review prompt
    GameManager::getInstance()->setGamePlayCount(2);
    playCorridors();  // the third game
    afterStart();
    h.platform().clear();
    scene_->finishGame(true);
    h.step(40);
    int notices = 0;
    for (int code : h.platform().codes()) notices += code == JNIType::NOTICE_BREAK;
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(GameManager::getInstance()->getGamePlayCount(), 0);
    EXPECT_NE(scene_->getChildByTag(GameScene::kTagResultLayer), nullptr);
}

}  // namespace

namespace {

TEST_F(PlayScene, AnAcceptedInvitationAsksOverTheGameOnce) {
    playCorridors();
    afterStart();
    GameManager::getInstance()->setInvited(true);
    // The scene looks for the invitation while frames run and clears the flag when it asks. Three
    // frames would bring up further questions if the flag stayed set.
    h.step(3);
    auto* ask = dynamic_cast<ChoicePopup*>(scene_->getChildByTag(GameScene::kTagConfirmation));
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->getPopupType(), ChoicePopupType::INVITED_FRIEND);
    EXPECT_EQ(ask->getLocalZOrder(), 200);
    EXPECT_FALSE(GameManager::getInstance()->isInvited());
    int asks = 0;
    // Counted by type among the scene's children, because a lookup by tag would return a single
    // popup even if there were more.
    for (lv::Node* n : scene_->getChildren()) asks += dynamic_cast<ChoicePopup*>(n) != nullptr;
    EXPECT_EQ(asks, 1);
    // Under the question the back key opens no pause layer of the game's own.
    scene_->openPauseLayer();
    EXPECT_EQ(scene_->getChildByTag(GameScene::kTagPauseLayer), nullptr);
}

}  // namespace

namespace {

class PlaySceneDrawn : public PlayTest {
protected:
    // Passes true to the fixture because this test reads back drawn pixels, where the others look
    // only at the state of the nodes.
    PlaySceneDrawn() : PlayTest(true) {}
};

TEST_F(PlaySceneDrawn, TheCachedBoardLooksAsDrawnDirectly) {
    GameScene* s = playCorridors();
    ASSERT_TRUE(s->getMazeBoard()->isRenderCacheEnabled());
    h.step(2);
    // A wall, a corridor, the margin and a cell the figure is not on.
    const lv::Vec2 at[] = {{5 + 47 * 4, 5 + 47 * 2 + 20}, s->cellCentre(5, 3), {2, 300}, s->cellCentre(6, 8)};
    std::vector<lv::Color4B> cached;
    // The cached colours have to be read before the cache is switched off; the same points are
    // then read again from a board drawn directly. The first point, (193, 119), lies on the wall
    // between cells 3 and 4 of row 2.
    for (lv::Vec2 p : at) cached.push_back(h.pixelAt(p));
    s->getMazeBoard()->setRenderCache(false);
    h.step();
    for (std::size_t i = 0; i < std::size(at); ++i) {
        const lv::Color4B direct = h.pixelAt(at[i]);
        EXPECT_NEAR(cached[i].r, direct.r, 2) << i;
        EXPECT_NEAR(cached[i].g, direct.g, 2) << i;
        EXPECT_NEAR(cached[i].b, direct.b, 2) << i;
    }
    // The wall is the wall colour, the corridor is not.
    EXPECT_NEAR(cached[0].r, 120, 3);
    // Two blank pictures would also match each other, so the wall and the corridor are checked
    // against known colours as well.
    EXPECT_NEAR(cached[0].g, 80, 3);
    EXPECT_GT(cached[1].r, 150);
}

TEST_F(PlaySceneDrawn, TheHintsRouteBlinksOverTheBoardWithoutDrawingTheWallsAgain) {
    GameScene* s = playCorridors();
    h.stepSeconds(1.5f);
    const int walls = int(s->getWallBatch()->getChildrenCount());
    h.tap({380, 680});  // the lens
    ASSERT_GT(s->getRouteBatch()->getChildrenCount(), 0u);
    // Through the fade-in, the time on show and the blink, every frame is
    // the board's one quad and the route's, never the walls again.
    int most = 0;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        h.step();
        if (h.director().wasFrameDrawn()) most = std::max(most, lv::Renderer::instance().quadCount());
    }
    EXPECT_GT(most, 0);
    EXPECT_LT(most, walls) << "the walls were drawn again";
}

}  // namespace
