#include "desktop/platform/PlatformOverlayTextInput.h"

#include <SDL2/SDL.h>

#include <utility>

namespace {

// A field never needs more than this between two frames; a stuck key or a
// pasting input method cannot grow it without bound.
constexpr size_t kMaxEdits = 256;

int SDLCALL watchEvents(void* input, SDL_Event* event) {
    static_cast<PlatformOverlayTextInput*>(input)->see(event);
    return 1;
}

}  // namespace

PlatformOverlayTextInput::~PlatformOverlayTextInput() { stop(); }

void PlatformOverlayTextInput::start() {
    if (started_) return;
    started_ = true;
    lastKeyErase_ = false;
    edits_.clear();
    SDL_AddEventWatch(&watchEvents, this);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

void PlatformOverlayTextInput::stop() {
    if (!started_) return;
    started_ = false;
    SDL_DelEventWatch(&watchEvents, this);
    edits_.clear();
}

std::vector<PlatformOverlayTextInput::Edit> PlatformOverlayTextInput::take() {
    std::vector<Edit> out;
    out.swap(edits_);
    return out;
}

void PlatformOverlayTextInput::see(const void* sdlEvent) {
    const SDL_Event* e = static_cast<const SDL_Event*>(sdlEvent);
    if (e->type == SDL_KEYDOWN || e->type == SDL_KEYUP) {
        const bool erase = e->key.keysym.sym == SDLK_BACKSPACE;
        if (e->key.keysym.sym == SDLK_BACKSPACE || e->key.keysym.sym == SDLK_ESCAPE) lastKeyErase_ = erase;
        // Held down, Backspace erases again with every repeat.
        if (erase && e->type == SDL_KEYDOWN && edits_.size() < kMaxEdits) edits_.push_back({true, ""});
    } else if (e->type == SDL_TEXTINPUT && edits_.size() < kMaxEdits) {
        edits_.push_back({false, e->text.text});
    }
}
