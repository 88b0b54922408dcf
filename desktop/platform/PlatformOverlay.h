// The desktop platform layer's own screen parts, drawn with the engine above
// the running scene and outside the game's scene graph: the list of
// achievements or leaderboards (requests 4 and 5) and the share toast.
//
//   overlay.open(lines, [&] { ... closed ... });  // takes every touch and key
//   overlay.setToast("Share text copied to the clipboard");
//   overlay.draw(lv::Renderer::instance());     // after the scene is drawn
//
// While the list is open it listens ahead of every scene listener and
// swallows all touches and keys; a click (a touch that ends) or the back
// key closes it. The nodes are built when first drawn, so that a run
// without a drawing context never makes textures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/EventListener.h"
#include "engine/Node.h"
#include "engine/Ref.h"

class PlatformOverlay {
public:
    // Ahead of the popups, which count down from -1.
    static constexpr int kListenerPriority = -1000000;

    PlatformOverlay() = default;
    PlatformOverlay(const PlatformOverlay&) = delete;
    PlatformOverlay& operator=(const PlatformOverlay&) = delete;
    ~PlatformOverlay();

    void open(std::vector<std::string> lines, std::function<void()> onClose);
    // Closes without calling onClose.
    void close();
    bool isOpen() const { return open_; }
    const std::vector<std::string>& lines() const { return lines_; }

    // "" hides the toast.
    void setToast(const std::string& text);

    void draw(lv::Renderer& renderer);

private:
    void listen();
    void stopListening();
    void closeByPlayer();
    void rebuild();

    bool open_ = false;
    std::vector<std::string> lines_;
    std::function<void()> onClose_;
    std::string toast_;
    bool dirty_ = true;
    lv::RefPtr<lv::Node> root_;
    lv::RefPtr<lv::EventListener> touch_;
    lv::RefPtr<lv::EventListener> keys_;
};
