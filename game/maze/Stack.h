// Stack: a fixed-capacity stack of records held by value. A Maze keeps its
// route on a Stack<MazeCell>, slot 0 the start cell.
//
// The capacity is a whole largest grid: a route visits each cell at most
// once, so it can never overflow. A push onto a full stack is refused.
// Records live in the stack itself, so a route search allocates nothing
// however often it runs.
#pragma once

#include <array>

#include "game/maze/MazeLimits.h"

template <typename T, int Capacity = kMaxCells>
struct Stack {
    static constexpr int kCapacity = Capacity;

    // Slot k holds the k-th pushed record; slots at and above count hold
    // default records.
    std::array<T, Capacity> items{};
    int count = 0;

    // Empties the stack for a new game.
    void init() { clear(); }

    // Appends a copy of record on top; false when the stack is full.
    bool push(const T& record) {
        if (count >= Capacity) {
            return false;
        }
        items[count] = record;
        ++count;
        return true;
    }

    // Removes the top record and returns it; a default record when the
    // stack is empty.
    T pop() {
        if (count <= 0) {
            return T{};
        }
        --count;
        T record = items[count];
        items[count] = T{};
        return record;
    }

    void clear() {
        for (int k = 0; k < count; ++k) {
            items[k] = T{};
        }
        count = 0;
    }

    bool empty() const { return count == 0; }
    int size() const { return count; }
    T* top() { return count > 0 ? &items[count - 1] : nullptr; }
    // The record in slot k (0 <= k < count).
    const T& at(int k) const { return items[k]; }
    T& at(int k) { return items[k]; }
};
