#include "desktop/race/DesktopRace.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "desktop/platform/PlatformOverlayKit.h"
#include "game/platform/JNICodes.h"

DesktopRace::DesktopRace(Sources sources, RaceServiceOptions options)
    : sources_(std::move(sources)), link_(sources_), service_(link_, std::move(options)) {}

std::unique_ptr<PlatformOverlayRacePage> DesktopRace::makePage() {
    return std::make_unique<PlatformOverlayRacePage>([this] { return content(); }, [this](size_t i) { choose(i); },
                                                     [this](bool open) { pageOpened(open); });
}

DesktopRace::Link::Link(const Sources& sources) : BridgeRaceLink(sources.name, sources.country), sources_(sources) {}

void DesktopRace::Link::trace(const std::string& line) {
    if (!sources_.setting) return;
    // Looked up for every message, so a changed file name takes effect with the next one.
    const std::string path = sources_.setting("race_trace_file");
    if (path.empty()) return;
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

void DesktopRace::Link::receive(int code) {
    trace(std::to_string(code));
    BridgeRaceLink::receive(code);
}

void DesktopRace::Link::receiveInt(int code, int value) {
    trace(std::to_string(code) + " " + std::to_string(value));
    BridgeRaceLink::receiveInt(code, value);
}

void DesktopRace::Link::receiveChar(int code, const std::string& text) {
    trace(std::to_string(code) + " " + text);
    BridgeRaceLink::receiveChar(code, text);
}

void DesktopRace::Link::receivePosition(int code, int x, int y, int direction) {
    trace(std::to_string(code) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(direction));
    BridgeRaceLink::receivePosition(code, x, y, direction);
}

int DesktopRace::Link::mapLevel() {
    const std::string fixed = sources_.setting ? sources_.setting("race_level") : "";
    int level = 0;
    auto [end, ec] = std::from_chars(fixed.data(), fixed.data() + fixed.size(), level);
    // The whole text has to be a number in range: "42" gives 42, while "42x", "0" and "1001" fall
    // through to the game's own level.
    if (!fixed.empty() && ec == std::errc() && end == fixed.data() + fixed.size() && level >= 1 && level <= 1000)
        return level;
    return BridgeRaceLink::mapLevel();
}

bool DesktopRace::splitAddress(const std::string& text, std::string& host, uint16_t& port, uint16_t defaultPort) {
    size_t colon = text.rfind(':');
    std::string h = colon == std::string::npos ? text : text.substr(0, colon);
    unsigned p = defaultPort;
    if (colon != std::string::npos) {
        const char* first = text.data() + colon + 1;
        const char* last = text.data() + text.size();
        auto [end, ec] = std::from_chars(first, last, p);
        if (ec != std::errc() || end != last || first == last || p < 1 || p > 65535) return false;
    }
    // Both outputs are written only after this last check, so a refused text such as ":47810"
    // leaves the caller's values untouched.
    if (h.empty()) return false;
    host = h;
    port = static_cast<uint16_t>(p);
    return true;
}

bool DesktopRace::host(uint16_t port, std::string* error) {
    std::string why;
    bool ok = service_.host(port, &why);
    lastError_ = ok ? "" : why;
    if (error) *error = why;
    return ok;
}

bool DesktopRace::join(const std::string& host, uint16_t port, std::string* error) {
    std::string why;
    bool ok = service_.join(host, port, &why);
    lastError_ = ok ? "" : why;
    if (error) *error = why;
    return ok;
}

bool DesktopRace::joinRelay(const std::string& host, uint16_t port, const std::string& ticket, std::string* error) {
    service_.stop();
    std::string why;
    const bool ok = relay_.connect(host, port, ticket, &why);
    lastError_ = ok ? "" : why;
    if (error) *error = why;
    return ok;
}

void DesktopRace::leave() {
    const bool playing = service_.state() == RaceService::State::Playing;
    if (playing) {
        PlatformRequest giveUp;
        giveUp.code = JNIType::GIVE_UP;
        service_.request(giveUp);
    }
    service_.stop();
    if (playing) link_.receive(JNIReceive::CONNECTION_LOST);
}

void DesktopRace::update() {
    finder_.poll();
    relay_.poll();
    if (relay_.state() == RaceRelay::State::Failed) {
        lastError_ = relay_.failure();
        relay_.cancel();
    }
    service_.poll();
    const RaceService::State now = service_.state();
    if (now == RaceService::State::Connected && lastState_ != RaceService::State::Connected &&
        lastState_ != RaceService::State::Playing && onMet_) {
        auto met = onMet_;
        met();
    }
    lastState_ = now;
}

void DesktopRace::pageOpened(bool open) {
    pageOpen_ = open;
    if (!open) {
        finder_.stop();
        return;
    }
    std::string text = sources_.setting ? sources_.setting("race_announce_address") : "";
    if (text.empty()) text = defaultAnnounce_;
    std::string address;
    uint16_t port = kRaceDefaultPort;
    if (splitAddress(text, address, port, kRaceDefaultPort)) finder_.start(address, port);
}

PlatformOverlayRacePage::Content DesktopRace::content() {
    using OverlayKit::fill;
    using OverlayKit::tr;
    PlatformOverlayRacePage::Content c;
    actions_.clear();
    auto offer = [&](std::string text, const char* scheme, std::function<void()> action) {
        c.choices.push_back({std::move(text), scheme});
        actions_.push_back(std::move(action));
    };
    using State = RaceService::State;
    const std::string opponent = service_.opponent().name;
    switch (service_.state()) {
    case State::Idle:
        if (relay_.state() == RaceRelay::State::Connecting) {
            c.status = tr("OV_RACE_JOINING");
            offer(tr("OV_CANCEL"), "red", [this] { relay_.cancel(); });
            return c;
        }
        // A failure's own words (a refused join, a port in use) say what went wrong.
        c.status = !lastError_.empty()                    ? lastError_
                   : service_.status() != "Not in a race" ? service_.status()
                                                          : tr("OV_RACE_IDLE");
        if (onlineOffers_ && onlineOffers_(c, offer)) return c;
        offer(tr("OV_RACE_HOST"), "green", [this] { host(kRaceDefaultPort, nullptr); });
        break;
    case State::Hosting:
        // A host waits for a player; it joins no one else.
        c.status = fill(tr("OV_RACE_HOSTING"), {{"port", std::to_string(service_.port())}});
        offer(tr("OV_RACE_STOP_HOSTING"), "red", [this] { service_.stop(); });
        return c;
    case State::Joining:
        c.status = tr("OV_RACE_JOINING");
        offer(tr("OV_RACE_STOP_JOINING"), "red", [this] { service_.stop(); });
        break;
    case State::Connected:
        c.status = fill(tr("OV_RACE_WITH"), {{"name", opponent}});
        offer(tr("OV_RACE_LEAVE"), "red", [this] { leave(); });
        return c;
    case State::Playing:
        c.status = fill(tr("OV_RACE_PLAYING"), {{"name", opponent}});
        offer(tr("OV_RACE_LEAVE"), "red", [this] { leave(); });
        return c;
    }
    for (const RaceFinder::Race& r : finder_.races()) {
        if (!r.open) {
            offer(fill(tr("OV_RACE_BUSY"), {{"name", r.name}}), "grey", [] {});
            continue;
        }
        std::string address = r.address;
        uint16_t port = r.port;
        offer(fill(tr("OV_RACE_JOIN"), {{"name", r.name}}) + " (" + address + ":" + std::to_string(port) + ")", "wood",
              [this, address, port] { join(address, port, nullptr); });
    }
    if (c.choices.size() == 1) c.status += "\n" + tr("OV_RACE_LOOKING");
    return c;
}

void DesktopRace::choose(size_t index) {
    if (index < actions_.size()) {
        // The action may change what the page lists; keep it alive while it runs.
        std::function<void()> action = actions_[index];
        action();
    }
}
