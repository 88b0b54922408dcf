// A hundred stage games in a row, played by the route at a player's pace
// through to the result layer and on by its buttons: nothing a game leaves
// behind may pile up over the session.
#include "tests/game/play/PlayFixture.h"
#include "tests/game/play/RoutePlayer.h"

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <numeric>

#include "engine/Audio.h"
#include "game/menus/MainLayer.h"
#include "game/results/GameoverLayer.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LV_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LV_SOAK_ASAN 1
#endif

#ifdef LV_SOAK_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

// Freed memory waits in the address sanitizer's quarantine (256 MB unless
// told) before it is used again, so resident memory would climb for the
// whole soak without a byte leaked. A small quarantine fills within the
// warm-up games and leaves the curve to what the game keeps; a use after
// free of anything freed a moment before is still caught. The environment's
// ASAN_OPTIONS wins for anything it names.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0:quarantine_size_mb=4"; }

namespace {

// Resident memory in KiB.
long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the program holds on the heap now.
long liveHeapKiB() {
#ifdef LV_SOAK_ASAN
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return long(mallinfo2().uordblks / 1024);
#endif
}

int nodeCount(const lv::Node* root) {
    if (!root) return 0;
    int n = 1;
    for (const lv::Node* child : root->getChildren()) n += nodeCount(child);
    return n;
}

double mean(const std::vector<long>& v, std::size_t from, std::size_t count) {
    return double(std::accumulate(v.begin() + long(from), v.begin() + long(from + count), 0L)) / double(count);
}

// How a game is left from its result layer.
enum class Exit { Next, Retry, Menu };

// Ten games that touch every level band and every way on, then come back
// to the first: each game's level follows from the one before it (the next
// level, the same level again, or a level started anew from the main menu).
struct Game {
    int level;
    Exit exit;
};
constexpr Game kCycle[] = {
    {7, Exit::Next},  {8, Exit::Retry}, {8, Exit::Menu},   {30, Exit::Next},  {31, Exit::Menu},
    {70, Exit::Next}, {71, Exit::Menu}, {200, Exit::Next}, {201, Exit::Menu}, {1000, Exit::Menu},
};
constexpr int kCycleLength = int(std::size(kCycle));
// One cycle first fills what every band fills once (the renderer's buffers
// for the largest maze, the sounds, the texts); the hundred games follow.
constexpr int kWarmUp = kCycleLength;
constexpr int kGames = 100;
constexpr std::size_t kCompared = 10;

// Frames of a fifth of a second: the clock, the runs and the effects all
// take any frame length, and the soak stays short under the sanitizers.
constexpr float kFrame = 0.2f;
// A player's moment of thought before each move.
constexpr int kThinkFrames = 2;

class Soak : public PlayTest {
protected:
    ~Soak() override { h.director().setFrameInterval(1.0f / 60); }

    void stepUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < int(seconds / kFrame) && !done(); ++i) h.step();
    }
    void press(GameoverLayer* result, Exit exit) {
        const auto tag = exit == Exit::Next    ? GameoverLayer::kTagNext
                         : exit == Exit::Retry ? GameoverLayer::kTagRetry
                                               : GameoverLayer::kTagMenu;
        lv::MenuItem* button = result->getButton(tag);
        ASSERT_NE(button, nullptr);
        h.tap(h.state(button).worldPosition);
    }
};

TEST_F(Soak, AHundredStageGamesLeaveNothingBehind) {
    h.director().setFrameInterval(kFrame);
    GameManager* gm = GameManager::getInstance();
    std::vector<long> nodes, heap, resident;
    bool fromMenu = true;
    for (int game = 0; game < kWarmUp + kGames; ++game) {
        const Game& g = kCycle[game % kCycleLength];
        SCOPED_TRACE("game " + std::to_string(game) + ", level " + std::to_string(g.level));
        if (fromMenu) ASSERT_TRUE(PlayStart::startStageGame(g.level));
        stepUntil([&] { return h.find<GameScene>() && !gm->isFinishGame() && !h.find<GameoverLayer>(); }, 2.0f);
        scene_ = h.find<GameScene>();
        ASSERT_NE(scene_, nullptr);
        ASSERT_EQ(gm->getCurrentLevel(), g.level);

        RoutePlayer player(h, scene_, kThinkFrames);
        ASSERT_TRUE(player.playToGoal(float(scene_->band().stageTimeLimit)));
        ASSERT_TRUE(gm->isWin());
        stepUntil([&] { return h.find<GameoverLayer>() != nullptr; }, 1.0f);
        auto* result = h.find<GameoverLayer>();
        ASSERT_NE(result, nullptr);
        h.stepSeconds(2.4f);  // the stars and the clear time have played

        // The test's own records grow with every game: the requests the
        // recording platform keeps, and the engine's log of the sounds asked
        // for (kept for tests, and unbounded: a known fault of the engine's).
        h.platform().clear();
        lv::Audio::instance().clearLog();
        // The mixer decodes the music on its own thread, with buffers that
        // come and go as it runs (some 25 KiB, seen more often on a loaded
        // machine): the heap is taken with the music stopped and released.
        // The next game starts its own.
        lv::Audio::instance().stopMusic(true);
        lv::Audio::instance().stopAllEffects();
        if (game >= kWarmUp) {
            nodes.push_back(nodeCount(h.scene()));
            heap.push_back(liveHeapKiB());
            resident.push_back(residentKiB());
        }

        press(result, g.exit);
        fromMenu = g.exit == Exit::Menu;
        if (fromMenu) {
            stepUntil([&] { return h.sceneName() == MainLayer::kSceneName; }, 2.0f);
            ASSERT_EQ(h.sceneName(), MainLayer::kSceneName);
        }
    }

    // Game i and game i + 90 are the same game on the same screen.
    const std::size_t last = std::size_t(kGames) - kCompared;
    for (std::size_t i = 0; i < kCompared; ++i) EXPECT_EQ(nodes[last + i], nodes[i]) << "game " << i;
    // The heap of one game of the cycle, in its first three rounds and in
    // its last three: the least of each, since a game's heap at the result
    // now and then holds some 25 KiB that are gone by the next round (seen
    // at the first game of the cycle). A few KiB either way are the
    // allocator's own bookkeeping; anything kept per game adds up over the
    // seventy games between.
    static_assert(kCompared == std::size_t(kCycleLength) && kGames >= 6 * kCycleLength);
    auto least = [&](std::size_t from, std::size_t i) {
        return std::min({heap[from + i], heap[from + kCompared + i], heap[from + 2 * kCompared + i]});
    };
    for (std::size_t i = 0; i < kCompared; ++i)
        EXPECT_LE(least(last - 2 * kCompared, i), least(0, i) + 16) << "game " << i;
    const double firstRss = mean(resident, 0, kCompared);
    const double lastRss = mean(resident, last, kCompared);
    std::printf("live heap: first ten %.0f KiB, last ten %.0f KiB; resident: first ten %.0f KiB, last ten %.0f KiB\n",
                mean(heap, 0, kCompared), mean(heap, last, kCompared), firstRss, lastRss);
    // The sanitizer's allocator never hands pages back and recycles its
    // quarantine through them, so resident memory settles (about 2 MB over
    // the hundred games with the heap flat) rather than standing still;
    // twice that is the most it may gain.
    EXPECT_LE(lastRss, firstRss + 4096);
}

}  // namespace
