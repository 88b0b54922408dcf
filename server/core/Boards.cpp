#include "server/core/Boards.h"

#include <charconv>

const char* runModeName(RunMode mode) {
    switch (mode) {
    case RunMode::Stage: return "stage";
    case RunMode::TimeAttack: return "time-attack";
    case RunMode::Dark: return "dark";
    }
    return "stage";
}

std::optional<RunMode> runModeFromName(const std::string& name) {
    if (name == "stage") return RunMode::Stage;
    if (name == "time-attack") return RunMode::TimeAttack;
    if (name == "dark") return RunMode::Dark;
    return std::nullopt;
}

BoardKey stageBoard(int level) { return {"stage-" + std::to_string(level), true, true}; }
BoardKey timeAttackBoard() { return {"time-attack", true, true}; }
BoardKey darkBoard() { return {"dark", false, false}; }
BoardKey raceWinsBoard() { return {"race-wins", false, false}; }

std::optional<BoardKey> boardFromName(const std::string& name) {
    if (name == "time-attack") return timeAttackBoard();
    if (name == "dark") return darkBoard();
    if (name == "race-wins") return raceWinsBoard();
    if (name.rfind("stage-", 0) == 0 && name.size() > 6 && name.size() <= 10 && name[6] != '0') {
        int level = 0;
        const char* begin = name.data() + 6;
        const char* end = name.data() + name.size();
        auto [p, ec] = std::from_chars(begin, end, level);
        if (ec == std::errc() && p == end && level >= 1 && level <= 1000) return stageBoard(level);
    }
    return std::nullopt;
}

std::optional<int> achievementBit(int code) {
    if (code >= 30 && code <= 51) return code - 30;
    if (code >= 109 && code <= 114) return 22 + code - 109;
    return std::nullopt;
}

int achievementCode(int bit) { return bit < 22 ? 30 + bit : 109 + bit - 22; }
