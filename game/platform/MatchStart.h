// Starts a two-player match on the frame after the platform layer asked for
// it (incoming code 9), so that no scene is replaced inside an incoming call.
//
//   MatchStart::setHandler([] { MainLayer::callback_startMulti(); });
//   // once per frame, before the scene's update:
//   MatchStart::runPending();
//
// Temporary: until the engine's scheduler and the main menu exist, the
// request is a pending flag that the frame loop polls, and the app installs
// the handler that sets the network flag and opens the play scene. Without a
// handler the match start only sets the network flag.
#pragma once

#include <functional>

class MatchStart {
public:
    static void setHandler(std::function<void()> handler);
    // Asks for the match start on the next frame; a second request before it
    // has run does not start a second match.
    static void schedule();
    static bool isPending();
    // Runs the pending start, if any; true when one ran.
    static bool runPending();
};
