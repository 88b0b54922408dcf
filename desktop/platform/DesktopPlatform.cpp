#include "desktop/platform/DesktopPlatform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "desktop/online/OnlineRaceOffers.h"
#include "desktop/online/OnlineService.h"
#include "desktop/online/PlayerName.h"
#include "desktop/platform/DesktopCatalogue.h"
#include "desktop/platform/PlatformOverlayKeyboardPage.h"
#include "desktop/platform/PlatformOverlayKit.h"
#include "desktop/platform/PlatformOverlayProfilePage.h"
#include "desktop/platform/UrlOpener.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Renderer.h"
#include "game/platform/JNICodes.h"
#include "game/platform/PlatformEntries.h"
#include "game/progress/Achievements.h"
#include "game/progress/DataNotice.h"
#include "game/ui/GameLanguage.h"

#ifndef LUMIVALE_VERSION
#define LUMIVALE_VERSION ""
#endif

namespace {

constexpr size_t kVersionRoom = 9;
// Opens the race page on any screen.
constexpr lv::KeyCode kRaceKey = static_cast<lv::KeyCode>(static_cast<int>(lv::KeyCode::A) + ('r' - 'a'));

// Like the game's singletons, the installed layer is never destroyed at
// exit: it may still be registered with the engine, whose own statics may be
// gone by then. uninstall() frees it while the engine is alive.
DesktopPlatform* installedLayer = nullptr;

// The achievements a plain request unlocks; the win-count one unlocks from
// its progress instead.
bool isUnlockCode(int code) {
    // A code without an achievement gives null here and so false, which lets request() go on to
    // its other codes.
    const Achievement* a = achievementByCode(code);
    return a && a->quantity != AchievementQuantity::WinProgress;
}

bool isNoticeCode(int code) {
    switch (code) {
    case JNIType::NOTICE_STAGE_GAME:
    case JNIType::NOTICE_ONLINE_GAME:
    case JNIType::NOTICE_SCREEN:
    case JNIType::NOTICE_POPUP:
    case JNIType::NOTICE_BREAK:
    case JNIType::NOTICE_CHOICE_SHOWN:
    case JNIType::NOTICE_CHOICE_GONE:
    case JNIType::NOTICE_GAME_SCREEN:
    case JNIType::NOTICE_TIME_ATTACK:
    case JNIType::NOTICE_DARK_GAME:
    case JNIType::NOTICE_INTRO_END: return true;
    default: return false;
    }
}

// Cuts to `room` bytes without splitting a UTF-8 character.
std::string cutUtf8(std::string s, size_t room) {
    // This return also guarantees that s[room] below is inside the string. With room 9 and a
    // three-byte character at bytes 7 to 9, n goes from 9 to 7 and the whole character is dropped.
    if (s.size() <= room) return s;
    // Back off to the start of a character cut by the room, but only over
    // the at most three continuation bytes a character can have: stray
    // continuation bytes are kept like any other byte.
    size_t n = room;
    while (n > 0 && room - n < 3 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    // Still on a continuation byte after backing off: this is no cut character, so the cut stays
    // at room.
    if ((static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) n = room;
    s.resize(n);
    return s;
}

// Returns the code in lower case, or "" for anything but two letters: "DE" gives "de", "deu" gives
// "". The constructor takes "" as a sign to use the locale's country.
std::string validCountry(const std::string& c) {
    if (c.size() != 2 || !std::isalpha(static_cast<unsigned char>(c[0])) ||
        !std::isalpha(static_cast<unsigned char>(c[1])))
        return "";
    return {static_cast<char>(std::tolower(static_cast<unsigned char>(c[0]))),
            static_cast<char>(std::tolower(static_cast<unsigned char>(c[1])))};
}

// Package ids are dotted names; anything else is refused rather than encoded
// into an address the player did not choose.
bool validPackageId(const std::string& id) {
    if (id.empty() || id.size() > 255) return false;
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '.' && c != '_') return false;
    return true;
}

}  // namespace

DesktopPlatform* DesktopPlatform::install(const DesktopPlatformOptions& options) {
    // The previous layer is deleted, so pointers from an earlier install() or instance() are dead
    // after this.
    uninstall();
    installedLayer = new DesktopPlatform(options);
    setPlatformLayer(installedLayer);
    return installedLayer;
}

void DesktopPlatform::uninstall() {
    if (!installedLayer) return;
    // Unregistered before the delete, so that the game is not left with a dangling pointer. A
    // different layer registered in the meantime stays in place.
    if (platformLayer() == installedLayer) setPlatformLayer(nullptr);
    delete installedLayer;
    installedLayer = nullptr;
}

DesktopPlatform* DesktopPlatform::instance() { return installedLayer; }

DesktopPlatform::DesktopPlatform(const DesktopPlatformOptions& options) : options_(options) {
    DesktopLocale locale = DesktopLocale::fromEnvironment(GameLanguage::speaks, options_.getenv);
    country_ = validCountry(options_.country);
    if (country_.empty()) country_ = locale.country;
    languageTag_ = DesktopLocale::parse(options_.language).tag;
    if (languageTag_.empty()) languageTag_ = locale.tag;
    versionName_ = cutUtf8(options_.versionName.empty() ? LUMIVALE_VERSION : options_.versionName, kVersionRoom);

    std::string dir = options_.dataDir.empty() ? lv::Files::instance().writableDir() : options_.dataDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    dataDir_ = dir;
    store_.open(dir + "platform.db");
    // The platform records are the player's data too: what became of them is
    // told in the game like the settings store's.
    if (store_.notice() == lv::SqliteStore::Notice::Salvaged)
        DataNotice::post(DataNotice::Kind::Salvaged, "(" + store_.path() + ")");
    else if (store_.notice() == lv::SqliteStore::Notice::ReadOnly)
        DataNotice::post(DataNotice::Kind::ReadOnly, "(" + store_.problem() + ")");
    signedIn_ = store_.getSetting("signed_in") == "1";
    race_ = std::make_unique<DesktopRace>(
        DesktopRace::Sources{[this] { return profileName(); }, [this] { return country_; },
                             [this](const std::string& key) { return store_.getSetting(key); }});
    startOnline(dir);
}

void DesktopPlatform::startOnline(const std::string& dataDir) {
    const std::string server = options_.server.empty() ? store_.getSetting("games_server") : options_.server;
    if (server.empty()) return;
    OnlineService::Host host;
    host.name = [this] { return profileName(); };
    host.country = [this] { return country_; };
    host.signedIn = [this] { signIn(); };
    host.signInFailed = [this] {
        signedIn_ = false;
        post([] { Java_com_quintar_utils_JNIManager_receive(nullptr, nullptr, JNIReceive::SIGN_IN_FAILED); });
    };
    host.toast = [this](const std::string& text) { showToast(text); };
    host.cloud = [this](int wins, int losses) {
        // Kept here too, so the next sign-in without the service hands it back.
        auto kept = store_.cloud();
        store_.saveCloud(std::max(wins, kept ? kept->wins : 0), std::max(losses, kept ? kept->losses : 0));
        post([wins, losses] {
            Java_com_quintar_utils_JNIManager_java2cppInt2(nullptr, nullptr, JNIReceive::CLOUD_RECORD, wins, losses);
        });
    };
    host.unlocked = [this](int code) {
        store_.unlockAchievement(code);
        post([code] { Java_com_quintar_utils_JNIManager_receive(nullptr, nullptr, code); });
    };
    host.record = [this](int& wins, int& losses, std::set<int>& achievements) {
        if (auto kept = store_.cloud()) {
            wins = kept->wins;
            losses = kept->losses;
        }
        for (const Achievement& a : kAchievements)
            if (store_.achievement(a.code).unlocked) achievements.insert(a.code);
    };
    host.renamed = [this](const std::string& name) { setProfileName(name); };
    online_ =
        std::make_unique<OnlineService>(host, store_, OnlineService::Options{server, dataDir, options_.serverCaFile});
    if (!online_->isUsable()) {
        online_.reset();
        return;
    }
    onlineRace_ = std::make_unique<OnlineRaceOffers>(*online_, store_, overlayView_, *race_);
    race_->setOnlineOffers([this](PlatformOverlayRacePage::Content& c, const DesktopRace::Offer& offer) {
        return onlineRace_->add(c, offer);
    });
    // Paired through the service, the players meet in the game's own
    // invitation, which the page would cover.
    race_->setOnMet([this] {
        if (race_->service().isRelayed() && overlayView_.pageName() == "race") overlayView_.close();
    });
}

DesktopPlatform::~DesktopPlatform() = default;

std::string DesktopPlatform::profileName() {
    // A name stored by an older game, or edited by hand, counts only when it
    // would pass as a chosen one.
    const std::string name = store_.getSetting("profile_name");
    return name.empty() || PlayerName::problem(name) ? PlayerName::kDefault : name;
}

bool DesktopPlatform::setProfileName(const std::string& typed, std::string* whyNot) {
    const std::string name = PlayerName::normalize(typed);
    if (const char* problem = PlayerName::problem(name)) {
        if (whyNot) *whyNot = problem;
        return false;
    }
    const bool changed = name != store_.getSetting("profile_name");
    store_.setSetting("profile_name", name);
    Java_com_quintar_utils_JNIManager_receiveChar(nullptr, nullptr, JNIReceive::PLAYER_NAME, name.c_str());
    if (changed && online_) online_->nameChanged();
    return true;
}

// Queued instead of called, so that the game is not re-entered while it is still inside its own
// request.
void DesktopPlatform::post(std::function<void()> answer) { answers_.push_back(std::move(answer)); }

void DesktopPlatform::update(float dt) {
    if (!started_) {
        started_ = true;
        const std::string name = profileName();
        Java_com_quintar_utils_JNIManager_receiveChar(nullptr, nullptr, JNIReceive::PLAYER_NAME, name.c_str());
        // A games service signs a returning player in again by itself.
        if (signedIn_) online_ ? online_->signIn() : signIn();
        DesktopCatalogue::start(store_, country_, versionName_);
        overlayView_.setShortcut(kRaceKey, [this] { openRacePage(); });
    }
    overlayView_.listenForShortcut();
    // A window minimised or hidden pauses the game as a phone's pause does;
    // the game puts up its pause layer for the player's return.
    const bool shown = lv::Director::instance().isAnimating();
    if (windowShown_ && !shown) Java_com_quintar_utils_JNIManager_receive(nullptr, nullptr, JNIReceive::APP_PAUSED);
    windowShown_ = shown;
    race_->update();
    if (online_) online_->update();
    // Answers posted while delivering wait for the next frame.
    size_t n = answers_.size();
    for (size_t i = 0; i < n; ++i) {
        std::function<void()> answer = std::move(answers_.front());
        answers_.pop_front();
        answer();
    }
    if (toastLeft_ > 0.0f) {
        toastLeft_ -= dt;
        if (toastLeft_ <= 0.0f) {
            toastLeft_ = 0.0f;
            toast_.clear();
            overlayView_.setToast(toast_);
        }
    }
}

void DesktopPlatform::signIn() {
    signedIn_ = true;
    store_.setSetting("signed_in", "1");
    post([] { Java_com_quintar_utils_JNIManager_receive(nullptr, nullptr, JNIReceive::SIGNED_IN); });
    if (auto cloud = store_.cloud()) {
        int wins = cloud->wins, losses = cloud->losses;
        post([wins, losses] {
            Java_com_quintar_utils_JNIManager_java2cppInt2(nullptr, nullptr, JNIReceive::CLOUD_RECORD, wins, losses);
        });
    }
}

void DesktopPlatform::signOut() {
    signedIn_ = false;
    if (online_) online_->signOut();
    store_.setSetting("signed_in", "0");
    post([] { Java_com_quintar_utils_JNIManager_receive(nullptr, nullptr, JNIReceive::SIGNED_OUT); });
}

void DesktopPlatform::unlock(int code) {
    // Requests made while signed out are dropped without an answer.
    if (!signedIn_) return;
    store_.unlockAchievement(code);
    // Confirmed every time, so that a confirmation the game lost (a crash
    // before it saved) is made good by the next request.
    post([code] { Java_com_quintar_utils_JNIManager_receive(nullptr, nullptr, code); });
}

void DesktopPlatform::winProgress(int wins) {
    if (!signedIn_) return;
    store_.setAchievementProgress(JNIType::ACHI_1000WIN, wins);
    if (wins >= winProgressThreshold()) unlock(JNIType::ACHI_1000WIN);
}

std::string DesktopPlatform::shareText() {
    return "I'm finding my way through the mazes of Lumivale: 1000 stages, time attack, "
           "dark mazes and two-player races.";
}

void DesktopPlatform::share() {
    std::string text = shareText();
    bool copied = options_.setClipboard ? options_.setClipboard(text) : SDL_SetClipboardText(text.c_str()) == 0;
    showToast(copied ? "Share text copied to the clipboard" : "Could not reach the clipboard");
}

void DesktopPlatform::showToast(const std::string& text) {
    // A new toast replaces the one on screen and starts the full time again.
    toast_ = text;
    toastLeft_ = kToastSeconds;
    overlayView_.setToast(toast_);
}

void DesktopPlatform::closeOverlay() { overlayView_.close(); }

void DesktopPlatform::drawOverlay() { overlayView_.draw(lv::Renderer::instance()); }

void DesktopPlatform::openRacePage() { overlayView_.open(race_->makePage()); }

void DesktopPlatform::openProfilePage() {
    profileMessage_.clear();
    PlatformOverlayProfilePage::Source s;
    s.facts = [this] {
        PlatformOverlayProfilePage::Facts f;
        f.name = profileName();
        f.message = profileMessage_;
        return f;
    };
    s.changeName = [this] {
        PlatformOverlayKeyboardPage::Field f;
        f.title = OverlayKit::tr("OV_YOUR_NAME");
        f.rule = OverlayKit::tr("OV_NAME_RULE");
        f.text = store_.getSetting("profile_name").empty() ? "" : profileName();
        f.maxLength = PlayerName::kMaxLength;
        f.check = [](const std::string& t) {
            const char* why = PlayerName::problem(PlayerName::normalize(t));
            return why ? OverlayKit::tr(why) : std::string();
        };
        f.done = [this](const std::string& t) {
            if (setProfileName(t)) overlayView_.back();
        };
        overlayView_.push(std::make_unique<PlatformOverlayKeyboardPage>(f));
    };
    if (online_) addAccountActions(s);
    overlayView_.open(std::make_unique<PlatformOverlayProfilePage>(s));
}

void DesktopPlatform::raceWorldBest(const PlatformOverlayLeaderboardPage::Board& board) {
    online_->boards().fetchRun(
        online_->boards().bestRun(board), [this](std::optional<std::vector<uint8_t>> replay, bool reached) {
            if (!replay) {
                showToast(OverlayKit::tr(reached ? "OV_NO_GHOST" : "OV_OFFLINE_TOAST"));
                return;
            }
            // Beside the player's own replays, under a name the runs sent up never take.
            const std::string path = dataDir_ + "world-best.lvr";
            if (!lv::Files::writeAtomic(path, replay->data(), replay->size())) {
                showToast(OverlayKit::tr("OV_NO_GHOST"));
                return;
            }
            overlayView_.close();
            // The game checks the run and starts its game with it as the ghost.
            Java_com_quintar_utils_JNIManager_receiveChar(nullptr, nullptr, JNIReceive::WORLD_GHOST, path.c_str());
        });
}

std::string DesktopPlatform::transferFilePath() {
    const char* home = options_.getenv ? options_.getenv("HOME") : std::getenv("HOME");
    std::string dir = home && *home ? home : store_.path().substr(0, store_.path().rfind('/'));
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + "lumivale-account.txt";
}

void DesktopPlatform::addAccountActions(PlatformOverlayProfilePage::Source& s) {
    s.facts = [this] {
        PlatformOverlayProfilePage::Facts f;
        f.name = profileName();
        f.online = online_ != nullptr;
        f.message = profileMessage_;
        return f;
    };
    s.showCode = [this]() -> std::string {
        const std::string code = online_->account().transferCode();
        if (code.empty()) profileMessage_ = OverlayKit::tr("OV_NO_ACCOUNT");
        return code.empty() ? "" : OnlineAccount::shownCode(code);
    };
    s.saveFile = [this] {
        const std::string code = online_->account().transferCode();
        if (code.empty()) {
            profileMessage_ = OverlayKit::tr("OV_NO_ACCOUNT");
            return;
        }
        const std::string path = transferFilePath();
        profileMessage_ = OnlineAccount::writeTransferFile(path, code, online_->server())
                              ? OverlayKit::fill(OverlayKit::tr("OV_SAVED_TO"), {{"path", path}})
                              : OverlayKit::tr("OV_SAVE_FAILED");
    };
    // Another computer's account, once the service has taken its code.
    auto take = [this](const std::string& code) {
        online_->account().importCode(code, [this](OnlineAccount::Result r, const std::string& name) {
            using R = OnlineAccount::Result;
            if (r == R::SignedIn) {
                if (!name.empty()) setProfileName(name);
                profileMessage_ = OverlayKit::fill(OverlayKit::tr("OV_LOADED"), {{"name", profileName()}});
                online_->signIn();
            } else if (r == R::BadCode) {
                profileMessage_ = OverlayKit::tr("OV_BAD_CODE");
            } else {
                profileMessage_.clear();
                showToast(OverlayKit::tr("OV_OFFLINE_TOAST"));
            }
        });
    };
    s.enterCode = [this, take] {
        PlatformOverlayKeyboardPage::Field f;
        f.title = OverlayKit::tr("OV_TRANSFER_CODE");
        f.code = true;
        f.codeSigns = ".";
        f.maxLength = 84;
        f.check = [](const std::string& t) {
            return OnlineAccount::parseCode(t) ? std::string() : OverlayKit::tr("OV_BAD_CODE");
        };
        f.done = [this, take](const std::string& t) {
            overlayView_.back();
            take(t);
        };
        overlayView_.push(std::make_unique<PlatformOverlayKeyboardPage>(f));
    };
    s.loadFile = [this, take] {
        const std::string path = transferFilePath();
        if (auto code = OnlineAccount::readTransferFile(path))
            take(*code);
        else
            profileMessage_ = OverlayKit::fill(OverlayKit::tr("OV_NO_FILE"), {{"path", path}});
    };
}

std::vector<PlatformOverlayAchievementsPage::Entry> DesktopPlatform::achievementEntries() {
    std::vector<PlatformOverlayAchievementsPage::Entry> out;
    for (const Achievement& d : kAchievements) {
        PlatformStore::Achievement a = store_.achievement(d.code);
        PlatformOverlayAchievementsPage::Entry e;
        e.code = d.code;
        e.unlocked = a.unlocked;
        e.unlockedAt = a.unlockedAt;
        // The game's own record says how far the player is; the service's
        // count of online wins can be ahead of it on a new computer.
        e.progress = Java_com_quintar_utils_JNIManager_java2cppGetAchievementProgress(nullptr, nullptr, d.code);
        if (d.quantity == AchievementQuantity::WinProgress) e.progress = std::max(e.progress, a.progress);
        out.push_back(e);
    }
    return out;
}

PlatformOverlayLeaderboardPage::View DesktopPlatform::localBoard(const PlatformOverlayLeaderboardPage::Board& board) {
    using Kind = PlatformOverlayLeaderboardPage::Board::Kind;
    PlatformOverlayLeaderboardPage::View v;
    v.state = PlatformOverlayLeaderboardPage::View::State::Local;
    switch (board.kind) {
    case Kind::TimeAttack:
        if (auto best = store_.bestScore(JNIType::BEST_TIME)) {
            v.hasMyBest = true;
            v.myBest = best->value;
        }
        break;
    case Kind::DarkPoints:
        if (auto points = store_.bestScore(JNIType::DARK_POINTS)) {
            v.hasMyBest = true;
            v.myBest = points->value;
        }
        break;
    case Kind::RaceWins: {
        const int wins = Java_com_quintar_utils_JNIManager_java2cppGetWinCount(nullptr, nullptr);
        v.hasMyBest = wins > 0;
        v.myBest = wins;
        break;
    }
    case Kind::Stage:
        // This computer keeps no clear times of stages apart from the replays.
        break;
    }
    return v;
}

void DesktopPlatform::afterFrame() {
    lv::Director& d = lv::Director::instance();
    update(d.getFrameInterval());
    if (d.wasFrameDrawn()) drawOverlay();
    const bool shown = overlayView_.isOpen() || !toast_.empty();
    if (shown || overlayShown_) d.setNeedsRedraw();
    overlayShown_ = shown;
}

bool DesktopPlatform::openAddress(const std::string& url) {
    return options_.openUrl ? options_.openUrl(url) : UrlOpener::open(url);
}

void DesktopPlatform::openSetting(const char* key, const char* what) {
    const std::string url = store_.getSetting(key);
    if (url.empty()) {
        showToast(std::string("No ") + what + " is set");
        return;
    }
    // Checked before openAddress(), because an opener supplied in the options receives the address
    // as it is.
    if (!UrlOpener::isSafe(url)) {
        showToast(std::string("The address of the ") + what + " is not a safe https address");
        return;
    }
    if (!openAddress(url)) showToast(std::string("Could not open the ") + what);
}

void DesktopPlatform::openStorePage(const std::string& packageId) {
    if (!validPackageId(packageId)) return;
    if (!openAddress(std::string("appstream://") + kApplicationId)) showToast("Could not open the software centre");
}

bool DesktopPlatform::hasDestination(int code) {
    const char* key = code == 82 ? "maker_url" : code == 116 ? "social_url" : code == 117 ? "video_url" : nullptr;
    if (key) {
        if (!UrlOpener::isSafe(store_.getSetting(key))) return false;
        return options_.openUrl || UrlOpener::hasOpener();
    }
    if (code == 62) {
        if (!softwareCentre_)
            softwareCentre_ =
                options_.hasUrlHandler ? options_.hasUrlHandler("appstream") : UrlOpener::hasSchemeHandler("appstream");
        return *softwareCentre_;
    }
    return true;
}

bool DesktopPlatform::isRaceHost() { return race_ && race_->service().isHost() && !race_->service().isRelayed(); }

// The game gets the word "null", not an empty string, when no country is known.
std::string DesktopPlatform::gdpr_getCountry() { return country_.empty() ? "null" : country_; }

void DesktopPlatform::gdpr_openUrl(const std::string& url) {
    // The consent details page is the game's own fixed address, which may be
    // plain http; it is checked like every other address.
    if (!UrlOpener::isSafe(url, true)) return;
    // openAddress() cannot be used here, as it does not pass on the permission for plain http.
    if (options_.openUrl)
        options_.openUrl(url);
    else
        UrlOpener::open(url, true);
}

void DesktopPlatform::request(const PlatformRequest& r) {
    using Form = PlatformRequest::Form;
    if (race_->request(r)) return;
    const int code = r.code;
    switch (r.form) {
    case Form::Plain:
        if (isUnlockCode(code)) {
            unlock(code);
        } else if (isNoticeCode(code)) {
            store_.count(code);
        } else if (code == JNIType::SIGN_IN) {
            // With a games service the account comes first; it signs in here.
            online_ ? online_->signIn() : signIn();
        } else if (code == JNIType::SIGN_OUT) {
            signOut();
        } else if (code == JNIType::SHOW_ACHIEVEMENTS) {
            overlayView_.open(std::make_unique<PlatformOverlayAchievementsPage>(
                [this] { return profileName(); }, [this] { return achievementEntries(); }));
        } else if (code == JNIType::SHOW_LEADERBOARDS) {
            using Board = PlatformOverlayLeaderboardPage::Board;
            PlatformOverlayLeaderboardPage::Source source;
            source.view = [this](const Board& b) {
                return online_ ? online_->boards().view(b, localBoard(b)) : localBoard(b);
            };
            if (online_) {
                source.load = [this](const Board& b) {
                    online_->boards().fetch(b, [this](bool reached) {
                        if (!reached && online_) online_->sayIfOffline();
                    });
                };
                source.raceBest = [this](const Board& b) { raceWorldBest(b); };
            }
            overlayView_.open(
                std::make_unique<PlatformOverlayLeaderboardPage>([this] { return profileName(); }, source));
        } else if (code == JNIType::OPEN_PROFILE) {
            openProfilePage();
        } else if (code == JNIType::OPEN_RACE_PAGE) {
            openRacePage();
        } else if (code == JNIType::COUNTRY) {
            if (!country_.empty())
                Java_com_quintar_utils_JNIManager_receiveChar(nullptr, nullptr, JNIReceive::COUNTRY, country_.c_str());
        } else if (code == JNIType::SHARE) {
            share();
        } else if (code == JNIType::LANGUAGE) {
            // --lang, then the language the player chose in the game, then
            // the desktop's. Without a language the game still loads its
            // default texts.
            std::string tag = options_.language.empty() ? GameLanguage::chosenTag() : "";
            if (tag.empty()) tag = languageTag_.empty() ? "en" : languageTag_;
            Java_com_quintar_utils_JNIManager_receiveChar(nullptr, nullptr, JNIReceive::LANGUAGE, tag.c_str());
        } else if (code == JNIType::VERSION_NAME) {
            Java_com_quintar_utils_JNIManager_receiveChar(nullptr, nullptr, JNIReceive::VERSION_NAME,
                                                          versionName_.c_str());
        } else if (code == JNIType::MAKER_APPS) {
            openSetting("maker_url", "page of the maker's games");
        } else if (code == JNIType::SOCIAL_PAGE) {
            openSetting("social_url", "social page");
        } else if (code == JNIType::VIDEO_CHANNEL) {
            openSetting("video_url", "video page");
        }
        break;
    case Form::Integer:
        if (r.ints.size() != 1) break;
        if (code == JNIType::ACHI_1000WIN) {
            winProgress(r.ints[0]);
        } else if (code == JNIType::BEST_TIME && signedIn_ && r.ints[0] > 0) {
            store_.submitScore(JNIType::BEST_TIME, r.ints[0], PlatformStore::Order::Lower);
        } else if (code == JNIType::DARK_POINTS && signedIn_) {
            store_.submitScore(JNIType::DARK_POINTS, r.ints[0], PlatformStore::Order::Higher);
        }
        break;
    case Form::Integer2:
        if (code == JNIType::CLOUD_RECORD && signedIn_ && r.ints.size() == 2) store_.saveCloud(r.ints[0], r.ints[1]);
        break;
    case Form::String:
        if (code == JNIType::STORE_PAGE && r.texts.size() == 1) openStorePage(r.texts[0]);
        break;
    case Form::String3:
        if (code == JNIType::USAGE_EVENT && r.texts.size() == 3)
            store_.count(JNIType::USAGE_EVENT, r.texts[0], r.texts[1], r.texts[2]);
        break;
    case Form::Position: break;
    }
    if (online_) online_->observe(r);
}
