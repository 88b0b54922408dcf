// The overlay's leaderboards page (request 5): one board at a time, chosen
// by its tab (time attack, dark points, race wins, stages, with the stage
// picked by steps of 1 and 10), listing the top 100 and the ten around the
// player, the player's own row in gold, and the player's rank. Without a
// games service it shows the player's own best on this computer; while the
// service cannot be reached it says so and shows the same.
//
//   PlatformOverlayLeaderboardPage::Source s;
//   s.view = [&](const Board& b) { return client.board(b); };   // what is known now
//   s.load = [&](const Board& b) { client.fetch(b); };          // ask again
//   s.raceBest = [&](const Board& b) { ... start the ghost ... };
//   overlay.open(std::make_unique<PlatformOverlayLeaderboardPage>(player, s));
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "desktop/platform/PlatformOverlayPage.h"

class PlatformOverlayLeaderboardPage : public PlatformOverlayPage {
public:
    struct Board {
        enum class Kind { TimeAttack, DarkPoints, RaceWins, Stage };
        Kind kind = Kind::TimeAttack;
        int stage = 1;  // 1 .. 1000, for Kind::Stage
        bool operator==(const Board&) const = default;
        // Times are better lower; the rest higher.
        bool isTime() const { return kind == Kind::TimeAttack || kind == Kind::Stage; }
    };
    struct Row {
        int rank = 0;
        std::string name;
        std::string country;  // two lower-case letters or ""
        long value = 0;       // ms for times; points or wins
        bool me = false;
        bool operator==(const Row&) const = default;
    };
    struct View {
        enum class State { Local, Loading, Ready, Offline };
        State state = State::Local;
        std::vector<Row> top;
        std::vector<Row> around;  // the rows around the player, when below the top
        int myRank = 0;           // 0: no score on this board yet
        int players = 0;
        bool hasMyBest = false;  // this computer's best, for Local and Offline
        long myBest = 0;
        bool ghost = false;  // the best run can be raced as a ghost
        bool operator==(const View&) const = default;
    };
    struct Source {
        std::function<View(const Board&)> view;
        std::function<void(const Board&)> load;
        std::function<void(const Board&)> raceBest;
    };

    PlatformOverlayLeaderboardPage(std::function<std::string()> player, Source source);

    const char* name() const override { return "leaderboards"; }
    void build(Build& b) override;
    bool refresh() override;
    std::string firstFocus() const override { return "tab:0"; }

    const Board& board() const { return board_; }
    void choose(const Board& board);

    // "1:01.25" for 61250 ms, points and wins as they are.
    static std::string formatValue(const Board& board, long value);

private:
    void addRow(Build& b, const Row& row, float y);

    std::function<std::string()> playerSource_;
    Source source_;
    Board board_;
    std::string player_;
    View view_;
};
