#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>

#include "tests/engine/gfx/GfxFixture.h"

using Type = lv::InputEvent::Type;

namespace {

using WindowTest = lvtest::GfxTest;

TEST_F(WindowTest, HeadlessWindowHasTheDesignSizeAndARealContext) {
    auto& w = lv::Window::instance();
    EXPECT_TRUE(w.isOpen());
    EXPECT_TRUE(w.isHeadless());
    EXPECT_EQ(w.pixelWidth(), 480);
    EXPECT_EQ(w.pixelHeight(), 800);
    EXPECT_TRUE(r.hasContext());
    EXPECT_FLOAT_EQ(r.contentScale(), 1);
    // samples starts at -1 because 0 is the expected answer, and a value that was never written
    // must not pass.
    int depth = 0, stencil = 0, alpha = 0, samples = -1;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(stencil, 8);
    EXPECT_EQ(alpha, 8);
    EXPECT_EQ(samples, 0);
}

TEST_F(WindowTest, MouseActsAsOneFingerAndWindowEventsArrive) {
    auto& w = lv::Window::instance();
    std::vector<lv::InputEvent> drained;
    w.poll(drained);

    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    auto mouse = [&](Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    };
    auto key = [&](Uint32 type, SDL_Keycode k, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.repeat = repeat;
        push(e);
    };
    auto window = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    };
    mouse(SDL_MOUSEMOTION, 5, 5);  // hovering: no finger
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    mouse(SDL_MOUSEMOTION, 30, 40);
    mouse(SDL_MOUSEBUTTONUP, 30, 40);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_ESCAPE, 1);  // auto-repeat is not a new press
    key(SDL_KEYUP, SDLK_ESCAPE);
    window(SDL_WINDOWEVENT_FOCUS_LOST);  // another window took the keys: play on
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_HIDDEN);  // still in the background
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    window(SDL_WINDOWEVENT_RESTORED);
    window(SDL_WINDOWEVENT_SHOWN);    // already back
    window(SDL_WINDOWEVENT_EXPOSED);  // what it showed must be drawn again
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);

    std::vector<lv::InputEvent> got;
    w.poll(got);
    struct Want {
        Type type;
        float x, y;
        int key;
    } want[] = {
        {Type::MouseDown, 10, 20, 0},       {Type::MouseMove, 30, 40, 0},     {Type::MouseUp, 30, 40, 0},
        {Type::KeyDown, 0, 0, SDLK_ESCAPE}, {Type::KeyUp, 0, 0, SDLK_ESCAPE}, {Type::Backgrounded, 0, 0, 0},
        {Type::Foregrounded, 0, 0, 0},      {Type::Exposed, 0, 0, 0},         {Type::Quit, 0, 0, 0},
    };
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].type, want[i].type) << i;
        EXPECT_EQ(got[i].x, want[i].x) << i;
        EXPECT_EQ(got[i].y, want[i].y) << i;
        EXPECT_EQ(got[i].key, want[i].key) << i;
    }
}

TEST_F(WindowTest, OnlyWhatPollReportsEndsAWait) {
    // An idle game sleeps until the player does something: a pointer
    // hovering over the window (no button down) is nothing, a press is.
    auto& w = lv::Window::instance();
    std::vector<lv::InputEvent> got;
    w.poll(got);
    SDL_Event hover{};
    hover.type = SDL_MOUSEMOTION;
    hover.motion.x = 20;
    hover.motion.y = 30;
    ASSERT_EQ(SDL_PushEvent(&hover), 1) << SDL_GetError();
    auto start = std::chrono::steady_clock::now();
    w.waitForEvent(0.15);
    const double hovered = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Never shorter than asked: a timer the wait was for is due when it ends.
    EXPECT_GE(hovered, 0.15) << "woken by a hovering pointer, or ended early";
    got.clear();
    w.poll(got);
    EXPECT_TRUE(got.empty());

    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 20;
    press.button.y = 30;
    ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
    start = std::chrono::steady_clock::now();
    w.waitForEvent(30);
    const double pressed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(pressed, 10) << "a press pending must end the wait";
    got.clear();
    w.poll(got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, Type::MouseDown);
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    ASSERT_EQ(SDL_PushEvent(&release), 1);
    got.clear();
    w.poll(got);
}

TEST_F(WindowTest, ASizeChangedWithoutAWordIsReportedByTheNextPoll) {
    // Without a window manager a window may go fullscreen (or be resized)
    // and no event says so.
    auto& w = lv::Window::instance();
    std::vector<lv::InputEvent> got;
    w.poll(got);
    SDL_Window* sdl = SDL_GL_GetCurrentWindow();
    ASSERT_NE(sdl, nullptr);
    SDL_SetWindowSize(sdl, 500, 600);
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    got.clear();
    w.poll(got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, Type::Resized);
    EXPECT_EQ(got[0].width, 500);
    EXPECT_EQ(got[0].height, 600);
    EXPECT_EQ(r.pixelWidth(), 500) << "the renderer follows at once";
    got.clear();
    w.poll(got);
    EXPECT_TRUE(got.empty()) << "once";
    SDL_SetWindowSize(sdl, 480, 800);
    got.clear();
    w.poll(got);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().width, 480);
}

TEST_F(WindowTest, WithoutADisplayOpeningSaysWhy) {
    auto& w = lv::Window::instance();
    w.close();
    std::string saved[3];
    const char* names[3] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    for (int i = 0; i < 3; ++i) {
        // Copied into a string before unsetenv, because the pointer from getenv may not stay valid
        // after the environment changes.
        if (const char* v = std::getenv(names[i])) saved[i] = v;
        unsetenv(names[i]);
    }
    lv::WindowOptions o;
    std::string err;
    EXPECT_FALSE(w.open(o, &err));
    EXPECT_FALSE(w.isOpen());
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    for (int i = 0; i < 3; ++i) {
        if (!saved[i].empty()) setenv(names[i], saved[i].c_str(), 1);
    }
    // Runs after the variables are back, and leaves the shared window open again for whatever test
    // comes next.
    ASSERT_TRUE(lvtest::openHeadlessWindow());
}

}  // namespace
