#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/Files.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "game/consent/GdprManager.h"
#include "game/platform/PlatformEntries.h"
#include "game/progress/PlayerInfo.h"
#include "game/promo/MoreManager.h"

namespace {

// mkdtemp() writes the folder's real name over the six X's, so it needs a writable buffer ending
// in NUL. The slash is added for users that append file names; an empty result means failure.
std::string makeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumivale-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        ADD_FAILURE() << "cannot create a temporary data folder";
        return "";
    }
    return std::string(buf.data()) + "/";
}

}  // namespace

// The folder, the resets and the platform layer must all be in place before launch(), because
// starting the game may use them. The audio driver is set without overwriting, so one chosen in
// the environment stays.
Harness::Harness(const HarnessOptions& options) : options_(options) {
    // Tests never want to hear the game; SDL's dummy driver still takes every call.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform_.answers = options.answers;
    searchPaths_ = lv::Files::instance().searchPaths();
    dataDir_ = makeTempFolder();
    lv::Files::instance().setWritableDir(dataDir_);
    PlayerInfo::resetForTests();
    // A first start: the consent decision and the catalogue are made again.
    GdprManager::purgeGdprManager();
    MoreManager::closeInstance();
    MoreManager::setNetwork({});
    setPlatformLayer(&platform_);
    if (options_.launch) launch();
}

Harness::~Harness() {
    GameApplication::leave();
    app_ = nullptr;
    // The platform layer is a member of this object; the global pointer to it must be cleared
    // before the member is destroyed.
    setPlatformLayer(nullptr);
    // The record's store lives in the folder that is about to go.
    PlayerInfo::resetForTests();
    lv::Settings::instance().close();
    lv::Files::instance().setSearchPaths(searchPaths_);
    std::error_code ec;
    // The name is empty when no folder could be made, and then there is nothing to remove.
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ec);
}

// A failed ASSERT returns from this method only: the test goes on, with app_ still set.
void Harness::launch() {
    app_ = GameApplication::enter();
    lv::ApplicationOptions o;
    o.window.headless = true;
    o.noDraw = !options_.draw;
    std::string error;
    ASSERT_TRUE(app_->start(o, &error)) << error;
}

// Acts as a restart of the game on the same device: the data folder and the platform layer stay,
// while the objects in memory are made anew.
void Harness::relaunch() {
    GameApplication::leave();
    app_ = nullptr;
    // The next start reads the record from the store as a new process would.
    PlayerInfo::resetForTests();
    GdprManager::purgeGdprManager();
    MoreManager::closeInstance();
    launch();
}

// The pointer is checked before each frame, so stepping without an application does nothing.
void Harness::step(int frames) {
    for (int i = 0; i < frames && app_; ++i) app_->runFrame();
}

// Rounds to the nearest whole frame; a time shorter than half a frame runs none.
void Harness::stepSeconds(float seconds) { step(int(std::lround(seconds / kFrame))); }

// These three only inject the touch. The caller steps the frames, which allows several events
// within one frame.
void Harness::touchDown(lv::Vec2 at) { app_->injectTouch(lv::TouchEvent::Phase::Began, at); }
void Harness::touchMove(lv::Vec2 at) { app_->injectTouch(lv::TouchEvent::Phase::Moved, at); }
void Harness::touchUp(lv::Vec2 at) { app_->injectTouch(lv::TouchEvent::Phase::Ended, at); }

// A frame runs between press and release, so the game gets to update while the finger is down.
void Harness::tap(lv::Vec2 at) {
    touchDown(at);
    step();
    touchUp(at);
    step();
}

// The moves are evenly spaced and the last one lands on the end point: from x 0 to 100 in 4 frames
// they go to 25, 50, 75 and 100. A count below 1 is raised to 1, or no move would be sent at all.
// Press and release add a frame each.
void Harness::drag(lv::Vec2 from, lv::Vec2 to, int frames) {
    if (frames < 1) frames = 1;
    touchDown(from);
    step();
    for (int k = 1; k <= frames; ++k) {
        touchMove(from + (to - from) * (float(k) / float(frames)));
        step();
    }
    touchUp(to);
    step();
}

void Harness::key(int sdlKey) {
    app_->injectKey(sdlKey, true);
    step();
    app_->injectKey(sdlKey, false);
    step();
}

void Harness::back() { key(SDLK_ESCAPE); }

void Harness::windowEvent(const lv::InputEvent& event) { app_->injectWindowEvent(event); }

// This and the methods below call the exported JNI functions directly, with null for the
// environment and the Java object.
void Harness::receive(int code) { Java_com_quintar_utils_JNIManager_receive(nullptr, nullptr, code); }
void Harness::receiveInt(int code, int value) {
    Java_com_quintar_utils_JNIManager_java2cppInt(nullptr, nullptr, code, value);
}
void Harness::receiveInt2(int code, int value1, int value2) {
    Java_com_quintar_utils_JNIManager_java2cppInt2(nullptr, nullptr, code, value1, value2);
}
void Harness::receiveChar(int code, const std::string& text) {
    Java_com_quintar_utils_JNIManager_receiveChar(nullptr, nullptr, code, text.c_str());
}
void Harness::receivePosition(int code, int x, int y, int direction) {
    Java_com_quintar_utils_JNIManager_java2cppReceivePosition(nullptr, nullptr, code, x, y, direction);
}

int Harness::getMapLevel() { return Java_com_quintar_utils_JNIManager_java2cppGetMapLevel(nullptr, nullptr); }
int Harness::getWinCount() { return Java_com_quintar_utils_JNIManager_java2cppGetWinCount(nullptr, nullptr); }
int Harness::getLoseCount() { return Java_com_quintar_utils_JNIManager_java2cppGetLoseCount(nullptr, nullptr); }

lv::Scene* Harness::scene() const { return lv::Director::instance().getRunningScene(); }

std::string Harness::sceneName() const {
    lv::Scene* s = scene();
    return s ? s->getName() : "";
}

// Each tag is looked up in the node the previous one gave: {5, 2} is the child tagged 2 of the
// scene's child tagged 5. An empty path gives the scene itself, and a tag without a match gives
// null.
lv::Node* Harness::find(std::initializer_list<int> tagPath) const {
    lv::Node* n = scene();
    for (int tag : tagPath) {
        if (!n) return nullptr;
        n = n->getChildByTag(tag);
    }
    return n;
}

void Harness::walk(const std::function<void(lv::Node*)>& fn) const {
    if (lv::Scene* s = scene()) s->walk(fn);
}

// The walk can't be stopped early, so the check on found keeps the first match in walking order.
// The two searches below do the same.
lv::Node* Harness::findNamed(const std::string& name) const {
    lv::Node* found = nullptr;
    walk([&](lv::Node* n) {
        if (!found && n->getName() == name) found = n;
    });
    return found;
}

lv::Node* Harness::findText(const std::string& text) const {
    lv::Node* found = nullptr;
    walk([&](lv::Node* n) {
        auto* l = dynamic_cast<lv::Label*>(n);
        if (!found && l && l->getString() == text) found = n;
    });
    return found;
}

lv::Node* Harness::findPicture(const std::string& picture) const {
    lv::Node* found = nullptr;
    walk([&](lv::Node* n) {
        auto* s = dynamic_cast<lv::Sprite*>(n);
        if (!found && s && s->getFileName() == picture) found = n;
    });
    return found;
}

// A null node records a failure and returns the default state, so the test can go on without a
// crash.
NodeState Harness::state(const lv::Node* node) const {
    NodeState st;
    if (!node) {
        ADD_FAILURE() << "no such node";
        return st;
    }
    st.position = node->getPosition();
    st.worldPosition = node->convertToWorldSpace(node->getAnchorPointInPoints());
    st.visible = node->isVisible();
    st.shown = true;
    // The visible flag is the node's own; shown also needs every ancestor to be visible.
    for (const lv::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) st.shown = false;
    st.opacity = node->getOpacity();
    st.displayedOpacity = node->getDisplayedOpacity();
    if (auto* s = dynamic_cast<const lv::Sprite*>(node)) st.picture = s->getFileName();
    if (auto* l = dynamic_cast<const lv::Label*>(node)) st.text = l->getString();
    st.tag = node->getTag();
    st.z = node->getLocalZOrder();
    return st;
}

bool Harness::screenshot(const std::string& path) {
    if (!options_.draw) {
        ADD_FAILURE() << "screenshots need HarnessOptions::draw";
        return false;
    }
    return lv::Renderer::instance().savePNG(path);
}

// Takes a point in design coordinates, with y going up, while the rows of the frame go down. With
// a design height of 200 and 400 rows, y 50 is row 400 - 1 - 100 = 299. At y 200 the sum gives -1,
// which the clamp turns into row 0.
lv::Color4B Harness::pixelAt(lv::Vec2 at) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!options_.draw || !lv::Renderer::instance().readPixels(rgba, w, h) || w < 1 || h < 1) {
        ADD_FAILURE() << "no frame to read (pixels need HarnessOptions::draw)";
        return {0, 0, 0, 0};
    }
    const lv::Size design = lv::Director::instance().getDesignSize();
    int px = std::clamp(int(at.x * w / design.width), 0, w - 1);
    int row = std::clamp(h - 1 - int(at.y * h / design.height), 0, h - 1);
    // Four bytes to a pixel, row after row; size_t keeps the product from overflowing an int.
    const uint8_t* p = rgba.data() + (size_t(row) * w + px) * 4;
    return {p[0], p[1], p[2], p[3]};
}
