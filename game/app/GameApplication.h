// The game's application object: the launch sequence that fits the 480 x 800
// design space to the window, asks the platform layer for the device facts,
// prepares the session and the player record and runs the first scene; and
// the reactions to the background, the foreground and a new window size.
//
//   GameApplication* app = GameApplication::enter();   // the library's entry
//   app->start(options, &error);                        // ... onLaunched() runs
//   while (app->isRunning()) app->runFrame();
//   GameApplication::leave();
#pragma once

#include "engine/Application.h"

class GameApplication : public lv::Application {
public:
    // The design space every layout of the game is written in.
    static constexpr float kDesignWidth = 480;
    static constexpr float kDesignHeight = 800;
    static constexpr float kFrameInterval = 1.0f / 60;
    // The name given to a drawing view the launch has to create itself.
    static constexpr const char* kViewName = "maze";

    // The library's entry: makes the one application object (destroying a
    // previous one) and writes the one debug line of the game.
    static GameApplication* enter();
    // Destroys the application object made by enter().
    static void leave();
    static GameApplication* current();

    void onBeforeSurfaceCreated() override;
    bool onLaunched() override;
    void onEnterBackground() override;
    void onEnterForeground() override;
    void onScreenSizeChanged(int width, int height) override;
};
