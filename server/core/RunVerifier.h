// What turns a submitted replay into a result the boards can trust: a
// re-play of its moves through the game's own rules. The API hands every
// submission to one; a server without one refuses to take runs (503) rather
// than take anything on the client's word.
#pragma once

#include <string>

#include "server/core/Boards.h"

struct Verification {
    bool verified = false;
    BoardRun run;        // when verified
    std::string reason;  // when not: why, for the player and the logs
};

class RunVerifier {
public:
    virtual ~RunVerifier() = default;
    // Called from many threads at once.
    virtual Verification verify(const std::string& replay) = 0;
};
