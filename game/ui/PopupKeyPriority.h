// The key priority of one modal layer on stage (a popup, the result layer,
// a question), held for as long as this object lives. Each new one lies
// below every key listener of the game that is already served ahead of the
// scene graph (the ones held here, and any other layer's fixed listener that
// has an owner on stage, such as the pause layer's), so the newest is always
// served first, whatever order the others close in. The first on stage gets
// -1, one opened over it -2, and so on.
//
//   PopupKeyPriority order_;            // taken in onEnter, given back in onExit
//   keys_.fixed(makeKeyboardListener(), order_.take(), this);
//   ...
//   order_.release();
//
// lowest() is the lowest one held (0 when none is held); it is what
// SBPopup::_popupGravity reads. The platform layer's own overlay, which has
// no owner in the game, is not counted: it stays in front of everything.
#pragma once

class PopupKeyPriority {
public:
    PopupKeyPriority() = default;
    ~PopupKeyPriority() { release(); }
    PopupKeyPriority(const PopupKeyPriority&) = delete;
    PopupKeyPriority& operator=(const PopupKeyPriority&) = delete;

    // Takes the next priority below all others (one held already is kept).
    int take();
    void release();
    bool isHeld() const { return value_ != 0; }
    // 0 while not held.
    int value() const { return value_; }

    static const int& lowest();
    // How many are held now.
    static int held();

private:
    int value_ = 0;
};
