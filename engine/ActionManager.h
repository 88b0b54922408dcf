// Runs the actions of every node; the director owns one and steps it every
// frame after the scheduler. Nodes reach it through runAction/stopAction*, so
// the game rarely calls it directly.
//
// An action added while the manager is stepping begins on the next frame.
// A node is not retained while it merely has actions (its destructor removes
// them); it is kept alive while its actions step, so an action may remove
// its own node.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"

namespace lv {

class Action;
class Node;

class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActions(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // One frame of dt seconds for every unpaused target.
    void update(float dt);
    // Whether the next update steps any action (the director waits longer
    // between frames when none does and nothing else is due).
    bool hasRunningActions() const;

private:
    struct Entry {
        Node* target = nullptr;
        std::vector<Action*> actions;  // retained; nullptr once removed
        std::size_t live = 0;          // non-null actions
        bool paused = false;
        bool removed = false;
    };
    Entry* entryFor(const Node* target);
    const Entry* entryFor(const Node* target) const;
    void compact();

    std::vector<Entry> entries_;
    std::unordered_map<const Node*, std::size_t> index_;
    bool updating_ = false;
};

}  // namespace lv
