#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace lv {

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Entry* ActionManager::entryFor(const Node* target) {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

const ActionManager::Entry* ActionManager::entryFor(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* e = entryFor(target);
    // The paused argument counts only for a new entry; an existing one keeps its own state.
    if (!e) {
        index_[target] = entries_.size();
        entries_.push_back(Entry{target, {}, 0, paused, false});
        e = &entries_.back();
    }
    action->retain();
    e->actions.push_back(action);
    ++e->live;
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // Looked up by the original target, since stop() clears the current one.
    Entry* e = entryFor(action->getOriginalTarget());
    if (!e) return;
    for (auto& a : e->actions) {
        if (a != action) continue;
        // The slot is emptied rather than erased, so the positions update() is looping over stay
        // valid.
        a = nullptr;
        --e->live;
        action->stop();
        action->release();
        break;
    }
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = entryFor(target);
    if (!e) return;
    for (Action* a : e->actions) {
        if (a && a->getTag() == tag) {
            // removeAction may compact the list this loop runs over, so the loop must not go on
            // after it.
            removeAction(a);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = index_.find(target);
    if (it == index_.end()) return;
    Entry& e = entries_[it->second];
    // From here on the target has no entry; an action added while the ones
    // below stop makes a fresh one.
    index_.erase(it);
    e.removed = true;
    std::vector<Action*> actions;
    // The list is moved out first because stop() may add actions, which can grow entries_ and
    // leave e dangling; e is not used past this point.
    actions.swap(e.actions);
    e.live = 0;
    for (Action* a : actions) {
        if (!a) continue;
        a->stop();
        a->release();
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActions() {
    while (!index_.empty()) removeAllActionsFromTarget(const_cast<Node*>(index_.begin()->first));
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Entry* e = entryFor(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActions(const Node* target) const {
    const Entry* e = entryFor(target);
    return e ? e->live : 0;
}

// A target without an entry has nowhere to keep the pause, so the call does nothing for it.
void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = entryFor(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = entryFor(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // New targets are appended (and stepped from the next frame on); entries
    // may move when the vector grows, so always index afresh.
    std::size_t targets = entries_.size();
    for (std::size_t i = 0; i < targets; ++i) {
        if (entries_[i].removed || entries_[i].paused) continue;
        RefPtr<Node> keepTarget(entries_[i].target);
        // Actions that this target's own steps add lie beyond count and wait for the next frame.
        std::size_t count = entries_[i].actions.size();
        for (std::size_t j = 0; j < count; ++j) {
            Entry& e = entries_[i];
            if (e.removed || e.paused) break;
            Action* a = e.actions[j];
            if (!a) continue;
            RefPtr<Action> keep(a);
            a->step(dt);
            // The step may have moved the entries, removed the target or removed this very action,
            // so the entry is fetched again and the slot checked before the action is ended;
            // otherwise it could be released twice.
            Entry& after = entries_[i];
            if (!after.removed && j < after.actions.size() && after.actions[j] == a && a->isDone()) {
                after.actions[j] = nullptr;
                --after.live;
                a->stop();
                a->release();
            }
        }
    }
    updating_ = false;
    compact();
}

bool ActionManager::hasRunningActions() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return !e.removed && !e.paused && e.live > 0; });
}

void ActionManager::compact() {
    bool moved = false;
    for (auto& e : entries_) {
        // An entry whose last action ended is dropped along with its paused state.
        if (!e.removed && e.live == 0) e.removed = true;
        if (e.removed) moved = true;
        if (!e.removed && e.live < e.actions.size())
            e.actions.erase(std::remove(e.actions.begin(), e.actions.end(), nullptr), e.actions.end());
    }
    if (!moved) return;
    std::vector<Entry> kept;
    kept.reserve(entries_.size());
    for (auto& e : entries_) {
        if (e.removed) {
            auto it = index_.find(e.target);
            if (it != index_.end() && &entries_[it->second] == &e) index_.erase(it);
            continue;
        }
        kept.push_back(std::move(e));
    }
    // Dropping entries shifts the later ones, so every position is worked out again: with the
    // middle of three gone, the third moves from 2 to 1.
    entries_.swap(kept);
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_[entries_[i].target] = i;
}

}  // namespace lv
