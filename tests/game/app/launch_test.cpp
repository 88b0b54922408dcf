#include <gtest/gtest.h>

#include <SDL2/SDL_video.h>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "game/app/IntroScene.h"
#include "game/app/SafeareaManager.h"
#include "game/consent/GDPRScene.h"
#include "game/menus/HelpScene.h"
#include "game/menus/MainLayer.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "game/promo/MoreManager.h"
#include "game/promo/MoreScene.h"
#include "game/ui/StringUtil.h"
#include "tests/harness/Harness.h"

namespace {

// Options for tests that read state and not pixels, and so need no window.
HarnessOptions logic() {
    HarnessOptions o;
    o.draw = false;
    return o;
}

TEST(Launch, AsksForCountryAndLanguageThenTheVersionAndStoresTheAnswers) {
    HarnessOptions o = logic();
    o.answers.country = "DE";
    o.answers.language = "de_DE";
    o.answers.versionName = "2.3.1";
    Harness h(o);
    EXPECT_EQ(h.platform().codes(), (std::vector<int>{73, 80, 81}));
    for (const PlatformRequest& r : h.platform().requests()) EXPECT_EQ(r.form, PlatformRequest::Form::Plain) << r.code;

    GameManager* gm = GameManager::getInstance();
    EXPECT_STREQ(gm->getMyCountry(), "DE");
    EXPECT_STREQ(gm->getLanguage(), "de");
    EXPECT_STREQ(gm->getVersionName(), "2.3.1");
    EXPECT_GE(gm->getCurrentLevel(), 51);
    EXPECT_LE(gm->getCurrentLevel(), 250);
    // The logo screen counted this start.
    EXPECT_EQ(PlayerInfo::getInstance()->appStartCount(), 1);

    // The language answer loaded that language's texts before the first
    // screen was built; the next start in English brings the English ones.
    const char* german = StringUtil::Instance()->getText("RETRY");
    ASSERT_NE(german, nullptr);
    const std::string retryDe = german;
    h.platform().answers.language = "en_US";
    h.relaunch();
    const char* english = StringUtil::Instance()->getText("RETRY");
    ASSERT_NE(english, nullptr);
    EXPECT_NE(retryDe, english);
}

TEST(Launch, FitsTheDesignSpaceAndRunsAtSixtyFrames) {
    Harness h(logic());
    lv::Director& d = h.director();
    EXPECT_EQ(d.getDesignSize(), lv::Size(480, 800));
    // A desktop window of any shape shows the whole layout, never stretched.
    EXPECT_EQ(d.getResolutionPolicy(), lv::ResolutionPolicy::ShowAll);
    EXPECT_FLOAT_EQ(d.getFrameInterval(), 1.0f / 60);
    // Without a window the launch makes its own drawing view.
    EXPECT_TRUE(h.app().hasView());
    EXPECT_EQ(h.app().viewName(), "maze");
}

TEST(Launch, OpensOnTheWindowTheShellMadeWithTheSurfaceItAskedFor) {
    Harness h;  // headless GL window
    EXPECT_EQ(h.app().viewName(), "Lumivale");
    EXPECT_EQ(h.director().getFrameSize(), lv::Size(480, 800));
    EXPECT_NE(h.find<IntroScene>(), nullptr);

    // No depth or stencil buffer: no pass uses one.
    const lv::SurfaceAttributes& asked = h.app().surfaceAttributes();
    const std::pair<int, int> want[] = {{asked.red, 8},   {asked.green, 8},   {asked.blue, 8},        {asked.alpha, 8},
                                        {asked.depth, 0}, {asked.stencil, 0}, {asked.multisamples, 0}};
    for (auto [got, expected] : want) EXPECT_EQ(got, expected);
    // And the surface really has them.
    const std::pair<SDL_GLattr, int> real[] = {{SDL_GL_RED_SIZE, asked.red},
                                               {SDL_GL_GREEN_SIZE, asked.green},
                                               {SDL_GL_BLUE_SIZE, asked.blue},
                                               {SDL_GL_ALPHA_SIZE, asked.alpha},
                                               {SDL_GL_DEPTH_SIZE, asked.depth},
                                               {SDL_GL_STENCIL_SIZE, asked.stencil},
                                               {SDL_GL_MULTISAMPLESAMPLES, asked.multisamples}};
    for (auto [attr, expected] : real) {
        int value = -1;
        ASSERT_EQ(SDL_GL_GetAttribute(attr, &value), 0) << SDL_GetError();
        EXPECT_EQ(value, expected) << "attribute " << attr;
    }
}

TEST(Launch, FirstSceneFollowsLanguageTermsAndConsent) {
    struct Case {
        const char* language;
        bool termsAccepted;
        bool consentPending;
        const char* firstScene;  // "" for the logo screen
    };
    const Case cases[] = {
        {"en_US", false, false, ""},
        {"en_US", false, true, GDPRScene::kSceneName},
        {"ko_KR", false, false, "AgreeScene"},
        // Terms come first even when consent is pending too.
        {"ko_KR", false, true, "AgreeScene"},
        {"ko_KR", true, true, GDPRScene::kSceneName},
        {"ko_KR", true, false, ""},
        // The language tag is matched case-sensitively: "KO" is English.
        {"KO", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.termsAccepted ? " accepted" : " not accepted") +
                     (c.consentPending ? ", consent pending" : ""));
        HarnessOptions o = logic();
        o.launch = false;
        o.answers.language = c.language;
        // A consent country asks for consent at its first start.
        o.answers.consentCountry = c.consentPending ? "de" : "us";
        Harness h(o);
        if (c.termsAccepted) {
            lv::Settings::instance().setBool("isUserAgree", true);
            lv::Settings::instance().flush();
        }
        h.launch();
        if (*c.firstScene) {
            EXPECT_EQ(h.sceneName(), c.firstScene);
            EXPECT_EQ(h.find<IntroScene>(), nullptr);
            // The logo screen was not built, so the start is not counted yet.
            EXPECT_FALSE(h.platform().sent(81));
            EXPECT_EQ(PlayerInfo::getInstance()->appStartCount(), 0);
        } else {
            EXPECT_NE(h.find<IntroScene>(), nullptr);
            EXPECT_TRUE(h.platform().sent(81));
        }
    }
}

TEST(Launch, NoAnswerFromThePlatformStillReachesTheLogoScreen) {
    HarnessOptions o = logic();
    // The four answers are all absent, the consent country included; with no country, consent does
    // not count as pending.
    o.answers = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    o.launch = false;
    Harness h(o);
    // The session's first-start values (earlier tests of this process may
    // have left others); a launch without answers must keep them.
    GameManager* gm = GameManager::getInstance();
    gm->setMyCountry("none");
    gm->setLanguage("en");
    gm->setVersionName("");
    h.launch();
    // The questions are still asked, in the same order, when nothing answers them.
    EXPECT_EQ(h.platform().codes(), (std::vector<int>{73, 80, 81}));
    EXPECT_STREQ(gm->getMyCountry(), "none");
    EXPECT_STREQ(gm->getLanguage(), "en");
    EXPECT_STREQ(gm->getVersionName(), "");
    EXPECT_NE(h.find<IntroScene>(), nullptr);
    h.stepSeconds(3.0f);
    EXPECT_EQ(h.sceneName(), HelpScene::kSceneName);
}

TEST(Intro, LaysOutTheWhiteScreenAndTheLogo) {
    Harness h(logic());
    auto* intro = h.find<IntroScene>();
    ASSERT_NE(intro, nullptr);
    // The lookup by tag returns a plain node. The cast gives null if the background is missing or
    // is no sprite, and the check below stops the test before it is used.
    auto* white = dynamic_cast<lv::Sprite*>(intro->getChildByTag(IntroScene::kTagBackground));
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->getContentSize(), lv::Size(480, 800));
    // A sheet of 480 x 800 centred on (240, 400) covers the design space exactly. The logo shares
    // that centre and stays visible through its higher z, 5 against 0.
    EXPECT_EQ(white->getPosition(), lv::Vec2(240, 400));
    EXPECT_EQ(white->getColor(), lv::Color3B::white());
    EXPECT_EQ(white->getLocalZOrder(), 0);

    lv::Node* logo = intro->getChildByTag(IntroScene::kTagLogo);
    ASSERT_NE(logo, nullptr);
    NodeState s = h.state(logo);
    EXPECT_EQ(s.picture, IntroScene::kLogoPicture);
    EXPECT_EQ(s.worldPosition, lv::Vec2(240, 400));
    EXPECT_EQ(s.z, 5);
    EXPECT_TRUE(s.shown);
}

TEST(Intro, TakesTheScreenAndBackgroundScales) {
    SafeareaManager* safe = SafeareaManager::getInstance();
    EXPECT_EQ(safe->getScreenScale(), lv::Vec2(1, 1));
    EXPECT_EQ(safe->getBgScale(), lv::Vec2(1, 1));
    EXPECT_EQ(safe, SafeareaManager::getInstance());
    // The scales must be set before the harness is built, because the logo screen takes them over
    // while it is being made.
    safe->setScreenScale({0.5f, 0.75f});
    safe->setBgScale({1.25f, 2});
    Harness h(logic());
    auto* intro = h.find<IntroScene>();
    ASSERT_NE(intro, nullptr);
    EXPECT_FLOAT_EQ(intro->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(intro->getScaleY(), 0.75f);
    lv::Node* white = intro->getChildByTag(IntroScene::kTagBackground);
    // This is the sheet's own scale, without its parent's: 1.25, not 1.25 * 0.5 = 0.625.
    EXPECT_FLOAT_EQ(white->getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(white->getScaleY(), 2);
    // Back to 1, since the singleton is shared and the first checks of this test expect that
    // value.
    safe->setScreenScale({1, 1});
    safe->setBgScale({1, 1});
}

TEST(Intro, MovesOnAfterExactlyThreeSeconds) {
    Harness h(logic());
    // Removes the launch's requests, so the list below holds only what leaving the logo screen
    // sends.
    h.platform().clear();
    // 179 frames are about 2.98 s, one frame short, so the next single step must be the one that
    // changes the scene.
    h.step(179);
    EXPECT_NE(h.find<IntroScene>(), nullptr);
    EXPECT_FALSE(h.platform().sent(137));
    h.step(1);
    EXPECT_EQ(h.find<IntroScene>(), nullptr);
    EXPECT_EQ(h.sceneName(), HelpScene::kSceneName);
    EXPECT_NE(h.find<HelpScene>(), nullptr);
    EXPECT_EQ(h.platform().codes(), (std::vector<int>{137, 68}));
    // Another full three seconds: a timer that repeated would send 137 a second time here.
    h.step(180);
    EXPECT_EQ(h.sceneName(), HelpScene::kSceneName) << "the intro leaves only once";
    EXPECT_EQ(h.platform().count(137), 1);
}

TEST(Intro, TheFifthStartIsTheFirstToSkipTheHelpScreen) {
    Harness h(logic());
    for (int start = 1; start <= 6; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        // The constructor has made the first start already. A relaunch keeps the data folder, so
        // the counter goes on from there.
        if (start > 1) h.relaunch();
        // From the sixth start on the catalogue is ready (and has been
        // asked before, so it shows for certain).
        if (start == 6) {
            MoreManager::getInstance()->catalogueReady = true;
            MoreManager::getInstance()->firstQueryPending = false;
        }
        EXPECT_EQ(PlayerInfo::getInstance()->appStartCount(), start);
        h.stepSeconds(3.0f);
        // Starts 1 to 4 lead to the help screen. Start 5 skips it and lands on the main screen, as
        // the catalogue is marked ready only from start 6.
        const char* want = start <= 4   ? HelpScene::kSceneName
                           : start == 5 ? MainLayer::kSceneName
                                        : MoreScene::kSceneName;
        EXPECT_EQ(h.sceneName(), want);
    }
    // The count is stored, not just kept in memory.
    EXPECT_EQ(lv::Settings::instance().getInt("appStartCounter", 0), 6);
}

TEST(Intro, MissingLogoLeavesTheWhiteScreenAndStillMovesOn) {
    HarnessOptions o;
    o.launch = false;
    Harness h(o);
    // No resources at all: the logo picture cannot be found.
    lv::Files::instance().setSearchPaths({h.dataDir()});
    // Launched only after the search paths are replaced, because the logo screen looks for its
    // picture while it is built.
    h.launch();
    h.step();
    // The centre is where the logo would be; (3, 797) is near the top left corner, as y runs
    // upwards. Together they show that the sheet still fills the screen.
    EXPECT_EQ(h.pixelAt({240, 400}), (lv::Color4B{255, 255, 255, 255}));
    EXPECT_EQ(h.pixelAt({3, 797}), (lv::Color4B{255, 255, 255, 255}));
    h.stepSeconds(3.0f);
    EXPECT_EQ(h.sceneName(), HelpScene::kSceneName);
}

}  // namespace
