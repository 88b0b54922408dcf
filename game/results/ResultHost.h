// What the result layer asks of the play scene it was opened over: to go on
// with the lost game in place (a continue). The play scene implements it and
// hands itself to GameoverLayer::setGameScene.
#pragma once

class ResultHost {
public:
    virtual ~ResultHost() = default;
    // The session has already been reset for the continue; the scene makes
    // the figure movable again and restarts its clock or move budget.
    virtual void continueGame() = 0;
};
