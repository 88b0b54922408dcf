#include "desktop/online/OnlineService.h"

#include <cstdio>
#include <utility>

#include "desktop/platform/PlatformOverlayKit.h"
#include "desktop/platform/PlatformStore.h"
#include "game/platform/JNICodes.h"
#include "game/progress/Achievements.h"

OnlineService::OnlineService(Host host, PlatformStore& store, Options options)
    : host_(std::move(host)),
      store_(store),
      options_(std::move(options)),
      account_(client_, store_),
      boards_(client_),
      outbox_(client_, options_.dataDir + "outbox/"),
      scanner_(store_, options_.dataDir + "replays/", "online_sent:" + options_.server + ":"),
      cloud_(client_),
      matchmaker_(client_) {
    std::string why;
    if (!client_.setServer(options_.server, &why)) {
        std::fprintf(stderr, "lumivale: no games service: %s\n", why.c_str());
        return;
    }
    client_.setCaFile(options_.caFile);
    account_.load();
    cloud_.setOnRecord([this](const CloudRecord::Record& r) {
        if (host_.cloud) host_.cloud(r.wins, r.losses);
        if (host_.unlocked)
            for (int code : r.achievements) host_.unlocked(code);
    });
    outbox_.setOnVerdict([](const RunOutbox::Verdict& v) {
        // A refused run is the service's word on a replay this game made:
        // worth a line for whoever looks into it, never a secret.
        if (!v.accepted)
            std::fprintf(stderr, "lumivale: the games service refused run %s: %s\n", v.submission.c_str(),
                         v.reason.c_str());
    });
}

bool OnlineService::sayIfOffline() {
    if (client_.isReachable()) return false;
    if (host_.toast) host_.toast(OverlayKit::tr("OV_OFFLINE_TOAST"));
    return true;
}

void OnlineService::signIn() {
    if (!isUsable() || signingIn_) return;
    signingIn_ = true;
    const std::string name = host_.name ? host_.name() : "";
    const std::string country = host_.country ? host_.country() : "";
    account_.signIn(name, country, [this](OnlineAccount::Result r) {
        signingIn_ = false;
        using R = OnlineAccount::Result;
        switch (r) {
        case R::SignedIn: afterSignIn(); return;
        case R::Offline:
        case R::RateLimited:
            // An account made before: the game plays signed in, and what it
            // sends waits until the service is back.
            sayIfOffline();
            afterSignIn();
            return;
        case R::NoAccount:
        case R::BadName:
        case R::BadCode:
            afterSignIn_.clear();
            if (host_.toast) host_.toast(OverlayKit::tr(r == R::BadName ? "OV_NAME_BAD" : "OV_OFFLINE_TOAST"));
            if (host_.signInFailed) host_.signInFailed();
            return;
        }
    });
}

void OnlineService::whenSignedIn(std::function<void()> action) {
    if (signedIn_) {
        action();
        return;
    }
    afterSignIn_.push_back(std::move(action));
    signIn();
}

void OnlineService::signOut() {
    signedIn_ = false;
    matchmaker_.cancel();
}

void OnlineService::afterSignIn() {
    signedIn_ = true;
    outbox_.resume();
    if (host_.signedIn) host_.signedIn();
    cloud_.pull();
    pushRecord();
    nameChanged();
    scanReplays();
    std::vector<std::function<void()>> waiting;
    waiting.swap(afterSignIn_);
    for (auto& action : waiting) action();
}

void OnlineService::nameChanged() {
    if (!account_.hasAccount() || !host_.name) return;
    account_.rename(host_.name(),
                    [this](OnlineAccount::Result r) { nameUnsent_ = r == OnlineAccount::Result::Offline; });
}

void OnlineService::pushRecord() {
    if (!host_.record) return;
    int wins = 0, losses = 0;
    std::set<int> achievements;
    host_.record(wins, losses, achievements);
    cloud_.push(wins, losses, achievements);
}

void OnlineService::scanReplays() {
    if (!signedIn_) return;
    // Screens come and go quickly; the folder is looked at a few times a minute at most.
    const auto now = std::chrono::steady_clock::now();
    if (lastScan_ != std::chrono::steady_clock::time_point{} && now - lastScan_ < kScanEvery) {
        scanPending_ = true;  // looked at once the time is up
        return;
    }
    lastScan_ = now;
    scanPending_ = false;
    for (const ReplayScanner::Run& run : scanner_.changed()) {
        // Remembered as sent once the outbox holds it on disk; a full
        // outbox leaves it for the next look.
        if (!outbox_.add(run.bytes).empty()) scanner_.markSent(run);
    }
}

void OnlineService::observe(const PlatformRequest& r) {
    if (!isUsable() || !signedIn_) return;
    using Form = PlatformRequest::Form;
    // The record goes up when it changed: a race's result, an achievement.
    if ((r.form == Form::Integer2 && r.code == JNIType::CLOUD_RECORD) ||
        (r.form == Form::Plain && achievementByCode(r.code))) {
        pushRecord();
    } else if (r.form == Form::Integer &&
               (r.code == JNIType::BEST_TIME || r.code == JNIType::DARK_POINTS || r.code == JNIType::ACHI_1000WIN)) {
        // Sent after every game while signed in: the time to look for new runs.
        scanReplays();
        if (r.code == JNIType::ACHI_1000WIN) pushRecord();
    } else if (r.form == Form::Plain && (r.code == JNIType::NOTICE_SCREEN || r.code == JNIType::NOTICE_GAME_SCREEN)) {
        // A screen after a game: a stage cleared by a new player sends none
        // of the totals above, and its run is there to go all the same.
        scanReplays();
    }
}

void OnlineService::update() {
    if (!isUsable()) return;
    outbox_.poll();
    cloud_.poll();
    matchmaker_.poll();
    if (scanPending_ && std::chrono::steady_clock::now() - lastScan_ >= kScanEvery) scanReplays();
    if (nameUnsent_ && client_.isReachable()) {
        nameUnsent_ = false;
        nameChanged();
    }
}
