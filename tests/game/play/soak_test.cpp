// A long evening of play: 100 stage games round every band, each played by
// its shortest route at a player's pace through to the result layer and
// back to the main menu. Nothing may pile up from game to game: the main
// menu holds as many nodes after the last games as after the first, and the
// heap the game keeps alive does not grow (freed memory held back by the
// sanitizer's quarantine is not counted).
#include "PlayFixture.h"

#include <malloc.h>

#include <algorithm>
#include <numeric>

#include "engine/Audio.h"
#include "game/menus/MainLayer.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LV_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LV_ASAN 1
#endif
#ifdef LV_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

// Bytes of heap in use by live allocations.
std::size_t liveHeapBytes() {
#ifdef LV_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

class Soak : public PlayTest {
protected:
    // Plays the running stage game to its goal along the route, one key per
    // run as soon as the figure stands still. False when it does not get
    // there within `moves` runs.
    bool playToTheGoal(int moves) {
        const Maze& m = scene_->maze();
        for (int k = 0; k < moves && !GameManager::getInstance()->isFinishGame(); ++k) {
            const Character* c = scene_->getPlayerCell();
            int step = 0;
            for (int i = 0; i < m.routeStack.size(); ++i) {
                const MazeCell& r = m.routeStack.at(i);
                if (r.cellX == c->cellX && r.cellY == c->cellY) step = r.routeStep;
            }
            if (step == 0) return false;
            static const int kKeys[] = {0, SDLK_UP, SDLK_LEFT, SDLK_DOWN, SDLK_RIGHT};
            h.key(kKeys[step]);
            untilStill(30);
            h.step(2);   // the player's reaction
        }
        return GameManager::getInstance()->isWin();
    }
    std::size_t mainMenuNodes() const {
        std::size_t n = 0;
        h.scene()->walk([&](lv::Node*) { ++n; });
        return n;
    }
};

TEST_F(Soak, AHundredGamesLeaveNothingBehind) {
    std::vector<std::size_t> nodes, heap;
    int highest = 0;
    for (int game = 0; game < 100; ++game) {
        // Round the bands, a different level of each band every time round
        // (level 1, the tutorial, aside).
        const LevelBand& band = levelBandAt(game % kLevelBandCount);
        const int round = game / kLevelBandCount;
        const int last = band.lastLevel > 0 ? band.lastLevel : kShippedLevels;
        const int level = std::max(2, band.firstLevel + (round * 37) % (last - band.firstLevel + 1));
        highest = std::max(highest, level);
        // Records kept for tests, not by the game: the recording platform's
        // requests, and the engine's log of every sound asked for (which
        // grows with each footstep; its bound is the engine's business).
        h.platform().clear();
        lv::Audio::instance().clearLog();
        play(level);
        ASSERT_NE(scene_, nullptr) << level;
        afterStart();
        ASSERT_TRUE(playToTheGoal(400)) << "level " << level << " was not won along its route";
        h.step(2);
        ASSERT_NE(scene_->getChildByTag(GameScene::kTagResultLayer), nullptr) << level;
        h.stepSeconds(0.5f);   // the first star comes in
        h.back();              // and the player leaves for the main menu
        h.stepSeconds(0.6f);
        ASSERT_EQ(h.sceneName(), MainLayer::kSceneName) << level;
        h.step(2);
        lv::AutoreleasePool::instance().drain();
        nodes.push_back(mainMenuNodes());
        heap.push_back(liveHeapBytes());
    }
    auto mean = [](auto first, auto last) {
        return double(std::accumulate(first, last, std::size_t(0))) / double(last - first);
    };
    EXPECT_LE(mean(nodes.end() - 10, nodes.end()), mean(nodes.begin(), nodes.begin() + 10));
    const double early = mean(heap.begin(), heap.begin() + 10);
    const double late = mean(heap.end() - 10, heap.end());
    // A growth of a few kilobytes a game is a leak that 100 games show.
    EXPECT_LT(late - early, 256.0 * 1024) << "the heap grew from " << early << " to " << late << " bytes";
    EXPECT_EQ(PlayerInfo::getInstance()->getClearLevel(), highest);
}

}  // namespace
