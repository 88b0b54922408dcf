// Replays in the game: what a finished game leaves in the data folder, a
// replay played back on the play scene to the same result without touching
// the player's record, uneven frame times, and the ghost of the best run.
#include "tests/game/play/PlayFixture.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <fstream>
#include <set>

#include "engine/Director.h"
#include "game/platform/JNICodes.h"
#include "game/play/GhostFigure.h"
#include "game/play/ReplayStore.h"
#include "game/results/GameoverLayer.h"
#include "game/rules/ReplayCheck.h"
#include "game/rules/ReplayFile.h"
#include "tests/game/play/RoutePlayer.h"

namespace {

class ReplayScene : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        ReplayStore::setGhostShown(true);
    }
    std::string replays() const { return h.dataDir() + "replays/"; }
    bool exists(const std::string& name) const { return std::filesystem::exists(replays() + name); }
    std::optional<Replay> kept(const std::string& name) const { return ReplayStore::read(replays() + name); }
    // The corridors maze cleared by keys: right, a moment, up.
    void clearCorridors(int waitFrames = 20) {
        playCorridors();
        afterStart();
        h.key(SDLK_RIGHT);
        untilStill();
        h.step(waitFrames);
        h.key(SDLK_UP);
        untilStill();
        ASSERT_TRUE(GameManager::getInstance()->isWin());
    }
    LevelSource served(int level, const LevelFile& file) {
        return [level, bytes = file.bytes()](int l) -> std::optional<std::vector<std::uint8_t>> {
            if (l == level) return bytes;
            return std::nullopt;
        };
    }
};

TEST_F(ReplayScene, AClearLeavesTheLastAndTheBestReplayWhichVerifyToItsRecord) {
    clearCorridors();
    ASSERT_TRUE(exists("last.lvr"));
    ASSERT_TRUE(exists("stage-0002.lvr"));
    const std::optional<Replay> r = kept("stage-0002.lvr");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, *scene_->getReplay());
    const ReplayVerdict v = verifyReplay(*r, served(2, LevelFile::corridors()));
    ASSERT_TRUE(v.valid) << v.reason;
    GameManager* gm = GameManager::getInstance();
    EXPECT_EQ(v.run.outcome.grade, gm->getClearGrade());
    EXPECT_EQ(v.run.outcome.clearSeconds, gm->getClearTime());
    // A slower clear is the last game, not the best.
    clearCorridors(200);
    EXPECT_NE(*kept("last.lvr"), *r);
    EXPECT_EQ(*kept("stage-0002.lvr"), *r);
}

TEST_F(ReplayScene, TheReplaysWrittenLongestAgoGoOnceTheFolderIsFull) {
    // Seventeen old replays of 1 MiB, each written a minute after the last.
    std::filesystem::create_directories(replays());
    const auto now = std::filesystem::file_time_type::clock::now();
    const std::string filler(1u << 20, 'x');
    for (int i = 0; i < 17; ++i) {
        const std::string name = replays() + "dark-" + std::to_string(100 + i) + ".lvr";
        std::ofstream(name, std::ios::binary) << filler;
        std::filesystem::last_write_time(name, now - std::chrono::minutes(60 - i));
    }
    std::ofstream(replays() + "notes.txt") << filler;  // not a replay: never counted, never removed
    clearCorridors();
    std::uintmax_t total = 0;
    for (const auto& e : std::filesystem::directory_iterator(replays()))
        if (e.path().extension() == ".lvr") total += e.file_size();
    EXPECT_LE(total, ReplayStore::kBudgetBytes);
    EXPECT_FALSE(exists("dark-100.lvr"));
    EXPECT_FALSE(exists("dark-101.lvr"));
    EXPECT_TRUE(exists("dark-102.lvr"));
    EXPECT_TRUE(exists("dark-116.lvr"));
    EXPECT_TRUE(exists("notes.txt"));
    EXPECT_TRUE(exists("last.lvr"));
    EXPECT_TRUE(exists("stage-0002.lvr"));
}

TEST_F(ReplayScene, ALostGameIsTheLastButNoBestAndNoGameEndedFromOutsideIsKept) {
    playCorridors();
    afterStart();
    h.stepSeconds(80.5f);  // the clock runs out
    ASSERT_TRUE(GameManager::getInstance()->isFinishGame());
    ASSERT_TRUE(exists("last.lvr"));
    EXPECT_FALSE(kept("last.lvr")->outcome.won);
    EXPECT_FALSE(exists("stage-0002.lvr"));

    std::filesystem::remove(replays() + "last.lvr");
    playCorridors();
    afterStart();
    scene_->finishGame(true);
    EXPECT_FALSE(exists("last.lvr"));
    EXPECT_EQ(scene_->getReplay(), nullptr);
}

TEST_F(ReplayScene, APlayedBackReplayEndsOnTheSameResultAndRecordsNothing) {
    GameManager* gm = GameManager::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
    GameManager::getInstance()->setGameMode(GameMode::TimeAttack);
    serveLevel(600,
               [] {
                   const LevelBand& b = levelBand(600);
                   LevelFile f(b.cellsAcross, b.cellsUp);
                   f.start(0, 0).finish(5, 0).corridor(0, 0, 4, 5);
                   return f;
               }()
                   .bytes());
    build(600);
    afterStart();
    h.step(17);
    h.key(SDLK_RIGHT);
    untilStill();
    ASSERT_TRUE(gm->isWin());
    const float clear = gm->getTimeAttackClearTime();
    ASSERT_EQ(player->getBestTimeAttackTime(), clear);
    player->setBestTimeAttackTime(0.5f);  // a better best since
    const std::string best = replays() + "time-attack-0600.lvr";
    ASSERT_TRUE(std::filesystem::exists(replays() + "time-attack.lvr"));

    std::string why;
    std::shared_ptr<const Replay> r = PlayStart::loadReplay(best, &why);
    ASSERT_NE(r, nullptr) << why;
    gm->setGameMode(GameMode::Stage);
    gm->showTimeAttackClearTime(0);
    ASSERT_TRUE(PlayStart::startReplay(r));
    h.step();
    scene_ = h.find<GameScene>();
    ASSERT_TRUE(scene_->isReplayPlayback());
    EXPECT_EQ(gm->getGameMode(), GameMode::TimeAttack);
    // The player's keys do nothing to it.
    h.stepSeconds(1.25f);
    h.key(SDLK_LEFT);
    for (int i = 0; i < 600 && !h.find<GameoverLayer>(); ++i) h.step();
    ASSERT_NE(h.find<GameoverLayer>(), nullptr);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(gm->getTimeAttackClearTime()), std::bit_cast<std::uint32_t>(clear));
    EXPECT_EQ(scene_->getTimeAttackClock(), clear);
    EXPECT_EQ(player->getBestTimeAttackTime(), 0.5f);
    EXPECT_EQ(scene_->getReplay(), nullptr) << "a replay played back is kept again";
}

TEST_F(ReplayScene, ALostGamePlayedBackOffersNoContinueAndSpendsNone) {
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setContinueFreeCount(1);
    playCorridors();
    afterStart();
    h.stepSeconds(80.5f);  // the clock runs out
    for (int i = 0; i < 300 && !h.find<GameoverLayer>(); ++i) h.step();
    ASSERT_NE(h.find<GameoverLayer>(), nullptr);
    ASSERT_NE(h.find<GameoverLayer>()->getContinueOffer(), nullptr) << "the game itself offers one";

    std::string why;
    std::shared_ptr<const Replay> r = PlayStart::loadReplay(replays() + "last.lvr", &why);
    ASSERT_NE(r, nullptr) << why;
    ASSERT_TRUE(PlayStart::startReplay(r));
    h.step();
    scene_ = h.find<GameScene>();
    ASSERT_TRUE(scene_->isReplayPlayback());
    for (int i = 0; i < 6000 && !h.find<GameoverLayer>(); ++i) h.step();
    GameoverLayer* result = h.find<GameoverLayer>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getContinueOffer(), nullptr);
    EXPECT_EQ(result->getButton(GameoverLayer::kTagContinue), nullptr);
    h.stepSeconds(1.0f);
    EXPECT_EQ(player->getFreeContinueCount(), 1);
    EXPECT_EQ(h.find<GameoverLayer>(), result);
}

TEST_F(ReplayScene, UnevenFrameTimesGiveAReplayOfTheSameHundredths) {
    // As a real window's frames come: between 12 and 22 ms.
    serveLevel(2, LevelFile::corridors().bytes());
    GameManager::getInstance()->setGameMode(GameMode::TimeAttack);
    build(2);
    lv::Director& d = h.director();
    unsigned next = 12345;
    auto uneven = [&] {
        next = next * 1103515245u + 12345u;
        return 0.012f + float((next >> 16) % 1000) * 0.00001f;
    };
    for (int i = 0; i < 200 && !scene_->isTouchable(); ++i) d.step(uneven());
    RoutePlayer route(h, scene_);
    for (int i = 0; i < 2000 && !GameManager::getInstance()->isFinishGame(); ++i) {
        const Character* c = scene_->getPlayerCell();
        if (c->movable) {
            lv::Event release(lv::Event::Type::Keyboard);
            const lv::KeyCode keys[5] = {lv::KeyCode::None, lv::KeyCode::Up, lv::KeyCode::Left, lv::KeyCode::Down,
                                         lv::KeyCode::Right};
            scene_->onKeyReleased(keys[route.nextMove(c->cellX, c->cellY)], &release);
        }
        d.step(uneven());
    }
    ASSERT_TRUE(GameManager::getInstance()->isWin());
    const float clear = GameManager::getInstance()->getTimeAttackClearTime();
    const std::optional<Replay> r = kept("last.lvr");
    ASSERT_TRUE(r);
    EXPECT_GT(std::set<float>(r->frameTimes.begin(), r->frameTimes.end()).size(), 20u);
    const ReplayVerdict v = verifyReplay(*r, served(2, LevelFile::corridors()));
    ASSERT_TRUE(v.valid) << v.reason;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v.run.outcome.clearTime), std::bit_cast<std::uint32_t>(clear));
    EXPECT_EQ(clockText(v.run.outcome.clearTime), clockText(clear));
}

TEST_F(ReplayScene, TheGhostRunsTheBestBesideThePlayerAndChangesNothing) {
    clearCorridors();
    const Replay best = *scene_->getReplay();

    playCorridors();
    GhostFigure* ghost = scene_->getGhost();
    ASSERT_NE(ghost, nullptr);
    lv::Sprite* sprite = ghost->getSprite();
    EXPECT_EQ(h.findNamed(GhostFigure::kName), sprite);
    EXPECT_EQ(sprite->getOpacity(), GhostFigure::kOpacity);
    EXPECT_NE(sprite->getColor(), scene_->getPlayerFigure()->getColor());
    EXPECT_LT(sprite->getLocalZOrder(), scene_->getPlayerFigure()->getLocalZOrder());
    // No trail follows it: the only trail is the player's.
    EXPECT_EQ(h.findAll<lv::MotionTrail>().size(), 1u);
    // The ghost runs the best run on the game's clock while the player
    // stands still, and reaches the goal; the game goes on.
    for (int i = 0; i < 600 && !ghost->rules().isWon(); ++i) h.step();
    ASSERT_TRUE(ghost->rules().isWon());
    EXPECT_EQ(ghost->rules().frame(), best.frameTimes.size());
    EXPECT_EQ(sprite->getPosition(), scene_->cellCentre(9, 3));
    GameManager* gm = GameManager::getInstance();
    EXPECT_FALSE(gm->isFinishGame());
    EXPECT_EQ(cellAt(), (lv::Vec2{0, 0}));
    EXPECT_EQ(scene_->getElapsedSeconds(), ghost->rules().elapsedSeconds());
    h.stepSeconds(1.0f);
    EXPECT_EQ(sprite->getOpacity(), 0) << "its run over, it fades";

    // Switched off in the settings, it is not there; nor in a dark game.
    ReplayStore::setGhostShown(false);
    playCorridors();
    EXPECT_EQ(scene_->getGhost(), nullptr);
    ReplayStore::setGhostShown(true);
    gm->setGameMode(GameMode::Dark);
    gm->setCurrentLevelDarkMode(5);
    build(2);
    EXPECT_EQ(scene_->getGhost(), nullptr);
}

// The world's best run, fetched by the platform into a file (receiveChar
// 143), starts its game on the next frame with that run as the ghost, in
// place of the player's own best and whatever the ghost switch says.
TEST_F(ReplayScene, ARunThePlatformHandsOverIsRacedAsTheGhost) {
    clearCorridors();
    Replay world = *scene_->getReplay();
    std::filesystem::remove(replays() + "stage-0002.lvr");
    ReplayStore::setGhostShown(false);
    const std::string file = h.dataDir() + "world-best.lvr";
    const std::vector<std::uint8_t> bytes = encodeReplay(world);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    // A file the game cannot play changes nothing.
    const std::string damaged = h.dataDir() + "damaged.lvr";
    std::ofstream(damaged, std::ios::binary) << "LVRP not a replay";
    GameScene* before = h.find<GameScene>();
    h.receiveChar(JNIReceive::WORLD_GHOST, damaged);
    h.step(2);
    EXPECT_EQ(h.find<GameScene>(), before);

    h.receiveChar(JNIReceive::WORLD_GHOST, file);
    EXPECT_EQ(h.find<GameScene>(), before) << "never inside the incoming call";
    h.step(2);
    scene_ = h.find<GameScene>();
    ASSERT_NE(scene_, nullptr);
    ASSERT_NE(scene_, before);
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 2);
    ASSERT_NE(scene_->getGhost(), nullptr);
    EXPECT_EQ(scene_->getGhost()->replay(), world);
    ReplayStore::setGhostShown(true);
}

TEST_F(ReplayScene, AKeptReplayThatThisGameCannotPlayGivesNoGhost) {
    clearCorridors();
    const Replay best = *kept("stage-0002.lvr");
    auto keep = [&](const Replay& r) {
        const std::vector<std::uint8_t> bytes = encodeReplay(r);
        ASSERT_TRUE(lv::Files::writeAtomic(replays() + "stage-0002.lvr", bytes.data(), bytes.size()));
    };
    // Edited to skip the corridor: no ghost runs through walls for it.
    Replay skipping = best;
    skipping.inputs.erase(skipping.inputs.begin());
    keep(skipping);
    playCorridors();
    EXPECT_EQ(scene_->getGhost(), nullptr);
    // Nor for a replay of another version, or on another maze.
    Replay older = best;
    older.gameVersion = "0.9.0";
    keep(older);
    playCorridors();
    EXPECT_EQ(scene_->getGhost(), nullptr);
    keep(best);
    serveLevel(2, LevelFile::corridors().open(5, 3, 3).bytes());
    play(2);
    EXPECT_EQ(scene_->getGhost(), nullptr);
    // Such a best is none: the next clear takes its place.
    Replay foreign = best;
    foreign.gameVersion = "0.9.0";
    keep(foreign);
    clearCorridors(200);
    EXPECT_EQ(kept("stage-0002.lvr")->gameVersion, replayGameVersion());
}

}  // namespace
