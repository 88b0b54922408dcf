#include "desktop/online/OnlineBoards.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "desktop/online/PlayerName.h"

namespace {

using Row = PlatformOverlayLeaderboardPage::Row;
// A replay of at most 256 KiB, in base64.
constexpr size_t kMaxReplayText = (256u << 10) / 3 * 4 + 4;

// A name from the service, as safe to show as one typed here: valid UTF-8,
// no control or invisible characters, at most kNameRoom bytes (cut between
// characters).
std::string shownName(const std::string& raw) {
    std::string name = PlayerName::normalize(raw);
    if (name.size() > OnlineBoards::kNameRoom) {
        const char* end = g_utf8_find_prev_char(name.c_str(), name.c_str() + OnlineBoards::kNameRoom + 1);
        name.resize(end ? static_cast<size_t>(end - name.c_str()) : 0);
    }
    if (name.empty() || PlayerName::problem(name)) return "?";
    return name;
}

bool readRow(const Json::Value& e, Row& row, std::string* run) {
    if (!e.isObject()) return false;
    const Json::Value& rank = e["rank"];
    const Json::Value& player = e["player"];
    const Json::Value& name = e["name"];
    const Json::Value& value = e["value"];
    if (!rank.isInt() || rank.asInt() < 1 || !player.isString() || !name.isString() || !value.isInt64() ||
        value.asInt64() < 0 || value.asInt64() > 9999999999LL)
        return false;
    row.rank = rank.asInt();
    row.name = shownName(name.asString());
    row.value = static_cast<long>(value.asInt64());
    const Json::Value& country = e["country"];
    const std::string c = country.isString() ? country.asString() : "";
    row.country = c.size() == 2 && c[0] >= 'a' && c[0] <= 'z' && c[1] >= 'a' && c[1] <= 'z' ? c : "";
    if (run) {
        const Json::Value& r = e["run"];
        *run = r.isString() ? r.asString() : "";
    }
    return true;
}

}  // namespace

OnlineBoards::OnlineBoards(OnlineClient& client) : client_(client) {}

std::string OnlineBoards::name(const Board& board) {
    using Kind = Board::Kind;
    switch (board.kind) {
    case Kind::TimeAttack: return "time-attack";
    case Kind::DarkPoints: return "dark";
    case Kind::RaceWins: return "race-wins";
    case Kind::Stage: return "stage-" + std::to_string(board.stage);
    }
    return "";
}

OnlineBoards::View OnlineBoards::parse(const Json::Value& answer, const std::string& me, std::string* bestRun) {
    View v;
    v.state = View::State::Ready;
    const Json::Value& players = answer["players"];
    v.players = players.isInt() && players.asInt() > 0 ? players.asInt() : 0;
    const Json::Value& top = answer["top"];
    bool meInTop = false;
    if (top.isArray()) {
        for (Json::ArrayIndex i = 0; i < top.size() && v.top.size() < kMaxRows; ++i) {
            Row row;
            std::string run;
            if (!readRow(top[i], row, &run)) continue;
            row.me = !me.empty() && top[i]["player"].asString() == me;
            meInTop = meInTop || row.me;
            if (v.top.empty() && bestRun) *bestRun = run;
            v.top.push_back(row);
        }
    }
    const Json::Value& mine = answer["me"];
    Row myRow;
    if (mine.isObject() && readRow(mine, myRow, nullptr)) v.myRank = myRow.rank;
    const Json::Value& around = answer["around"];
    // The rows around the player, when the player is below the top.
    if (!meInTop && around.isArray()) {
        for (Json::ArrayIndex i = 0; i < around.size() && v.around.size() < 11; ++i) {
            Row row;
            if (!readRow(around[i], row, nullptr)) continue;
            row.me = !me.empty() && around[i]["player"].asString() == me;
            v.around.push_back(row);
        }
    }
    return v;
}

void OnlineBoards::fetch(const Board& board, std::function<void(bool reached)> done) {
    const std::string n = name(board);
    Known& k = boards_[n];
    if (k.loading) return;
    k.loading = true;
    k.request = client_.call("GET", "/v1/boards/" + n, nullptr, true,
                             [this, n, done = std::move(done)](const OnlineClient::Answer& a) {
                                 Known& known = boards_[n];
                                 known.loading = false;
                                 known.request = 0;
                                 if (a.kind == OnlineClient::Answer::Kind::Ok) {
                                     known.view = parse(a.body, client_.playerId(), &known.bestRun);
                                     known.ready = true;
                                     known.offline = false;
                                 } else {
                                     known.offline = true;
                                 }
                                 if (done) done(a.kind != OnlineClient::Answer::Kind::Offline);
                             });
}

OnlineBoards::View OnlineBoards::view(const Board& board, const View& local) const {
    auto it = boards_.find(name(board));
    if (it == boards_.end() || (!it->second.ready && !it->second.offline)) {
        View loading = local;
        loading.state = View::State::Loading;
        return loading;
    }
    const Known& k = it->second;
    if (k.offline && !k.loading) {
        View offline = local;
        offline.state = View::State::Offline;
        return offline;
    }
    if (!k.ready) {
        View loading = local;
        loading.state = View::State::Loading;
        return loading;
    }
    View v = k.view;
    v.ghost = board.isTime() && !k.bestRun.empty();
    return v;
}

std::string OnlineBoards::bestRun(const Board& board) const {
    auto it = boards_.find(name(board));
    return it == boards_.end() ? "" : it->second.bestRun;
}

void OnlineBoards::fetchRun(const std::string& run,
                            std::function<void(std::optional<std::vector<uint8_t>>, bool)> done) {
    // The id goes into the address: digits only, as the service hands them out.
    const bool digits = !run.empty() && run.size() <= 19 &&
                        std::all_of(run.begin(), run.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    if (!digits) return done(std::nullopt, true);
    client_.call("GET", "/v1/runs/" + run, nullptr, true, [done = std::move(done)](const OnlineClient::Answer& a) {
        if (a.kind != OnlineClient::Answer::Kind::Ok)
            return done(std::nullopt, a.kind != OnlineClient::Answer::Kind::Offline);
        const Json::Value& replay = a.body["replay"];
        if (!replay.isString() || replay.asString().size() > kMaxReplayText) return done(std::nullopt, true);
        gsize size = 0;
        guchar* bytes = g_base64_decode(replay.asString().c_str(), &size);
        std::vector<uint8_t> out(bytes, bytes + size);
        g_free(bytes);
        if (out.empty()) return done(std::nullopt, true);
        done(std::move(out), true);
    });
}

void OnlineBoards::clear() {
    for (auto& [n, k] : boards_)
        if (k.request) client_.cancel(k.request);
    boards_.clear();
}
