// Starts a two-player match on the frame after the platform layer asked for
// it (incoming code 9), so that no scene is replaced inside an incoming call.
//
//   MatchStart::setHandler([] { MainLayer::callback_startMulti(); });
//
// schedule() puts a one-shot timer of 0 s on the running scene (through the
// director's scheduler); the handler runs on the engine's next update.
// The app installs MainLayer::callback_startMulti as the handler; without a
// handler the match start only sets the network flag.
#pragma once

#include <functional>

class MatchStart {
public:
    static void setHandler(std::function<void()> handler);
    // Asks for the match start on the next update; requests made before it
    // has run start one match.
    static void schedule();
    static bool isPending();
    // Runs the pending start now, if any; true when one ran. The timer calls
    // it; a frame loop without the director's scheduler may call it itself.
    static bool runPending();
};
