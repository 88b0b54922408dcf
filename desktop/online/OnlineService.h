// The games service for the desktop platform layer when a server is named
// (lumivale --server URL, or the platform setting "games_server"): the
// account, the world boards, the runs sent with their replays, the cloud
// record and the matchmaking of online races. The platform layer keeps
// answering the game as without a service; this adds what a service adds,
// and never makes the game wait for it.
//
//   OnlineService::Host host;          // what it may do to the platform layer
//   host.name = [&] { return profileName(); };
//   ...
//   OnlineService online(host, store, {"https://games.example.org", dataDir});
//   online.signIn();                   // request 0, and a returning player
//   online.observe(request);           // every request the game sends
//   online.update();                   // every frame
//
// - Sign-in makes the player's account at the first sign-in, or checks it;
//   then the platform layer signs the game in (receive 2), the cloud record
//   comes back (58, and the achievements it knows, confirmed), and the
//   record kept here goes up. Unreachable, a player with an account is
//   signed in all the same; one without is told the service is offline and
//   stays signed out (receive 3).
// - 56 and every unlock send the record up (merged by the service).
// - 104, 115 and 51 (sent after every game while signed in), the screens
//   that follow a game (68, 103) and the sign-in look for new best runs in
//   the replay folder (at most every two seconds) and queue them in the
//   outbox, which sends each until the service has answered it.
// - The chosen name goes to the service when it changes.
// - Boards, quick match, invitations and the transfer code are asked for
//   by the overlay's pages through the accessors below; whatever needs the
//   service while it cannot be reached says so in a toast.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desktop/online/CloudRecord.h"
#include "desktop/online/Matchmaker.h"
#include "desktop/online/OnlineAccount.h"
#include "desktop/online/OnlineBoards.h"
#include "desktop/online/OnlineClient.h"
#include "desktop/online/ReplayScanner.h"
#include "desktop/online/RunOutbox.h"
#include "game/platform/PlatformLayer.h"

class PlatformStore;

class OnlineService {
public:
    struct Host {
        std::function<std::string()> name;
        std::function<std::string()> country;
        // Signs the game in as the platform layer does without a service.
        std::function<void()> signedIn;
        // Tells the game the sign-in failed (receive 3).
        std::function<void()> signInFailed;
        std::function<void(const std::string&)> toast;
        // The record the service keeps, for the game (java2cppInt2 58).
        std::function<void(int wins, int losses)> cloud;
        // An achievement the service knows is unlocked (on another computer).
        std::function<void(int code)> unlocked;
        // The record kept here: wins, losses and the unlocked achievements.
        std::function<void(int& wins, int& losses, std::set<int>& achievements)> record;
        // The account's name when another computer's account was taken.
        std::function<void(const std::string&)> renamed;
    };
    struct Options {
        std::string server;
        std::string dataDir;  // ends with '/'
        std::string caFile;   // a test's certificate authority
    };

    OnlineService(Host host, PlatformStore& store, Options options);

    // False when the address was refused (then nothing is online; `why`).
    bool isUsable() const { return client_.hasServer(); }
    const std::string& server() const { return client_.server(); }

    void signIn();
    // The game signed out: nothing more goes up until the next sign-in.
    void signOut();
    void observe(const PlatformRequest& request);
    void nameChanged();
    void update();

    bool isSignedIn() const { return signedIn_; }
    bool isReachable() const { return client_.isReachable(); }
    OnlineClient& client() { return client_; }
    OnlineAccount& account() { return account_; }
    OnlineBoards& boards() { return boards_; }
    RunOutbox& outbox() { return outbox_; }
    Matchmaker& matchmaker() { return matchmaker_; }
    CloudRecord& cloud() { return cloud_; }

    // The offline toast, when the service cannot be reached (after an
    // answer said so); true when it was shown.
    bool sayIfOffline();

    // Looks for new best runs now.
    void scanReplays();
    // Runs `action` once the player is signed in: at once, or after signing
    // in (which this starts); dropped when the sign-in fails.
    void whenSignedIn(std::function<void()> action);

private:
    void pushRecord();
    void afterSignIn();

    Host host_;
    PlatformStore& store_;
    Options options_;
    OnlineClient client_;
    OnlineAccount account_;
    OnlineBoards boards_;
    RunOutbox outbox_;
    ReplayScanner scanner_;
    CloudRecord cloud_;
    Matchmaker matchmaker_;
    static constexpr auto kScanEvery = std::chrono::seconds(2);
    bool signedIn_ = false;
    bool signingIn_ = false;
    std::chrono::steady_clock::time_point lastScan_{};
    bool scanPending_ = false;
    std::vector<std::function<void()>> afterSignIn_;
    bool nameUnsent_ = false;
};
