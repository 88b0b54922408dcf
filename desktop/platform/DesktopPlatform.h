// The desktop's platform layer: answers the game's requests the way a phone
// app's own layer would, over the same request codes and entry points.
//
//   DesktopPlatformOptions opt;
//   opt.country = "de";            // --country (two letters); "" = the locale's
//   opt.language = "de_DE";        // --lang (a language tag); "" = the locale's
//   opt.dataDir = "/tmp/p1/";      // folder of platform.db; "" = lv::Files' writable dir
//   DesktopPlatform::install(opt); // before the game's launch handler runs
//   ...
//   loop.afterFrame = [](long) { DesktopPlatform::instance()->afterFrame(); };
//
// afterFrame() (or update(dt) and drawOverlay() on their own) runs on the
// engine's thread after each frame is drawn: it delivers the answers that
// wait for the next frame and draws the layer's overlay. Its first call must
// come after the launch handler has loaded the player record, since it hands
// back the cloud record (after the first frame, as afterFrame does).
//
// What it does with each request:
// - 73, 80, 81 answer inside the call with receiveChar: the country as two
//   lower-case letters (none when the locale names no region), the language
//   tag and the version name of the build (at most 9 bytes). The language
//   is --lang's, else the one the player chose in the game's settings
//   (GameLanguage), else the desktop's (LANGUAGE, then the locale; see
//   DesktopLocale), else "en".
// - 0 and 1 sign a local games-service profile in and out and answer
//   receive 2 or 1; the state is kept, and the first update() after the next
//   start signs the player in again (receive 2) and hands back the cloud
//   record.
// - The player's one name is the setting "profile_name" (chosen on the
//   player page, 1 to 16 characters, see PlayerName; "Player" until then,
//   never the login name); the first update() and every change hand it to
//   the game with receiveChar 142, and races and boards show it.
// - While signed in: achievements 30-50 and 109-114 are unlocked with their
//   date and confirmed with receive of the same code; 51's progress (online
//   wins) is recorded and confirmed at 1000; 104 (best time, ms, lower is
//   better) and 115 (dark points) keep the best score; 56 keeps wins and
//   losses as the cloud record, handed back with java2cppInt2 58. While
//   signed out they are dropped, as a games service would, and the game
//   sends them again after the next sign-in.
// - 4 and 5 open the overlay's achievements or leaderboards page over the
//   running scene, 140 the player page (the name, and the account's transfer)
//   and 141 the race page, which R opens too; while a page shows it takes
//   every touch and key (see PlatformOverlay).
// - 75 copies a share text to the clipboard and shows a toast.
// - 62 (rate the game, its store page) opens the game's page in the
//   desktop's software centre, appstream://com.quintar.lumivale, whatever
//   package id the game names.
// - 82, 116, 117 open the settings "maker_url" (the maker's games),
//   "social_url" and "video_url" with xdg-open; they are empty unless set,
//   and only https addresses open. An empty or refused address, or an
//   opener that fails, shows a toast saying so.
// - hasDestination(): 62 only where an installed application handles
//   appstream:// addresses (asked once a run); 82, 116 and 117 where their
//   setting holds a safe address and xdg-open exists. The game hides the
//   buttons of the others.
// - Notices (64, 66, 68-72, 103, 106, 108, 137) and usage events (67) are
//   counted in the database and go nowhere else.
// - The consent methods: gdpr_getCountry() is the same country ("null"
//   without one), gdpr_openUrl() opens a checked http or https address.
// - The first update() starts the cross-promotion catalogue (see
//   DesktopCatalogue.h for its settings).
// - The race's codes (10, 11, 15, 22, 23, 77, 79, 118, 119) go to its match
//   service (race(), see desktop/race/DesktopRace.h), which also sees 66.
// - With a games service (options.server, else the setting "games_server";
//   see desktop/online/OnlineService.h) 0 signs in through it, 5 shows its
//   world boards, and what the game sends (56, 104, 115, unlocks) also goes
//   to it; the race page offers its matches and the player page moves the
//   account. Without one, all of the above stays on this computer.
// Every other code, and a listed code in another form, does nothing.
// Answers other than 73, 80 and 81 are posted and delivered by update(),
// but for the name (142), which goes to the game as soon as it is chosen.
//
// The records live in platform.db (see PlatformStore); its settings can be
// edited with any SQLite tool, e.g.
//   sqlite3 platform.db "INSERT OR REPLACE INTO setting VALUES ('social_url','https://...')"
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/platform/DesktopLocale.h"
#include "desktop/platform/PlatformOverlay.h"
#include "desktop/platform/PlatformOverlayAchievementsPage.h"
#include "desktop/platform/PlatformOverlayLeaderboardPage.h"
#include "desktop/platform/PlatformOverlayProfilePage.h"
#include "desktop/platform/PlatformStore.h"
#include "desktop/race/DesktopRace.h"
#include "game/platform/PlatformLayer.h"

class OnlineRaceOffers;
class OnlineService;

struct DesktopPlatformOptions {
    std::string country;
    std::string language;
    std::string dataDir;
    // The version name reported for 81; "" = the build's.
    std::string versionName;
    // The games service (--server); "" = the setting "games_server", and
    // none when that is empty too.
    std::string server;
    // A certificate authority file to trust for it instead of the system's.
    std::string serverCaFile;
    // Seams for tests; unset means the process environment, SDL's clipboard
    // and UrlOpener.
    std::function<const char*(const char*)> getenv;
    std::function<bool(const std::string&)> setClipboard;
    std::function<bool(const std::string&)> openUrl;
    // Whether an application handles addresses of a scheme ("appstream");
    // unset means UrlOpener::hasSchemeHandler.
    std::function<bool(const std::string&)> hasUrlHandler;
};

class DesktopPlatform : public PlatformLayer {
public:
    // The toast's time on screen, in seconds.
    static constexpr float kToastSeconds = 2.0f;
    // The game's id in the software centre (its AppStream id).
    static constexpr const char* kApplicationId = "com.quintar.lumivale";
    // Creates the layer (replacing one installed before) and installs it as
    // the game's platform layer.
    static DesktopPlatform* install(const DesktopPlatformOptions& options = {});
    // Uninstalls and destroys the layer; the game then runs offline.
    static void uninstall();
    static DesktopPlatform* instance();

    void request(const PlatformRequest& request) override;
    std::string gdpr_getCountry() override;
    void gdpr_openUrl(const std::string& url) override;
    bool hasDestination(int requestCode) override;
    // A race hosted here on the local network (not one the games service's
    // relay carries).
    bool isRaceHost() override;

    // Delivers the posted answers and ages the toast. The first call also
    // restores the last sign-in and hands back the cloud record.
    void update(float dt);
    // Draws the open list and the toast over the frame the director has just
    // drawn.
    void drawOverlay();
    // update() by the director's frame interval, then drawOverlay() if the
    // director drew this frame (a frame that drew nothing still shows the
    // last one, overlay and all); while anything is shown over the game, and
    // on the frame after it goes, the director draws every frame.
    void afterFrame();

    const std::string& country() const { return country_; }
    // The tag of --lang, or else of the desktop's language.
    const std::string& languageTag() const { return languageTag_; }
    const std::string& versionName() const { return versionName_; }
    std::string profileName();
    // Keeps a name the player chose (checked by PlayerName, which says why
    // not as a text key) and hands it to the game; false when refused.
    bool setProfileName(const std::string& name, std::string* whyNot = nullptr);
    bool isSignedIn() const { return signedIn_; }

    // The toast text while it shows, else "".
    const std::string& toast() const { return toast_; }
    // The open page of the overlay: "none", "achievements", "leaderboards",
    // "race", "profile" or "keyboard".
    std::string overlayPage() const { return overlayView_.pageName(); }
    void closeOverlay();
    PlatformOverlay& overlayView() { return overlayView_; }
    void openRacePage();
    void openProfilePage();
    // The games service, when one is named; nullptr otherwise.
    OnlineService* online() { return online_.get(); }

    PlatformStore& store() { return store_; }
    // The two-player race: match service, finder and the overlay's race
    // page (see DesktopRace); it takes the race's request codes.
    DesktopRace& race() { return *race_; }

    // What the achievements page lists: every achievement, unlocked or not,
    // with the player's progress towards it.
    std::vector<PlatformOverlayAchievementsPage::Entry> achievementEntries();
    // A board as this computer knows it: the player's own best.
    PlatformOverlayLeaderboardPage::View localBoard(const PlatformOverlayLeaderboardPage::Board& board);

    static std::string shareText();

private:
    explicit DesktopPlatform(const DesktopPlatformOptions& options);
    ~DesktopPlatform() override;

    void post(std::function<void()> answer);
    void startOnline(const std::string& dataDir);
    // The player page's account buttons, with a games service.
    void addAccountActions(PlatformOverlayProfilePage::Source& source);
    // Where the transfer file goes: the home folder (else the data folder).
    std::string transferFilePath();
    // Fetches the board's best run and has the game race it as the ghost.
    void raceWorldBest(const PlatformOverlayLeaderboardPage::Board& board);
    void signIn();
    void signOut();
    void unlock(int code);
    void winProgress(int wins);
    void share();
    // Opens the address in the setting; `what` names the page in toasts.
    void openSetting(const char* key, const char* what);
    void openStorePage(const std::string& packageId);
    bool openAddress(const std::string& url);
    void showToast(const std::string& text);

    DesktopPlatformOptions options_;
    PlatformStore store_;
    std::string dataDir_;  // ends with '/'

    std::string country_;
    std::string languageTag_;
    std::string versionName_;
    bool signedIn_ = false;
    bool started_ = false;
    // Whether the window was shown at the last update: hiding it is the
    // application pause a phone's own layer sends when the app goes away.
    bool windowShown_ = true;
    bool overlayShown_ = false;  // on the last frame: the overlay's pages or a toast
    std::deque<std::function<void()>> answers_;
    std::string toast_;
    float toastLeft_ = 0.0f;
    // Whether a software centre takes appstream:// addresses, once asked.
    std::optional<bool> softwareCentre_;
    // Before the overlay: its pages may speak to the race and the service
    // as they go.
    std::unique_ptr<OnlineService> online_;
    std::unique_ptr<DesktopRace> race_;
    std::unique_ptr<OnlineRaceOffers> onlineRace_;
    PlatformOverlay overlayView_;
    std::string profileMessage_;
};
