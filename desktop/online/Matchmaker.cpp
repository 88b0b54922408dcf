#include "desktop/online/Matchmaker.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace {

constexpr auto kPollEvery = std::chrono::seconds(1);
constexpr const char* kCodeLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr size_t kMaxRelayHost = 253;

// The relay reads the ticket; here it is only carried there, so its form
// is bounded, not parsed: what fits in the relay's JOIN frame.
bool isTicket(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

}  // namespace

Matchmaker::Matchmaker(OnlineClient& client) : client_(client), now_([] { return Clock::now(); }) {}

std::optional<std::string> Matchmaker::readCode(const std::string& typed) {
    std::string code;
    for (unsigned char c : typed) {
        if (c == ' ' || c == '-') continue;
        const char up = static_cast<char>(std::toupper(c));
        if (!std::strchr(kCodeLetters, up) || up == '\0') return std::nullopt;
        code += up;
    }
    if (code.size() != kCodeLength) return std::nullopt;
    return code;
}

std::optional<Matchmaker::Pairing> Matchmaker::readPairing(const Json::Value& a) {
    if (!a.isObject() || a["state"] != "paired") return std::nullopt;
    const Json::Value& relay = a["relay"];
    const Json::Value& opponent = a["opponent"];
    if (!a["pairing"].isString() || !a["role"].isString() || !a["ticket"].isString() || !relay.isObject() ||
        !relay["host"].isString() || !relay["port"].isInt() || !opponent.isObject())
        return std::nullopt;
    Pairing p;
    p.pairing = a["pairing"].asString();
    const std::string role = a["role"].asString();
    if (role != "host" && role != "join") return std::nullopt;
    p.host = role == "host";
    p.dark = a["dark"].isBool() && a["dark"].asBool();
    p.relayHost = relay["host"].asString();
    const int port = relay["port"].asInt();
    if (p.relayHost.empty() || p.relayHost.size() > kMaxRelayHost || port < 1 || port > 65535) return std::nullopt;
    for (unsigned char c : p.relayHost)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != ':') return std::nullopt;
    p.relayPort = static_cast<uint16_t>(port);
    p.ticket = a["ticket"].asString();
    if (!isTicket(p.ticket)) return std::nullopt;
    if (opponent["name"].isString()) p.opponentName = opponent["name"].asString();
    return p;
}

void Matchmaker::ended(Failure why) {
    state_ = State::None;
    failure_ = why;
    code_.clear();
}

void Matchmaker::answer(const OnlineClient::Answer& a) {
    inFlight_ = 0;
    using Kind = OnlineClient::Answer::Kind;
    switch (a.kind) {
    case Kind::Offline: return ended(Failure::Offline);
    case Kind::RateLimited:
        // Still waiting or inviting: the next poll asks again.
        if (state_ == State::Waiting || state_ == State::Inviting) {
            nextPoll_ = now_() + std::chrono::seconds(a.retryAfter);
            return;
        }
        return ended(Failure::RateLimited);
    case Kind::Unauthorized: return ended(Failure::Refused);
    case Kind::Refused: return ended(a.status == 404 ? Failure::UnknownCode : Failure::Refused);
    case Kind::Ok: break;
    }
    if (auto pairing = readPairing(a.body)) {
        state_ = State::Paired;
        code_.clear();
        if (onPaired_) {
            auto tell = onPaired_;
            tell(*pairing);
        }
        return;
    }
    const Json::Value& s = a.body["state"];
    const std::string st = s.isString() ? s.asString() : "";
    if (st == "waiting") {
        state_ = State::Waiting;
    } else if (st == "inviting" || a.body["code"].isString()) {
        const Json::Value& c = a.body["code"];
        if (auto code = c.isString() ? readCode(c.asString()) : std::nullopt) code_ = *code;
        state_ = code_.empty() ? State::None : State::Inviting;
    } else if (st == "none") {
        ended(Failure::None);
    } else {
        ended(Failure::Refused);
    }
    nextPoll_ = now_() + kPollEvery;
}

void Matchmaker::quickMatch(bool dark) { ask("/v1/match/quick", dark); }

void Matchmaker::invite(bool dark) { ask("/v1/invites", dark); }

void Matchmaker::ask(const std::string& path, bool dark) {
    cancel();
    dark_ = dark;
    failure_ = Failure::None;
    Json::Value body(Json::objectValue);
    body["dark"] = dark;
    send(path, body);
}

void Matchmaker::join(const std::string& typed) {
    cancel();
    failure_ = Failure::None;
    const std::optional<std::string> code = readCode(typed);
    if (!code) return ended(Failure::UnknownCode);
    Json::Value body(Json::objectValue);
    body["code"] = *code;
    send("/v1/invites/join", body);
}

void Matchmaker::send(const std::string& path, const Json::Value& body) {
    state_ = State::Asking;
    const unsigned attempt = ++attempt_;
    inFlight_ = client_.call("POST", path, &body, true, [this, attempt](const OnlineClient::Answer& a) {
        if (attempt == attempt_) answer(a);
    });
}

void Matchmaker::cancel() {
    const bool open = state_ == State::Waiting || state_ == State::Inviting || state_ == State::Asking;
    ++attempt_;
    if (inFlight_) client_.cancel(inFlight_);
    inFlight_ = 0;
    state_ = State::None;
    code_.clear();
    // The service forgets the queue place and the code; its answer matters not.
    if (open && client_.hasServer()) client_.call("DELETE", "/v1/match", nullptr, true, {});
}

void Matchmaker::poll() {
    if ((state_ != State::Waiting && state_ != State::Inviting) || inFlight_ || now_() < nextPoll_) return;
    const unsigned attempt = attempt_;
    inFlight_ = client_.call("GET", "/v1/match", nullptr, true, [this, attempt](const OnlineClient::Answer& a) {
        if (attempt != attempt_) return;
        // The queue still holds this player, or the code is still open.
        if (a.kind == OnlineClient::Answer::Kind::Ok && !readPairing(a.body)) {
            const Json::Value& s = a.body["state"];
            const std::string st = s.isString() ? s.asString() : "";
            inFlight_ = 0;
            if ((st == "waiting" && state_ == State::Waiting) || (st == "inviting" && state_ == State::Inviting)) {
                nextPoll_ = now_() + kPollEvery;
                return;
            }
        }
        answer(a);
    });
}
