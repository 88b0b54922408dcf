#include "desktop/online/OnlineRaceOffers.h"

#include <memory>

#include "desktop/online/OnlineService.h"
#include "desktop/platform/PlatformOverlay.h"
#include "desktop/platform/PlatformOverlayKeyboardPage.h"
#include "desktop/platform/PlatformOverlayKit.h"
#include "desktop/platform/PlatformStore.h"

OnlineRaceOffers::OnlineRaceOffers(OnlineService& online, PlatformStore& store, PlatformOverlay& overlay,
                                   DesktopRace& race)
    : online_(online), store_(store), overlay_(overlay), race_(race) {
    online_.matchmaker().setOnPaired(
        [this](const Matchmaker::Pairing& p) { race_.joinRelay(p.relayHost, p.relayPort, p.ticket, nullptr); });
}

bool OnlineRaceOffers::wantsDark() { return store_.getSetting("race_dark") == "1"; }

void OnlineRaceOffers::askFriendsCode() {
    PlatformOverlayKeyboardPage::Field f;
    f.title = OverlayKit::tr("OV_FRIEND_CODE");
    f.rule = OverlayKit::tr("OV_CODE_RULE");
    f.code = true;
    f.maxLength = Matchmaker::kCodeLength;
    f.check = [](const std::string& t) {
        return Matchmaker::readCode(t) ? std::string() : OverlayKit::tr("OV_CODE_UNKNOWN");
    };
    f.done = [this](const std::string& t) {
        overlay_.back();
        online_.whenSignedIn([this, t] { online_.matchmaker().join(t); });
    };
    overlay_.push(std::make_unique<PlatformOverlayKeyboardPage>(f));
}

bool OnlineRaceOffers::add(PlatformOverlayRacePage::Content& c, const DesktopRace::Offer& offer) {
    using OverlayKit::tr;
    Matchmaker& match = online_.matchmaker();
    using State = Matchmaker::State;
    switch (match.state()) {
    case State::Asking:
        c.status = tr("OV_LOADING");
        offer(tr("OV_CANCEL"), "red", [&match] { match.cancel(); });
        return true;
    case State::Waiting:
        c.status = tr(match.isDark() ? "OV_QUICK_WAITING_DARK" : "OV_QUICK_WAITING");
        offer(tr("OV_CANCEL"), "red", [&match] { match.cancel(); });
        return true;
    case State::Inviting:
        c.status = tr("OV_INVITE_WAITING");
        c.code = match.code();
        offer(tr("OV_CANCEL"), "red", [&match] { match.cancel(); });
        return true;
    case State::Paired:
    case State::None: break;
    }
    if (match.failure() == Matchmaker::Failure::Offline) {
        if (!toldOffline_) online_.sayIfOffline();
        toldOffline_ = true;
    } else {
        toldOffline_ = false;
    }
    if (match.failure() == Matchmaker::Failure::UnknownCode) c.status = tr("OV_CODE_UNKNOWN");
    const bool dark = wantsDark();
    offer(tr("OV_QUICK_MATCH"), "green",
          [this, dark] { online_.whenSignedIn([this, dark] { online_.matchmaker().quickMatch(dark); }); });
    offer(tr("OV_INVITE"), "orange",
          [this, dark] { online_.whenSignedIn([this, dark] { online_.matchmaker().invite(dark); }); });
    offer(tr("OV_JOIN_CODE"), "cyan", [this] { askFriendsCode(); });
    offer(tr(dark ? "OV_DARK_RACE_ON" : "OV_DARK_RACE_OFF"), "wood",
          [this, dark] { store_.setSetting("race_dark", dark ? "0" : "1"); });
    return false;
}
