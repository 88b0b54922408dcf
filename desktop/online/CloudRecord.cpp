#include "desktop/online/CloudRecord.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kMaxCount = 9999999;
constexpr double kFirstWait = 2;
constexpr double kLongestWait = 300;

}  // namespace

CloudRecord::CloudRecord(OnlineClient& client) : client_(client), now_([] { return Clock::now(); }) {}

bool CloudRecord::isAchievementCode(int code) { return (code >= 30 && code <= 51) || (code >= 109 && code <= 114); }

bool CloudRecord::read(const Json::Value& answer, Record& out) {
    const Json::Value& wins = answer["wins"];
    const Json::Value& losses = answer["losses"];
    const Json::Value& codes = answer["achievements"];
    if (!wins.isInt() || !losses.isInt() || !codes.isArray()) return false;
    out.wins = std::clamp(wins.asInt(), 0, kMaxCount);
    out.losses = std::clamp(losses.asInt(), 0, kMaxCount);
    out.achievements.clear();
    for (const Json::Value& c : codes)
        if (c.isInt() && isAchievementCode(c.asInt())) out.achievements.insert(c.asInt());
    return true;
}

void CloudRecord::pull() { pullWanted_ = true; }

void CloudRecord::push(int wins, int losses, const std::set<int>& achievements) {
    pending_.wins = std::max(pending_.wins, std::clamp(wins, 0, kMaxCount));
    pending_.losses = std::max(pending_.losses, std::clamp(losses, 0, kMaxCount));
    for (int c : achievements)
        if (isAchievementCode(c)) pending_.achievements.insert(c);
    dirty_ = true;
}

void CloudRecord::answered(const OnlineClient::Answer& a) {
    inFlight_ = 0;
    using Kind = OnlineClient::Answer::Kind;
    Record r;
    if (a.kind == Kind::Ok && read(a.body, r)) {
        failures_ = 0;
        if (onRecord_) onRecord_(r);
        return;
    }
    if (a.kind == Kind::Refused) return;  // a record the service will never take: not sent again
    // Not taken: what was sent waits again, merged with anything newer.
    double wait = std::min(kLongestWait, kFirstWait * (1 << std::min(failures_, 8)));
    if (a.kind == Kind::RateLimited) wait = a.retryAfter;
    ++failures_;
    next_ = now_() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
}

void CloudRecord::poll() {
    if (inFlight_ || !client_.hasServer() || !client_.hasCredentials() || now_() < next_) return;
    if (dirty_) {
        Json::Value body(Json::objectValue);
        body["wins"] = pending_.wins;
        body["losses"] = pending_.losses;
        body["achievements"] = Json::Value(Json::arrayValue);
        for (int c : pending_.achievements) body["achievements"].append(c);
        const Record sent = pending_;
        dirty_ = false;
        pullWanted_ = false;  // the answer is the merged record
        inFlight_ = client_.call("PUT", "/v1/me/record", &body, true, [this, sent](const OnlineClient::Answer& a) {
            if (a.kind != OnlineClient::Answer::Kind::Ok && a.kind != OnlineClient::Answer::Kind::Refused) {
                push(sent.wins, sent.losses, sent.achievements);
            }
            answered(a);
        });
        return;
    }
    if (pullWanted_) {
        pullWanted_ = false;
        inFlight_ = client_.call("GET", "/v1/me/record", nullptr, true, [this](const OnlineClient::Answer& a) {
            if (a.kind != OnlineClient::Answer::Kind::Ok && a.kind != OnlineClient::Answer::Kind::Refused)
                pullWanted_ = true;
            answered(a);
        });
    }
}
