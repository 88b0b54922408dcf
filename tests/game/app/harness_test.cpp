// The harness itself: what scene tests rely on it for.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <filesystem>

#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "game/app/IntroScene.h"
#include "game/platform/Adapter.h"
#include "game/platform/JNICodes.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "tests/harness/Harness.h"

namespace {

// A layer that records what reaches it, added over the logo screen.
struct Probe {
    std::vector<std::pair<char, lv::Vec2>> touches;  // 'b'egan, 'm'oved, 'e'nded
    // True marks a press and false a release, in order of arrival.
    std::vector<std::pair<bool, lv::KeyCode>> keys;
};

// Places the layer at z 50 with tag 7, the tag that the path lookups below start from. The
// handlers hold a reference to probe, so no event may reach the layer once probe is gone.
lv::Layer* addProbe(Harness& h, Probe& probe) {
    auto* layer = lv::Layer::create();
    h.scene()->addChild(layer, 50, 7);
    auto& d = h.director().getEventDispatcher();
    auto* touch = lv::TouchListener::create();
    touch->onTouchBegan = [&probe](lv::Touch* t, lv::Event*) {
        probe.touches.push_back({'b', t->getLocation()});
        // The touch is accepted here, and the tests expect its moves and its end to follow.
        return true;
    };
    touch->onTouchMoved = [&probe](lv::Touch* t, lv::Event*) { probe.touches.push_back({'m', t->getLocation()}); };
    touch->onTouchEnded = [&probe](lv::Touch* t, lv::Event*) { probe.touches.push_back({'e', t->getLocation()}); };
    d.addSceneGraphListener(touch, layer);
    auto* keys = lv::KeyboardListener::create();
    keys->onKeyPressed = [&probe](lv::KeyCode k, lv::Event*) { probe.keys.push_back({true, k}); };
    keys->onKeyReleased = [&probe](lv::KeyCode k, lv::Event*) { probe.keys.push_back({false, k}); };
    d.addSceneGraphListener(keys, layer);
    return layer;
}

TEST(Harness, TouchesAndKeysArriveAtDesignCoordinates) {
    HarnessOptions o;
    o.draw = false;
    Harness h(o);
    Probe probe;
    addProbe(h, probe);
    h.tap({100, 700});
    h.drag({100, 300}, {200, 500}, 2);
    h.back();
    h.key(SDLK_F11);  // the shell's fullscreen key: the game never sees it
    h.key(SDLK_LEFT);
    const std::vector<std::pair<char, lv::Vec2>> want = {{'b', {100, 700}}, {'e', {100, 700}}, {'b', {100, 300}},
                                                         {'m', {150, 400}}, {'m', {200, 500}}, {'e', {200, 500}}};
    EXPECT_EQ(probe.touches, want);
    const std::vector<std::pair<bool, lv::KeyCode>> keys = {
        {true, lv::KeyCode::Back}, {false, lv::KeyCode::Back}, {true, lv::KeyCode::Left}, {false, lv::KeyCode::Left}};
    EXPECT_EQ(probe.keys, keys);
}

TEST(Harness, FindsNodesByTagPathTypeAndContentAndReadsTheirState) {
    HarnessOptions o;
    o.draw = false;
    Harness h(o);
    Probe probe;
    lv::Layer* layer = addProbe(h, probe);
    layer->setPosition(10, 20);
    auto* panel = lv::Node::create();
    panel->setPosition(100, 100);
    layer->addChild(panel, 1, 3);
    auto* label = lv::Label::createWithSystemFont("Level 7", "", 24);
    label->setPosition(5, 6);
    label->setOpacity(128);
    panel->addChild(label, 2, 9);
    // Hiding the parent and not the label keeps two answers apart: the label's own flag stays true
    // while it is not shown.
    panel->setVisible(false);

    // A path lists tags from the scene's child downwards: layer 7, panel 3, label 9. A wrong tag
    // at the start or further down gives null. The panel is hidden by now, so these searches must
    // reach nodes that are not on screen.
    EXPECT_EQ(h.find({7, 3, 9}), label);
    EXPECT_EQ(h.find({7, 4}), nullptr);
    EXPECT_EQ(h.find({8, 3, 9}), nullptr);
    EXPECT_EQ(h.find<lv::Label>(), label);
    EXPECT_EQ(h.findText("Level 7"), label);
    // The logo is looked up in two independent ways, by picture name and by tag, which must meet
    // at the same node.
    EXPECT_EQ(h.findPicture(IntroScene::kLogoPicture), h.find<IntroScene>()->getChildByTag(IntroScene::kTagLogo));
    EXPECT_EQ(h.findAll<lv::Sprite>().size(), 2u) << "the logo screen's white sheet and logo";

    NodeState s = h.state(label);
    EXPECT_EQ(s.position, lv::Vec2(5, 6));
    // The offsets of the ancestors add up: 10 + 100 + 5 = 115 and 20 + 100 + 6 = 126.
    EXPECT_EQ(s.worldPosition, lv::Vec2(115, 126));
    EXPECT_TRUE(s.visible);
    EXPECT_FALSE(s.shown) << "its parent is hidden";
    EXPECT_EQ(s.opacity, 128);
    EXPECT_EQ(s.text, "Level 7");
    EXPECT_EQ(s.tag, 9);
    EXPECT_EQ(s.z, 2);
}

TEST(Harness, RecordsRequestsWithTheirValuesAndInjectsIncomingCalls) {
    HarnessOptions o;
    o.draw = false;
    Harness h(o);
    h.platform().clear();
    Adapter::getInstance()->send(MESSAGE::STORE_PAGE, "com.quintar.lumivale");
    JNIManager::Instance()->cpp2javaInteger2(JNIType::CLOUD_RECORD, 4, 2);
    ASSERT_EQ(h.platform().codes(), (std::vector<int>{62, 56}));
    EXPECT_EQ(h.platform().last(62).form, PlatformRequest::Form::String);
    EXPECT_EQ(h.platform().last(62).texts, (std::vector<std::string>{"com.quintar.lumivale"}));
    EXPECT_EQ(h.platform().last(56).ints, (std::vector<int>{4, 2}));

    h.receiveChar(JNIReceive::OPPONENT_NAME, "Mina");
    h.receivePosition(JNIReceive::OPPONENT_POSITION, 3, 4, 2);
    h.receiveInt(JNIReceive::OPPONENT_WINS, 11);
    EXPECT_STREQ(GameManager::getInstance()->getEnemyName(), "Mina");
    EXPECT_EQ(GameManager::getInstance()->getEnemyX(), 3);
    EXPECT_EQ(GameManager::getInstance()->getEnemyWinCount(), 11);
}

TEST(Harness, AsksTheGameWhatThePlatformReadsAndAnswersTheConsentMethods) {
    HarnessOptions o;
    o.draw = false;
    o.answers.consentCountry = "de";
    Harness h(o);
    GameManager::getInstance()->setCurrentLevel(321);
    h.receiveInt2(JNIReceive::CLOUD_RECORD, 6, 2);  // the cloud's win and lose counts
    EXPECT_EQ(h.getMapLevel(), 321);
    EXPECT_EQ(h.getWinCount(), 6);
    EXPECT_EQ(h.getLoseCount(), 2);

    // The consent screens reach the layer through its own methods, not
    // through requests: the harness answers and records them too.
    h.platform().clear();
    PlatformLayer* layer = platformLayer();
    ASSERT_EQ(layer, &h.platform());
    EXPECT_EQ(layer->gdpr_getCountry(), "de");
    layer->gdpr_openUrl("https://example.org/GdprServer/aosdesc.html");
    EXPECT_EQ(h.platform().consentCountryAsked(), 1);
    EXPECT_EQ(h.platform().openedUrls(), (std::vector<std::string>{"https://example.org/GdprServer/aosdesc.html"}));
    EXPECT_TRUE(h.platform().codes().empty()) << "none of this is a request";

    h.platform().answers.consentCountry = std::nullopt;
    EXPECT_EQ(layer->gdpr_getCountry(), "null") << "a device without a region";
}

TEST(Harness, ScreenshotsAndPixelsOfTheLastFrame) {
    // Default options keep drawing on, which the pixel reads and the screenshot need.
    Harness h;
    auto* red = lv::Sprite::createSolid({100, 100}, {255, 0, 0});
    // The square is centred on its position, so it covers 0 to 100 on both axes: (20, 20) lies
    // inside and x 150 outside. At z 100 it is drawn over the logo screen.
    red->setPosition(50, 50);
    h.scene()->addChild(red, 100);
    // The pixels come from the last frame drawn, so one has to be drawn after the square is added.
    h.step();
    EXPECT_EQ(h.pixelAt({20, 20}), (lv::Color4B{255, 0, 0, 255}));
    EXPECT_EQ(h.pixelAt({150, 20}).g, 255) << "the logo screen's white outside the red square";
    const std::string file = h.dataDir() + "shot.png";
    ASSERT_TRUE(h.screenshot(file));
    EXPECT_GT(std::filesystem::file_size(file), 0u);
}

TEST(Harness, EachHarnessHasItsOwnDataFolderAndRemovesIt) {
    std::string first;
    {
        // The inner scope ends the first harness before the check, since the folder is removed on
        // destruction.
        HarnessOptions o;
        o.draw = false;
        Harness h(o);
        first = h.dataDir();
        EXPECT_TRUE(std::filesystem::exists(first + "settings.db"));
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    HarnessOptions o;
    o.draw = false;
    Harness h(o);
    EXPECT_NE(h.dataDir(), first);
    // The first harness counted a start too, so a 2 here would mean that its count had survived
    // into this one.
    EXPECT_EQ(PlayerInfo::getInstance()->appStartCount(), 1) << "a fresh folder is a first start";
}

}  // namespace
