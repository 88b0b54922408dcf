#include "game/play/PlayStart.h"

#include <cstdlib>

#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Scene.h"
#include "game/app/GameRandom.h"
#include "game/consent/AgreeScene.h"
#include "game/consent/GDPRScene.h"
#include "game/maze/Maze.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/play/ReplayStore.h"
#include "game/rules/ReplayCheck.h"

namespace PlayStart {

namespace {

// The terms agreement and the consent are answered before any game.
bool mayStart() {
    lv::Scene* first = lv::Director::instance().getRunningScene();
    // With no scene running there is no question on screen to wait for.
    if (!first) return true;
    const std::string& name = first->getName();
    return name != AgreeScene::kSceneName && name != GDPRScene::kSceneName;
}

}  // namespace

bool startStageGame(int level) {
    if (level < kFirstStage || level > kLastStage) return false;
    lv::Director& d = lv::Director::instance();
    if (!mayStart()) return false;
    GameManager* gm = GameManager::getInstance();
    gm->setNetWork(false);
    gm->setGameMode(GameMode::Stage);
    gm->setStartStartPosition();
    gm->setCurrentLevel(level);
    d.replaceScene(GameScene::scene());
    return true;
}

bool startDarkGame(int stage) {
    if (stage < kFirstStage || stage > kLastDarkStage) return false;
    if (!mayStart()) return false;
    GameManager* gm = GameManager::getInstance();
    gm->setNetWork(false);
    gm->setGameMode(GameMode::Dark);
    gm->setStartStartPosition();
    gm->setCurrentLevelDarkMode(stage);
    // A dark stage has its own number and a maze level looked up for it. The table counts from
    // zero, so stages 1 to 600 read entries 0 to 599; the range check above keeps the index inside
    // that.
    gm->setCurrentLevel(darkModeLevelTable[std::size_t(stage - 1)]);
    lv::Director::instance().replaceScene(GameScene::scene());
    return true;
}

bool startTimeAttack() {
    if (!mayStart()) return false;
    GameRandom::reseed();
    GameManager* gm = GameManager::getInstance();
    gm->setNetWork(false);
    gm->setGameMode(GameMode::TimeAttack);
    gm->setStartStartPosition();
    gm->setCurrentLevel(static_cast<int>(lrand48() % 500) + 501);
    lv::Director::instance().replaceScene(GameScene::scene());
    return true;
}

std::shared_ptr<const Replay> loadReplay(const std::string& path, std::string* error) {
    std::string why;
    std::optional<Replay> replay = ReplayStore::read(path, &why);
    if (replay) {
        const ReplayVerdict v = verifyReplay(*replay, [](int level) -> std::optional<std::vector<std::uint8_t>> {
            std::vector<std::uint8_t> bytes = lv::Files::instance().readAll(levelResourcePath(level));
            if (bytes.empty()) return std::nullopt;
            return bytes;
        });
        if (v.valid) return std::make_shared<const Replay>(std::move(*replay));
        why = v.reason;
    }
    if (error) *error = path + ": " + why;
    return nullptr;
}

bool startReplay(std::shared_ptr<const Replay> replay) {
    if (!replay || !mayStart()) return false;
    lv::Director::instance().replaceScene(GameScene::replayScene(std::move(replay)));
    return true;
}

bool startWithGhost(std::shared_ptr<const Replay> ghost) {
    if (!ghost || (ghost->mode != GameMode::Stage && ghost->mode != GameMode::TimeAttack) || !mayStart()) return false;
    lv::Scene* scene = GameScene::ghostScene(std::move(ghost));
    if (!scene) return false;
    lv::Director::instance().replaceScene(scene);
    return true;
}

void startWithGhostFile(const std::string& path) {
    // Never a scene replaced inside an incoming call: on the next frame.
    lv::Director& director = lv::Director::instance();
    const void* target = director.getRunningScene();
    static const int noScene = 0;
    if (!target) target = &noScene;
    director.getScheduler().schedule(
        [path](float) {
            if (auto ghost = loadReplay(path, nullptr)) startWithGhost(ghost);
        },
        target, "startWithGhost", lv::TimerSpec::once());
}

}  // namespace PlayStart
