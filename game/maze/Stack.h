// Stack: a fixed-capacity stack that owns the records pushed on it. A Maze
// keeps its route on a Stack<MazeCell>, slot 0 the start cell.
//
// The capacity is a whole largest grid: a route visits each cell at most
// once, so it can never overflow. A push onto a full stack is refused.
#pragma once

#include <array>
#include <memory>

#include "maze/MazeLimits.h"

template <typename T, int Capacity = kMaxCells>
struct Stack {
    static constexpr int kCapacity = Capacity;

    // Slot k holds the k-th pushed record; slots at and above count are empty.
    std::array<std::unique_ptr<T>, Capacity> items;
    int count = 0;

    // Empties the stack, releasing what it held, for a new game.
    void init() { clear(); }

    // Appends a copy of record on top; false when the stack is full.
    bool push(const T& record)
    {
        if (count >= Capacity) {
            return false;
        }
        items[count] = std::make_unique<T>(record);
        ++count;
        return true;
    }

    // Removes the top record and returns a copy of it; a default record when
    // the stack is empty.
    T pop()
    {
        if (count <= 0) {
            return T{};
        }
        --count;
        T record = *items[count];
        items[count].reset();
        return record;
    }

    void clear()
    {
        for (int k = 0; k < count; ++k) {
            items[k].reset();
        }
        count = 0;
    }

    bool empty() const { return count == 0; }
    int size() const { return count; }
    T* top() { return count > 0 ? items[count - 1].get() : nullptr; }
    // The record in slot k (0 <= k < count).
    const T& at(int k) const { return *items[k]; }
    T& at(int k) { return *items[k]; }
};
