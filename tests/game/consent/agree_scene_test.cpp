// The Korean terms agreement on the first start: its two text boxes, its
// check boxes by touch and by keyboard, and where it leads.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <filesystem>
#include <fstream>

#include "engine/Files.h"
#include "engine/Label.h"
#include "engine/Settings.h"
#include "game/app/IntroScene.h"
#include "game/consent/AgreeScene.h"
#include "game/progress/PlayerInfo.h"
#include "tests/harness/Harness.h"

namespace {

// Points inside the two check boxes. They serve for taps, and their heights are also where the
// focus mark is expected when the keyboard has reached a box.
constexpr lv::Vec2 kTermsBox{240, 450};
constexpr lv::Vec2 kPolicyBox{240, 50};

// Options for a Korean device, started by the Harness constructor unless a test switches launch
// off. The language brings up the agreement, while the consent country decides only what follows
// it, so the two are set apart from each other.
HarnessOptions korean(const char* consentCountry = "kr") {
    HarnessOptions o;
    o.draw = false;
    o.answers.language = "ko_KR";
    o.answers.consentCountry = consentCountry;
    return o;
}

// The default is false, so a key that was never written reads the same as an agreement not given.
bool agreementStored() { return lv::Settings::instance().getBool("isUserAgree", false); }

std::vector<std::string> lines(lv::ScrollView* view) {
    // From the top of the content down.
    std::vector<std::pair<float, std::string>> found;
    for (lv::Node* n : view->getContainer()->getChildren())
        if (auto* l = dynamic_cast<lv::Label*>(n)) found.emplace_back(-l->getPositionY(), l->getString());
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    out.reserve(found.size());
    for (auto& [y, text] : found) out.push_back(text);
    return out;
}

// Compares what is on screen with the property list itself, so a change to the number of
// paragraphs in that list has to be followed here.
TEST(AgreeScene, ShowsBothTextsInKeyOrderFromTheTop) {
    Harness h(korean());
    auto* scene = h.find<AgreeScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(h.sceneName(), "AgreeScene");
    const std::vector<std::string> terms = lines(scene->termsView());
    const std::vector<std::string> policy = lines(scene->policyView());
    ASSERT_EQ(terms.size(), 62u);
    ASSERT_EQ(policy.size(), 20u);
    lv::PropertyList texts = lv::PropertyList::load(AgreeScene::kTextsFile);
    // Keys are built from the number, so paragraph 10 must follow 9. A scene that sorted the keys
    // as text would put agree_content_10 before agree_content_2 and fail here.
    for (int i = 0; i < 62; ++i) EXPECT_EQ(terms[size_t(i)], texts.stringFor("agree_content_" + std::to_string(i)));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(policy[size_t(i)], texts.stringFor("user_content_" + std::to_string(i)));
    // Guards the loops above, which would also be satisfied if both sides were empty strings.
    EXPECT_FALSE(terms[0].empty());
    // Stacked without gaps: the content is as high as its lines.
    float total = 0;
    for (lv::Node* n : scene->termsView()->getContainer()->getChildren()) total += n->getContentSize().height;
    EXPECT_FLOAT_EQ(scene->termsView()->getContainerSize().height, total);
}

TEST(AgreeScene, BothTicksStoreTheAgreementAndMoveOn) {
    const struct {
        const char* country;
        const char* next;
    } cases[] = {{"kr", ""}, {"de", "GDPRScene"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country);
        Harness h(korean(c.country));
        h.tap(kTermsBox);
        auto* scene = h.find<AgreeScene>();
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->termsTicked);
        EXPECT_TRUE(
            h.state(scene->getChildByTag(AgreeScene::kTagTermsBox)->getChildByTag(AgreeScene::kTagMark)).visible);
        EXPECT_FALSE(agreementStored());
        h.tap(kPolicyBox);
        EXPECT_TRUE(agreementStored());
        EXPECT_EQ(h.find<AgreeScene>(), nullptr);
        EXPECT_EQ(h.sceneName(), c.next);
        if (!*c.next) EXPECT_NE(h.find<IntroScene>(), nullptr);
        h.relaunch();
        EXPECT_EQ(h.find<AgreeScene>(), nullptr) << "never shown again";
    }
}

// The boxes are switches and only their state at the moment of a tap counts. Terms go on, off, and
// then policy goes on, which leaves one tick after three taps. The fourth tap completes the pair,
// so the terms box can also be the one that finishes the agreement.
TEST(AgreeScene, UntickingFirstStoresNothing) {
    Harness h(korean());
    h.tap(kTermsBox);
    h.tap(kTermsBox);
    h.tap(kPolicyBox);
    EXPECT_FALSE(agreementStored());
    // Fatal on failure, because the next lines read through the found scene.
    ASSERT_NE(h.find<AgreeScene>(), nullptr);
    EXPECT_FALSE(h.find<AgreeScene>()->termsTicked);
    EXPECT_TRUE(h.find<AgreeScene>()->policyTicked);
    h.tap(kTermsBox);
    EXPECT_TRUE(agreementStored());
    EXPECT_EQ(h.find<AgreeScene>(), nullptr);
}

// Opacity 100 is the pressed look and 255 the normal one. The finger first leaves the box and
// lifts outside, which must not tick, then leaves and comes back before lifting, which must.
TEST(AgreeScene, ATouchCountsOnlyWhereItEnds) {
    Harness h(korean());
    auto* scene = h.find<AgreeScene>();
    lv::Node* box = scene->getChildByTag(AgreeScene::kTagTermsBox);
    h.touchDown(kTermsBox);
    h.step();
    EXPECT_EQ(h.state(box).opacity, 100) << "pressed look";
    h.touchMove({240, 620});
    h.step();
    EXPECT_EQ(h.state(box).opacity, 255);
    h.touchUp({240, 620});
    h.step();
    EXPECT_FALSE(scene->termsTicked);

    // Second round on the same scene: sliding out does not cancel the touch for good, so the
    // return brings the pressed look back.
    h.touchDown(kTermsBox);
    h.step();
    h.touchMove({240, 620});
    h.step();
    h.touchMove(kTermsBox);
    h.step();
    EXPECT_EQ(h.state(box).opacity, 100);
    h.touchUp(kTermsBox);
    h.step();
    EXPECT_TRUE(scene->termsTicked);
    EXPECT_EQ(h.state(box).opacity, 255);
}

// Walks the whole agreement without a touch. The focus mark stays hidden until the first key, and
// the arrow keys scroll the text that belongs to the focused box.
TEST(AgreeScene, KeyboardMovesAVisibleFocusAndTicks) {
    Harness h(korean());
    auto* scene = h.find<AgreeScene>();
    lv::Node* focus = scene->getChildByTag(AgreeScene::kTagFocus);
    EXPECT_FALSE(h.state(focus).visible);
    lv::ScrollView* terms = scene->termsView();
    // Kept as the reference for the later scroll checks. Reading on raises the offset by
    // kKeyScroll for each key press.
    const float top = terms->getContentOffset();
    EXPECT_FLOAT_EQ(top, terms->topOffset()) << "the text starts at its top";
    h.key(SDLK_DOWN);
    EXPECT_TRUE(h.state(focus).visible);
    EXPECT_EQ(scene->focusedId(), AgreeScene::kIdTerms);
    EXPECT_NEAR(h.state(focus).worldPosition.y, kTermsBox.y, 1);
    EXPECT_FLOAT_EQ(terms->getContentOffset(), top + AgreeScene::kKeyScroll) << "Down reads on";
    // Two Ups against one Down: the first returns to the top, the second would go one step beyond
    // it and has to be held there.
    h.key(SDLK_UP);
    h.key(SDLK_UP);
    EXPECT_FLOAT_EQ(terms->getContentOffset(), top) << "never above the top";
    h.key(SDLK_RETURN);
    EXPECT_TRUE(scene->termsTicked);
    h.key(SDLK_TAB);
    EXPECT_EQ(scene->focusedId(), AgreeScene::kIdPolicy);
    // Measured after Tab and before Down, so the difference is the work of that one key. The terms
    // text must stay where it was, since its box no longer has the focus.
    const float policyTop = scene->policyView()->getContentOffset();
    h.key(SDLK_DOWN);
    EXPECT_FLOAT_EQ(scene->policyView()->getContentOffset(), policyTop + AgreeScene::kKeyScroll);
    EXPECT_FLOAT_EQ(terms->getContentOffset(), top);
    EXPECT_NEAR(h.state(focus).worldPosition.y, kPolicyBox.y, 1);
    // Space ticks just as Return did for the terms. That box is still ticked, so this is the
    // second tick and ends the scene.
    h.key(SDLK_SPACE);
    EXPECT_TRUE(agreementStored());
    EXPECT_EQ(h.find<AgreeScene>(), nullptr);
}

// Leaves with one box ticked, the state in which a half-finished agreement could be stored by
// mistake.
TEST(AgreeScene, BackKeyEndsTheGameStoringNothing) {
    Harness h(korean());
    h.tap(kTermsBox);
    h.back();
    EXPECT_TRUE(h.director().isEnding());
    EXPECT_FALSE(agreementStored());
}

TEST(AgreeScene, WithoutTheTermsFileTheAgreementIsNotStored) {
    HarnessOptions o = korean();
    // The start is held back because the search path has to be replaced before the scene loads its
    // files.
    o.launch = false;
    Harness h(o);
    // The scene's pictures, without the terms file.
    namespace fs = std::filesystem;
    const fs::path res = h.dataDir() + "res";
    fs::create_directories(res / "agree");
    // Must come before the search path changes: fullPath finds the originals through the old path.
    for (const char* name : {"agree/popup.png", "agree/notice_check_00.png", "agree/notice_check_01.png"})
        fs::copy_file(lv::Files::instance().fullPath(name), res / name);
    lv::Files::instance().setSearchPaths({res.string() + "/"});
    h.launch();
    auto* scene = h.find<AgreeScene>();
    ASSERT_NE(scene, nullptr);
    // The labels may still be there, but each one has to be empty.
    for (const std::string& line : lines(scene->termsView())) EXPECT_EQ(line, "");
    h.tap(kTermsBox);
    h.tap(kPolicyBox);
    // The player is let through although nothing is stored, so a broken installation does not
    // block the game and the terms are not recorded as accepted unseen.
    EXPECT_EQ(h.find<AgreeScene>(), nullptr) << "the boxes still work";
    EXPECT_FALSE(agreementStored());
    EXPECT_FALSE(PlayerInfo::getInstance()->isUseAgree());
}

TEST(AgreeScene, AnUnreadableTermsFileCountsAsMissing) {
    // A file that is there but cannot be read shows the same empty boxes as
    // a missing one, so nothing was agreed to either.
    for (const char* body : {"<plist><dict><key>agree_content_0</key>", "not a property list", ""}) {
        // The three bodies are a property list cut off in the middle, plain text, and a file of
        // zero bytes.
        SCOPED_TRACE(body);
        HarnessOptions o = korean();
        o.launch = false;
        Harness h(o);
        namespace fs = std::filesystem;
        const fs::path res = h.dataDir() + "res";
        fs::create_directories(res / "agree");
        for (const char* name : {"agree/popup.png", "agree/notice_check_00.png", "agree/notice_check_01.png"})
            fs::copy_file(lv::Files::instance().fullPath(name), res / name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before launch reads it.
        std::ofstream(res / AgreeScene::kTextsFile) << body;
        lv::Files::instance().setSearchPaths({res.string() + "/"});
        h.launch();
        auto* scene = h.find<AgreeScene>();
        ASSERT_NE(scene, nullptr);
        for (const std::string& line : lines(scene->termsView())) EXPECT_EQ(line, "");
        h.tap(kTermsBox);
        h.tap(kPolicyBox);
        EXPECT_EQ(h.find<AgreeScene>(), nullptr) << "the boxes still work";
        EXPECT_FALSE(agreementStored());
    }
}

}  // namespace
