// --report: the line that says what a screenshot shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "desktop/shell/Options.h"
#include "desktop/shell/ShellReport.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "game/app/IntroScene.h"
#include "tests/harness/Harness.h"

namespace {

std::string field(const std::string& line, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(" " + name + "=([^ ]*)"))) return "<none>";
    return m[1];
}

TEST(Report, NamesTheSceneItsLayersAndItsPictures) {
    Harness h;
    const std::string logo = describeScreen("shots/logo.png");
    // The path has 14 characters, so 15 also takes in the space that ends it.
    EXPECT_EQ(logo.substr(0, 15), "shots/logo.png ");
    EXPECT_EQ(field(logo, "scene"), "IntroScene");
    EXPECT_EQ(field(logo, "layers"), "IntroScene");
    EXPECT_EQ(field(logo, "marks"), "-");
    EXPECT_EQ(field(logo, "overlay"), "none");
    EXPECT_NE(field(logo, "pictures").find(IntroScene::kLogoPicture), std::string::npos) << logo;
    // By 3.1 seconds the intro has given way to the next scene, so the same call must now name
    // that one.
    h.stepSeconds(3.1f);
    EXPECT_EQ(field(describeScreen("help.png"), "scene"), "HelpScene");
}

TEST(Report, LeavesOutWhatIsHiddenOrFadedOut) {
    Harness h;
    auto* layer = lv::Layer::create();
    auto* hand = lv::Sprite::create(IntroScene::kLogoPicture);
    hand->setName("hand");
    layer->addChild(hand);
    // Only the layer is hidden and hand itself stays visible, so its mark must go missing because
    // of its parent.
    layer->setVisible(false);
    h.scene()->addChild(layer, 50);
    std::string line = describeScreen("a.png");
    EXPECT_EQ(field(line, "layers"), "IntroScene");
    EXPECT_EQ(field(line, "marks"), "-");

    layer->setVisible(true);
    line = describeScreen("a.png");
    EXPECT_EQ(field(line, "layers"), "IntroScene,lv::Layer");
    EXPECT_EQ(field(line, "marks"), "hand");

    // Faded out to nothing, neither the logo nor its copy is on screen.
    for (lv::Node* n : h.scene()->getChildren().front()->getChildren())
        if (auto* s = dynamic_cast<lv::Sprite*>(n)) s->setOpacity(0);
    // hand uses the logo's picture, so the name leaves the line only when both are at opacity 0.
    hand->setOpacity(0);
    EXPECT_EQ(field(describeScreen("a.png"), "pictures").find(IntroScene::kLogoPicture), std::string::npos);
    EXPECT_EQ(field(describeScreen("a.png"), "marks"), "hand") << "a name is a mark while its node is shown";
}

TEST(Report, AppendsALinePerShotAndSaysWhenItCannot) {
    Harness h(HarnessOptions{.draw = false});
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lv-report-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "report.txt").string();
    ASSERT_TRUE(appendReport(file, "one.png"));
    ASSERT_TRUE(appendReport(file, "two.png"));
    std::ifstream in(file);
    std::string first, second, more;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first.substr(0, 8), "one.png ");
    EXPECT_EQ(second.substr(0, 8), "two.png ");
    EXPECT_FALSE(std::getline(in, more));
    EXPECT_FALSE(appendReport(dir.string(), "three.png")) << "a folder is no report file";
    std::filesystem::remove_all(dir);
}

TEST(Report, TheOptionTakesAFile) {
    ShellOptions o;
    std::string error;
    // The word after r.txt is still read as an option, so --report takes exactly one word.
    ASSERT_EQ(parseOptions(std::vector<std::string>{"--report", "r.txt", "--headless"}, o, &error), OptionsResult::Run);
    EXPECT_EQ(o.report, "r.txt");
    EXPECT_EQ(parseOptions(std::vector<std::string>{"--report"}, o, &error), OptionsResult::Error);
    EXPECT_EQ(error, "--report needs a file name");
    // An empty name is refused just like a missing one.
    EXPECT_EQ(parseOptions(std::vector<std::string>{"--report", ""}, o, &error), OptionsResult::Error);
    EXPECT_NE(usageText().find("--report FILE"), std::string::npos);
}

}  // namespace
