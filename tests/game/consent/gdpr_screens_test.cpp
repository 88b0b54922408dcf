// The consent scene of a first start in a consent country, and the consent
// popup of the settings with its withdrawal page.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "game/app/IntroScene.h"
#include "game/consent/GDPRPopup.h"
#include "game/consent/GDPRScene.h"
#include "game/consent/GdprManager.h"
#include "tests/harness/Harness.h"

namespace {

// Fractions of the 480 x 800 window.
constexpr lv::Vec2 kDetails{0.81f * 480, 0.46f * 800};
// The scene has one button in the middle, at (240, 272), while the popup has two at the same
// height, near x 125 and 355.
constexpr lv::Vec2 kAgree{0.5f * 480, 0.34f * 800};
constexpr lv::Vec2 kLeft{0.26f * 480, 0.34f * 800};
constexpr lv::Vec2 kRight{0.74f * 480, 0.34f * 800};

// The harness starts the game with these options at once, so the consent scene is already up when
// a test begins.
HarnessOptions german() {
    HarnessOptions o;
    o.draw = false;
    o.answers.consentCountry = "DE";
    return o;
}

bool agreed() { return lv::Settings::instance().getBool("GDPR_AGREE", false); }
// Defaults to true, so before any decision the question still counts as open.
bool checkOn() { return lv::Settings::instance().getBool("GDPR_CHECK_ON", true); }

TEST(GDPRScene, AGermanFirstStartAsksAndAgreeingOpensTheLogo) {
    Harness h(german());
    ASSERT_EQ(h.sceneName(), GDPRScene::kSceneName);
    // The list is compared as a whole: an extra, missing or reordered code fails.
    const std::vector<int> codes = h.platform().codes();
    EXPECT_EQ(codes, (std::vector<int>{73, 80, 69, 72}));
    for (const char* picture : {"res/gdpr/board.webp", "res/gdpr/title_gdpr.webp", "res/gdpr/content_gdpr.webp",
                                "res/gdpr/learnmore.webp", "res/gdpr/bt_agree_a.webp"})
        EXPECT_NE(h.findPicture(picture), nullptr) << picture;
    EXPECT_NEAR(h.state(h.findPicture("res/gdpr/title_gdpr.webp")).worldPosition.y, 0.72f * 800, 0.5f);

    // Details come first because they must neither decide anything nor leave the scene; the agree
    // tap below depends on it still being up.
    h.tap(kDetails);
    ASSERT_EQ(h.platform().openedUrls().size(), 1u);
    EXPECT_EQ(h.platform().openedUrls()[0], GdprManager::getInstance()->detailsUrl());
    EXPECT_EQ(h.sceneName(), GDPRScene::kSceneName) << "the details leave the scene up";
    EXPECT_FALSE(agreed());

    h.tap(kAgree);
    EXPECT_TRUE(agreed());
    EXPECT_FALSE(checkOn());
    EXPECT_NE(h.find<IntroScene>(), nullptr);
    h.relaunch();
    EXPECT_NE(h.find<IntroScene>(), nullptr) << "not asked again";
}

// Does not rely on the tab order: it tabs up to three times and recognises the agree button by its
// picture. The loop ends as soon as consent is stored, so the scene pointer is not used after
// Return has left the scene.
TEST(GDPRScene, TheKeyboardReachesAgree) {
    Harness h(german());
    auto* scene = h.find<GDPRScene>();
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 3 && !agreed(); ++i) {
        h.key(SDLK_TAB);
        auto* focused = dynamic_cast<Button*>(scene->focus().focused());
        ASSERT_NE(focused, nullptr);
        if (focused->getNormal() == h.findPicture("res/gdpr/bt_agree_a.webp")) h.key(SDLK_RETURN);
    }
    EXPECT_TRUE(agreed());
}

// Ending the game is not an answer, so both flags keep their undecided values.
TEST(GDPRScene, BackEndsTheGameUndecided) {
    Harness h(german());
    h.back();
    EXPECT_TRUE(h.director().isEnding());
    EXPECT_FALSE(agreed());
    EXPECT_TRUE(checkOn());
    h.relaunch();
    EXPECT_EQ(h.sceneName(), GDPRScene::kSceneName) << "asked again";
}

// The popup over the running screen of a player who agreed before.
class GDPRPopupTest : public ::testing::Test {
protected:
    // The order matters. The harness member has already started the game into the consent scene,
    // so consent is stored first and the relaunch then passes that scene by. Only then is the
    // popup put over the running screen, with a step to let it settle.
    void SetUp() override {
        GdprManager::getInstance()->setAgree();
        h.relaunch();
        popup = GDPRPopup::create();
        h.scene()->addChild(popup, 100, kTag);
        h.step();
    }
    // Looks the popup up by its tag, because the popup pointer may no longer be valid once it has
    // closed.
    bool open() { return h.scene()->getChildByTag(kTag) != nullptr; }

    static constexpr int kTag = 77;
    Harness h{german()};
    GDPRPopup* popup = nullptr;
};

// The ways out that keep consent share one running game. Each case closes the popup, so the next
// one has to open it anew; the first uses the popup from SetUp.
TEST_F(GDPRPopupTest, KeepingConsentOnlyCloses) {
    const struct {
        const char* what;
        std::vector<lv::Vec2> taps;
        bool back;
    } cases[] = {
        {"left on the first page", {kLeft}, false},
        {"right then right", {kRight, kRight}, false},
        {"back", {}, true},
        {"right then back", {kRight}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!open()) {
            popup = GDPRPopup::create();
            h.scene()->addChild(popup, 100, kTag);
            h.step();
        }
        for (lv::Vec2 at : c.taps) h.tap(at);
        if (c.back) h.back();
        EXPECT_FALSE(open());
        EXPECT_TRUE(agreed());
        EXPECT_FALSE(checkOn());
        // Longer than the moment a withdrawal takes to end the game, so an ending scheduled by
        // mistake would show up here.
        h.stepSeconds(0.5f);
        EXPECT_FALSE(h.director().isEnding());
    }
}

TEST_F(GDPRPopupTest, WithdrawingEndsTheGameAfterAMoment) {
    h.tap(kDetails);
    EXPECT_EQ(h.platform().openedUrls().size(), 1u);
    // On the first page the right button only turns to the notice page in the same popup, and
    // consent is untouched until that page is answered.
    h.tap(kRight);
    EXPECT_TRUE(popup->noticeShown);
    EXPECT_EQ(h.state(popup->title()).picture, "res/gdpr/title_notice.webp");
    EXPECT_EQ(h.state(popup->text()).picture, "res/gdpr/content_notice.webp");
    EXPECT_EQ(h.state(popup->leftButton()->getNormal()).picture, "res/gdpr/bt_yes.webp");
    EXPECT_EQ(h.state(popup->rightButton()->getNormal()).picture, "res/gdpr/bt_no.webp");
    EXPECT_TRUE(agreed());

    // The left button now means yes. On the first page the same spot closes the popup and keeps
    // consent.
    h.tap(kLeft);
    EXPECT_FALSE(agreed());
    EXPECT_TRUE(checkOn());
    EXPECT_FALSE(GdprManager::getInstance()->gdprApplies);
    // Brackets the delay: not yet ended after 0.2 s, ended by 0.2 + 0.15 = 0.35 s.
    h.stepSeconds(0.2f);
    EXPECT_FALSE(h.director().isEnding());
    h.stepSeconds(0.15f);
    EXPECT_TRUE(h.director().isEnding());
    h.relaunch();
    EXPECT_EQ(h.sceneName(), GDPRScene::kSceneName) << "the next start asks again";
}

}  // namespace
