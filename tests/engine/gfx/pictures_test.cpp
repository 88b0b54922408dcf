#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Files.h"
#include "tests/engine/gfx/GfxFixture.h"

namespace fs = std::filesystem;
using lv::BlendFunc;
using lvtest::near;
using lvtest::rectQuad;

namespace {

class PicturesTest : public lvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // The process id keeps test programs running at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("lv-pictures-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "ingame");
        saved_ = lv::Files::instance().searchPaths();
        lv::Files::instance().setSearchPaths({dir_.string()});
    }
    void TearDown() override {
        // Tests in one process reuse the same directory path, so a picture left cached could
        // answer for a later test's file of the same name.
        lv::TextureCache::instance().clear();
        lv::Files::instance().setSearchPaths(saved_);
        fs::remove_all(dir_);
        GfxTest::TearDown();
    }
    // A w x h PNG of one colour.
    void writePNG(const std::string& name, int w, int h, lv::Color4B c) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        // ASSERT_EQ returns from this helper alone; the calling test carries on after a failed
        // save.
        ASSERT_EQ(IMG_SavePNG(s, (dir_ / name).c_str()), 0);
        SDL_FreeSurface(s);
    }
    fs::path dir_;
    std::vector<std::string> saved_;
};

TEST_F(PicturesTest, PicturesLoadOnceAndDraw) {
    writePNG("ingame/gate.png", 39, 21, {0, 255, 0, 255});
    fs::copy_file(fs::path(LV_GFX_TEST_DATA) / "red3x2.webp", dir_ / "red.webp");
    auto& cache = lv::TextureCache::instance();
    lv::Texture* png = cache.get("ingame/gate.png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->width(), 39);
    EXPECT_EQ(png->height(), 21);
    EXPECT_EQ(png->contentSize(), lv::Size(39, 21));
    EXPECT_EQ(cache.get("ingame/gate.png"), png);
    EXPECT_EQ(cache.get((dir_ / "ingame/gate.png").string()), png);  // same full path
    lv::Texture* webp = cache.get("red.webp");
    ASSERT_NE(webp, nullptr);
    EXPECT_EQ(webp->width(), 3);
    EXPECT_EQ(webp->height(), 2);

    r.beginFrame();
    r.drawQuad(png, rectQuad(0, 0, 100, 100), BlendFunc::alpha());
    r.drawQuad(webp, rectQuad(100, 0, 100, 100), BlendFunc::alpha());
    r.endFrame();
    auto px = lvtest::readWindow();
    EXPECT_TRUE(near(px.at(50, 50), {0, 255, 0, 255}));
    EXPECT_TRUE(near(px.at(150, 50), {255, 0, 0, 255}));

    // remove() forgets the picture: the next get reads the file again.
    writePNG("ingame/gate.png", 5, 5, {0, 0, 255, 255});
    cache.remove("ingame/gate.png");
    lv::Texture* again = cache.get("ingame/gate.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->width(), 5);
}

TEST_F(PicturesTest, MissingOrBrokenPicturesGiveNull) {
    std::ofstream(dir_ / "broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\nnot really";
    std::ofstream empty(dir_ / "empty.png", std::ios::binary);
    empty.close();
    auto& cache = lv::TextureCache::instance();
    for (const char* name : {"nothing.png", "broken.png", "empty.png", "", "ingame"}) {
        EXPECT_EQ(cache.get(name), nullptr) << name;
    }
    lv::Texture* w = cache.white();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->width(), 1);
    EXPECT_NE(w->glName(), 0u);
}

TEST_F(PicturesTest, SizesAreKnownWithoutAContext) {
    writePNG("size.png", 12, 7, {1, 2, 3, 255});
    lv::Window::instance().close();
    lv::Texture* t = lv::TextureCache::instance().get("size.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 12);
    EXPECT_EQ(t->height(), 7);
    EXPECT_EQ(t->glName(), 0u);
    // Opening the window again drops the pictures that have no GL name.
    ASSERT_TRUE(lvtest::openHeadlessWindow());
    lv::Texture* again = lv::TextureCache::instance().get("size.png");
    ASSERT_NE(again, nullptr);
    // A stale entry from the closed window would still report 0 here.
    EXPECT_NE(again->glName(), 0u);
}

}  // namespace
