// The games service's part of the race page: quick match, an invitation
// code for a friend, a friend's code, and whether a quick match is to be a
// dark race (the setting "race_dark"); while a match is sought, the page
// says so and offers to stop. The pairing goes to the race's relay.
//
//   OnlineRaceOffers offers(online, store, overlay, race);
//   race.setOnlineOffers([&](auto& content, const auto& offer) { return offers.add(content, offer); });
//
// A player not signed in is signed in first and the search starts after;
// a service that cannot be reached says so in the toast.
#pragma once

#include "desktop/race/DesktopRace.h"

class OnlineService;
class PlatformOverlay;
class PlatformStore;

class OnlineRaceOffers {
public:
    OnlineRaceOffers(OnlineService& online, PlatformStore& store, PlatformOverlay& overlay, DesktopRace& race);

    bool add(PlatformOverlayRacePage::Content& content, const DesktopRace::Offer& offer);
    bool wantsDark();

private:
    void askFriendsCode();

    OnlineService& online_;
    PlatformStore& store_;
    PlatformOverlay& overlay_;
    DesktopRace& race_;
    bool toldOffline_ = false;
};
