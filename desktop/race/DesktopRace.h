// The desktop platform layer's race corner: the match service on the bridge,
// the local-network finder and the overlay's race page, wired together.
//
//   DesktopRace race(names);          // the platform layer owns one
//   race.host(47810, &error);         // --race-host
//   race.join("10.0.0.7", 47810, &error);   // --race-join, or the page
//   if (race.request(r)) return;      // in the layer's request()
//   race.update();                    // after every frame
//   overlay.open(race.makePage());    // the race page (R, or the side panel)
//
// Two settings serve rehearsals and tests: "race_level" (1 .. 1000) is the
// maze this side proposes instead of the game's random draw (the host's
// proposal is the one played), and "race_trace_file" names a file that gets
// one line per message handed to the game ("12 3 4 1", "76 Mina", "9 51").
//
// The finder runs only while the race page is open; it queries the address
// of the setting "race_announce_address" ("A.B.C.D" or "A.B.C.D:PORT";
// default the local network's broadcast address and the default port; runs
// without a window default to loopback, so that they send nothing beyond
// the machine).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/platform/PlatformOverlayRacePage.h"
#include "desktop/race/BridgeRaceLink.h"
#include "desktop/race/RaceFinder.h"
#include "desktop/race/RaceRelay.h"
#include "desktop/race/RaceService.h"

class DesktopRace {
public:
    struct Sources {
        std::function<std::string()> name;
        std::function<std::string()> country;
        // A platform setting by key, "" when unset.
        std::function<std::string(const std::string&)> setting;
    };

    explicit DesktopRace(Sources sources, RaceServiceOptions options = {});

    bool host(uint16_t port, std::string* error);
    bool join(const std::string& host, uint16_t port, std::string* error);
    // Through the games service's relay, once a pairing names it (the
    // service's matchmaking, see Matchmaker).
    bool joinRelay(const std::string& host, uint16_t port, const std::string& ticket, std::string* error);
    // Leaves the race from the page: a match under way is lost here (78)
    // and won there.
    void leave();

    // A choice the page offers: its words, its button's colour, its action.
    using Offer = std::function<void(std::string text, const char* scheme, std::function<void()> action)>;
    // The games service's choices (quick match, invitations) on an idle page;
    // true when they are all the page shows now (waiting for a match).
    void setOnlineOffers(std::function<bool(PlatformOverlayRacePage::Content&, const Offer&)> offers) {
        onlineOffers_ = std::move(offers);
    }
    // Called when two players have met (the game is then asked to accept).
    void setOnMet(std::function<void()> onMet) { onMet_ = std::move(onMet); }
    // The address queried when the setting is empty.
    void setDefaultAnnounceAddress(const std::string& address) { defaultAnnounce_ = address; }

    bool request(const PlatformRequest& request) { return service_.request(request); }
    void update();

    // The overlay's race page on this corner; the finder runs while it is up.
    std::unique_ptr<PlatformOverlayRacePage> makePage();
    bool isPageOpen() const { return pageOpen_; }

    RaceService& service() { return service_; }
    RaceFinder& finder() { return finder_; }
    RaceRelay& relay() { return relay_; }

    // "HOST[:PORT]" into its parts; false when the port is not 1 .. 65535
    // or the host is empty.
    static bool splitAddress(const std::string& text, std::string& host, uint16_t& port, uint16_t defaultPort);

private:
    PlatformOverlayRacePage::Content content();
    void choose(size_t index);
    void pageOpened(bool open);

    class Link : public BridgeRaceLink {
    public:
        explicit Link(const Sources& sources);
        void receive(int code) override;
        void receiveInt(int code, int value) override;
        void receiveChar(int code, const std::string& text) override;
        void receivePosition(int code, int x, int y, int direction) override;
        int mapLevel() override;

    private:
        void trace(const std::string& line);
        const Sources& sources_;
    };

    Sources sources_;
    Link link_;
    RaceService service_;
    RaceRelay relay_{service_};
    RaceFinder finder_;
    std::function<bool(PlatformOverlayRacePage::Content&, const Offer&)> onlineOffers_;
    std::function<void()> onMet_;
    RaceService::State lastState_ = RaceService::State::Idle;
    bool pageOpen_ = false;
    std::vector<std::function<void()>> actions_;
    std::string lastError_;
    std::string defaultAnnounce_ = "255.255.255.255";
};
