// The race service's link to the running game: deliveries go through the
// bridge's exported entry points, the record and the level are read through
// the entry points the phone's layer reads them with, and the window is
// shown while the director animates.
//
//   BridgeRaceLink link([&] { return platform.profileName(); },
//                       [&] { return platform.country(); });
//   RaceService race(link);
#pragma once

#include <functional>
#include <string>

#include "desktop/race/RaceService.h"

class BridgeRaceLink : public RaceGameLink {
public:
    BridgeRaceLink(std::function<std::string()> name, std::function<std::string()> country);

    void receive(int code) override;
    void receiveInt(int code, int value) override;
    void receiveChar(int code, const std::string& text) override;
    void receivePosition(int code, int x, int y, int direction) override;
    RacePlayerFacts localFacts() override;
    int mapLevel() override;
    bool isWindowShown() override;

private:
    std::function<std::string()> name_;
    std::function<std::string()> country_;
};
