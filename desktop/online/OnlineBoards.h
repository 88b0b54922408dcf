// The world leaderboards as the overlay's page shows them, fetched from the
// games service (GET /v1/boards/BOARD) when the page asks and kept until it
// asks again.
//
//   OnlineBoards boards(client);
//   boards.fetch(board);                  // the page opened or changed tab
//   View v = boards.view(board, localBest);   // Loading, Ready or Offline
//
// Everything in an answer is outside input: entries without the members
// the contract gives them, or of the wrong types, are left out; names are
// cut to a length a plate can show, ranks and values must be positive.
#pragma once

#include <json/json.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktop/online/OnlineClient.h"
#include "desktop/platform/PlatformOverlayLeaderboardPage.h"

class OnlineBoards {
public:
    using Board = PlatformOverlayLeaderboardPage::Board;
    using View = PlatformOverlayLeaderboardPage::View;
    static constexpr size_t kMaxRows = 100;
    static constexpr size_t kNameRoom = 64;

    explicit OnlineBoards(OnlineClient& client);

    // `done` hears whether the service answered.
    void fetch(const Board& board, std::function<void(bool reached)> done = {});
    // What is known of the board; `local` is this computer's best, shown
    // while the service cannot be reached.
    View view(const Board& board, const View& local) const;
    // The stored run behind the board's best value, "" when none.
    std::string bestRun(const Board& board) const;
    // The replay of a stored run (GET /v1/runs/RUN), for a ghost; nothing
    // when the service did not give one (`reached` says whether it answered).
    void fetchRun(const std::string& run,
                  std::function<void(std::optional<std::vector<uint8_t>> replay, bool reached)> done);
    void clear();

    // "time-attack", "dark", "race-wins", "stage-7".
    static std::string name(const Board& board);
    // The answer of GET /v1/boards/BOARD as rows; `me` is this player's id.
    static View parse(const Json::Value& answer, const std::string& me, std::string* bestRun = nullptr);

private:
    struct Known {
        bool loading = false;
        bool offline = false;
        bool ready = false;
        View view;
        std::string bestRun;
        unsigned request = 0;
    };

    OnlineClient& client_;
    std::map<std::string, Known> boards_;
};
