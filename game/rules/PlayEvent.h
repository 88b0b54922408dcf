// PlayEvent: what happened in a game, as the rules report it to whoever
// shows the game (the play scene, a ghost). Events come in the order the
// rules made them; each kind fills only the fields it names.
//
//   rules.setListener([&](const PlayEvent& e) {
//       if (e.type == PlayEvent::CellEntered) sendPosition(e.x, e.y, e.direction);
//   });
#pragma once

// How a game ended.
namespace PlayEnd {
enum Type : int {
    None = 0,
    Goal = 1,        // the figure reached its goal: won
    TimeUp = 2,      // the stage clock reached the limit: lost
    OutOfMoves = 3,  // a dark game's last allowed move ended off the goal: lost
    Called = 4,      // ended from outside the rules (finish)
    Elsewhere = 5,   // the session ended it (a race's messages)
};
}  // namespace PlayEnd

struct PlayEvent {
    enum Type : int {
        // The start is over: moves, items and the clock begin.
        Started,
        // A corridor run begins at (x, y); `value` cells; `direction` is the
        // facing after its last turn.
        RunStarted,
        // Cell `index` of the run, (x, y), entered in `direction`.
        CellEntered,
        // The run is over at (x, y).
        RunEnded,
        // A dark game counted move `value` of `index` allowed.
        MoveCounted,
        // Three moves are left.
        MovesRunningOut,
        // Second `value` of the stage clock has passed.
        Tick,
        // The stage clock's alarm: the end is near.
        Alarm,
        // Star mark `index` (2 the third star, 1 the second, 0 the first) is lost.
        StarLost,
        // Torch `index` now burns at (px, py).
        TorchPlaced,
        FlashUsed,
        HintUsed,
        // The tutorial teaches step `value` now.
        TutorialStep,
        // The game is over: `win`, `reason`.
        Finished,
        // A lost game goes on from where it ended.
        Continued,
    };

    Type type = Started;
    int x = 0;
    int y = 0;
    int direction = 0;
    int index = 0;
    int value = 0;
    float px = 0.0f;
    float py = 0.0f;
    bool win = false;
    PlayEnd::Type reason = PlayEnd::None;
};
