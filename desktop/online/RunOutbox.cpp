#include "desktop/online/RunOutbox.h"

#include <glib.h>
#include <sys/random.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "engine/Files.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFirstWait = 2;
constexpr double kLongestWait = 300;
constexpr const char* kSuffix = ".run";

bool isSubmissionId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

RunOutbox::RunOutbox(OnlineClient& client, std::string folder)
    : client_(client), folder_(std::move(folder)), now_([] { return Clock::now(); }) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    load();
}

std::string RunOutbox::pathOf(const std::string& submission) const { return folder_ + submission + kSuffix; }

void RunOutbox::load() {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    lv::Files::removeStaleTemporaries(folder_);
    struct Found {
        fs::file_time_type when;
        std::string id;
    };
    std::vector<Found> found;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(ec) || name.size() != 32 + 4 || name.substr(32) != kSuffix) continue;
        if (!isSubmissionId(name.substr(0, 32))) continue;
        found.push_back({entry.last_write_time(ec), name.substr(0, 32)});
    }
    // Oldest first, as they were queued.
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.when != b.when ? a.when < b.when : a.id < b.id; });
    for (const Found& f : found)
        if (runs_.size() < kMaxRuns) runs_.push_back(f.id);
}

std::string RunOutbox::newSubmissionId() {
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) continue;  // interrupted: the random source never runs dry
        got += static_cast<size_t>(n);
    }
    static const char* const kHex = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += kHex[b >> 4];
        id += kHex[b & 15];
    }
    return id;
}

std::string RunOutbox::add(const std::vector<uint8_t>& replay) {
    if (replay.empty() || replay.size() > kMaxReplayBytes || runs_.size() >= kMaxRuns) return "";
    std::string id = newSubmissionId();
    if (!lv::Files::writeAtomic(pathOf(id), replay.data(), replay.size())) return "";
    runs_.push_back(id);
    return id;
}

void RunOutbox::resume() {
    waitingForAccount_ = false;
    next_ = {};
}

double RunOutbox::secondsToWait() const {
    const double left = std::chrono::duration<double>(next_ - now_()).count();
    return left > 0 ? left : 0;
}

void RunOutbox::backOff(double seconds) {
    next_ = now_() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void RunOutbox::finish(bool remove) {
    if (remove && !runs_.empty()) {
        std::error_code ec;
        fs::remove(pathOf(runs_.front()), ec);
        runs_.pop_front();
    }
}

void RunOutbox::poll() {
    if (sending_ || runs_.empty() || waitingForAccount_ || !client_.hasServer() || !client_.hasCredentials()) return;
    if (now_() < next_) return;
    const std::string id = runs_.front();
    std::string why;
    auto bytes = lv::Files::readRegularFile(pathOf(id), kMaxReplayBytes, &why);
    if (!bytes || bytes->empty()) {
        // Gone or damaged on disk: nothing can be sent for it any more.
        std::fprintf(stderr, "lumivale: the waiting run %s cannot be read (%s); it is dropped\n", id.c_str(),
                     why.c_str());
        finish(true);
        return;
    }
    gchar* encoded = g_base64_encode(bytes->data(), bytes->size());
    Json::Value body(Json::objectValue);
    body["submission"] = id;
    body["replay"] = encoded;
    g_free(encoded);
    sending_ = client_.call("POST", "/v1/runs", &body, true, [this, id](const OnlineClient::Answer& a) {
        sending_ = 0;
        using Kind = OnlineClient::Answer::Kind;
        Verdict v;
        v.submission = id;
        switch (a.kind) {
        case Kind::Ok:
            failures_ = 0;
            v.accepted = true;
            v.answer = a.body;
            finish(true);
            break;
        case Kind::Refused: {
            failures_ = 0;
            const Json::Value& reason = a.body["reason"];
            v.reason = reason.isString() ? reason.asString() : a.error;
            finish(true);
            break;
        }
        case Kind::Unauthorized: waitingForAccount_ = true; return;
        case Kind::RateLimited: backOff(a.retryAfter); return;
        case Kind::Offline:
            backOff(std::min(kLongestWait, kFirstWait * (1 << static_cast<int>(std::min(failures_, 8.0)))));
            failures_ += 1;
            return;
        }
        if (onVerdict_) {
            auto tell = onVerdict_;
            tell(v);
        }
    });
}
