// Typed text for the overlay's text fields, straight from SDL: the engine's
// keys carry no text, and name the Backspace and Escape keys alike (both are
// the game's back key), while a text field must type any script (through the
// desktop's input method) and tell erasing from leaving.
//
//   PlatformOverlayTextInput input;
//   input.start();                       // a text field is showing
//   ... every frame:
//   for (const auto& e : input.take()) e.erase ? field.erase() : field.type(e.text);
//   if (key == lv::KeyCode::Back && input.lastKeyWasErase()) ...   // not "back"
//   input.stop();
//
// It watches SDL's event queue (SDL_AddEventWatch) while started; events are
// added to the queue on the engine's thread when the window pumps them, so
// take() on that thread sees them in order. Without SDL's video nothing
// arrives and every call is harmless.
#pragma once

#include <string>
#include <vector>

class PlatformOverlayTextInput {
public:
    struct Edit {
        bool erase = false;
        std::string text;
    };

    PlatformOverlayTextInput() = default;
    PlatformOverlayTextInput(const PlatformOverlayTextInput&) = delete;
    PlatformOverlayTextInput& operator=(const PlatformOverlayTextInput&) = delete;
    ~PlatformOverlayTextInput();

    void start();
    void stop();
    bool isStarted() const { return started_; }
    // The edits since the last call, in order.
    std::vector<Edit> take();
    // Whether the key that produced the engine's last back key was Backspace.
    bool lastKeyWasErase() const { return lastKeyErase_; }
    // One SDL event (an SDL_Event), as the watch hands it on.
    void see(const void* sdlEvent);

private:
    bool started_ = false;
    bool lastKeyErase_ = false;
    std::vector<Edit> edits_;
};
