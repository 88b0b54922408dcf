// The race page of the platform layer's overlay: host a race, or join one
// found on the local network, drawn above the running scene like the
// achievements list. R opens it on any screen; while it is open it takes
// every touch and key: Up and Down move the choice, Enter or Space (or a
// click on a line) takes it, Escape, Backspace or R closes the page.
//
//   PlatformOverlayRacePage page;
//   page.setSource([&] { return linesFromTheService(); },
//                  [&](size_t choice) { ... host, join or leave ... },
//                  [&](bool open) { open ? finder.start(...) : finder.stop(); });
//   page.listenForOpening();   // once the director exists
//   page.draw(renderer);       // after the scene is drawn, every frame
//
// The page shows a title, a status line and the choices the source gives;
// it asks the source again every frame and rebuilds its nodes only when a
// text or the choice changed. Nodes are made only when drawn, so a run
// without a drawing context makes no textures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/EventListener.h"
#include "engine/Node.h"
#include "engine/Ref.h"

class PlatformOverlayRacePage {
public:
    // Ahead of the popups and level with the overlay's list.
    static constexpr int kListenerPriority = -1000000;
    // The one that opens the page sits behind the page's own.
    static constexpr int kOpenerPriority = -999999;

    struct Content {
        std::string status;
        std::vector<std::string> choices;
    };

    PlatformOverlayRacePage() = default;
    PlatformOverlayRacePage(const PlatformOverlayRacePage&) = delete;
    PlatformOverlayRacePage& operator=(const PlatformOverlayRacePage&) = delete;
    ~PlatformOverlayRacePage();

    void setSource(std::function<Content()> content, std::function<void(size_t)> choose,
                   std::function<void(bool)> openChanged);
    // Registers the R key with the director's dispatcher (again after a
    // reset of the dispatcher; cheap when already registered).
    void listenForOpening();

    void open();
    void close();
    bool isOpen() const { return open_; }
    size_t choice() const { return choice_; }
    const Content& content() const { return content_; }
    // Takes the current choice, as Enter does.
    void choose();
    void moveChoice(int by);

    // Refreshes the content from the source; draw() does it too.
    void refresh();
    void draw(lv::Renderer& renderer);

    // The design-space line a touch at height y falls on, or -1.
    static int choiceAt(float y, size_t choices);

private:
    void listen();
    void stopListening();
    void rebuild();

    bool open_ = false;
    size_t choice_ = 0;
    Content content_;
    std::function<Content()> source_;
    std::function<void(size_t)> choose_;
    std::function<void(bool)> openChanged_;
    bool dirty_ = true;
    lv::RefPtr<lv::Node> root_;
    lv::RefPtr<lv::EventListener> opener_;
    lv::RefPtr<lv::EventListener> touch_;
    lv::RefPtr<lv::EventListener> keys_;
};
