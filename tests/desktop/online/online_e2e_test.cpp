// Two lumivale processes and a real lumivale-server on loopback: the games
// sign in through the service, quick-match, race through its relay and
// find the result on the world board; a server killed mid-race ends the
// race on both sides as a lost connection, not a hang; the record follows
// the account to another computer; runs go on the world boards, verified.
#include <netinet/in.h>
#include <sys/socket.h>

#include "desktop/online/OnlineClient.h"
#include "game/rules/PlayRules.h"
#include "game/rules/ReplayFile.h"
#include "tests/desktop/race/RaceProcess.h"

namespace {

using namespace raceprocess;

int freeTcpPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// One lumivale-server on its own SQLite store, plain HTTP on loopback.
class Server {
public:
    explicit Server(const std::string& dir) : dir_(dir) {
        fs::create_directories(dir_);
        port_ = freeTcpPort();
        relay_ = freePort();
        pid_ = fork();
        if (pid_ == 0) {
            const std::string listen = "127.0.0.1:" + std::to_string(port_);
            const std::string relay = "127.0.0.1:" + std::to_string(relay_);
            FILE* log = std::fopen((dir_ + "/server.log").c_str(), "w");
            if (log) {
                dup2(fileno(log), 1);
                dup2(fileno(log), 2);
            }
            // The game's own level files: runs are played again on them.
            const std::string levels = std::string(LUMIVALE_TEST_SOURCE_DIR) + "/assets/leveldata";
            execl(LUMIVALE_SERVER_EXE, LUMIVALE_SERVER_EXE, "--listen", listen.c_str(), "--relay-listen", relay.c_str(),
                  "--data-dir", dir_.c_str(), "--levels", levels.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Server() { kill(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    std::string log() const { return readText(dir_ + "/server.log"); }
    // Answers the health check.
    bool up() {
        lv::HttpResponse got;
        bool done = false;
        lv::Http::instance().get(url() + "/healthz", [&](const lv::HttpResponse& r) {
            got = r;
            done = true;
        });
        while (!done) {
            lv::Http::instance().poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return got.ok();
    }

private:
    std::string dir_;
    int port_ = 0, relay_ = 0;
    pid_t pid_ = 0;
};

// A player of the service whose account the game made and kept.
struct Account {
    std::string id, secret;
};
Account accountOf(const std::string& dataDir, const std::string& server) {
    PlatformStore store;
    store.open(dataDir + "platform.db");
    const std::string code = store.getSetting("online_account:" + server);
    const size_t dot = code.find('.');
    return dot == std::string::npos ? Account{} : Account{code.substr(0, dot), code.substr(dot + 1)};
}

// GET `path` as the player; the answer's object (null when it failed).
Json::Value ask(const std::string& server, const Account& who, const std::string& path) {
    OnlineClient client;
    client.setServer(server);
    client.setCredentials(who.id, who.secret);
    Json::Value out;
    bool done = false;
    client.call("GET", path, nullptr, true, [&](const OnlineClient::Answer& a) {
        out = a.body;
        done = true;
    });
    while (!done) {
        lv::Http::instance().poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return out;
}

// A won game of `setup` played along the maze's route by the rules alone,
// as the game would have recorded it; `idle` seconds pass before the first
// move.
Replay routeGame(const PlaySetup& setup, float idle = 0) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/assets/leveldata/level%03d.dat", LUMIVALE_TEST_SOURCE_DIR, setup.level);
    std::ifstream in(name, std::ios::binary);
    const std::vector<uint8_t> level((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PlayRules rules(setup, level);
    const float frame = 1.0f / 60;
    for (int i = 0; i < 1000 && !rules.isStarted(); ++i) rules.advance(frame);
    for (int i = 0; i < int(idle * 60); ++i) rules.advance(frame);
    for (const FigureRun& r : routeRuns(setup.level)) {
        rules.move(r.direction);
        for (int i = 0; i < 10000 && rules.isRunning(); ++i) rules.advance(frame);
    }
    for (int i = 0; i < 10000 && !rules.isFinished(); ++i) rules.advance(frame);
    EXPECT_TRUE(rules.isWon());
    return rules.replay();
}

void writeReplay(const std::string& path, const Replay& replay) {
    fs::create_directories(fs::path(path).parent_path());
    const std::vector<uint8_t> bytes = encodeReplay(replay);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class OnlineEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("lumivale-online-" + std::to_string(getpid()));
        fs::remove_all(root_);
        server_ = std::make_unique<Server>(root() + "/server");
        ASSERT_TRUE(waitFor([&] { return server_->up(); }, std::chrono::seconds(30))) << server_->log();
    }
    void TearDown() override {
        server_.reset();
        // LV_KEEP_TEST_FOLDERS=1 keeps them to look at the screenshots.
        if (HasFailure() || std::getenv("LV_KEEP_TEST_FOLDERS"))
            std::fprintf(stderr, "The players' folders are kept in %s\n", root_.c_str());
        else
            fs::remove_all(root_);
    }
    std::string root() const { return root_.string(); }
    // A player who signed in before: the game signs in through the service
    // by itself when it starts, making the account.
    void signedInBefore(Player& p) {
        PlatformStore store;
        store.open(p.dir() + "platform.db");
        store.setSetting("signed_in", "1");
    }
    // The two quick-match through the service and meet in a race where
    // neither moves; returns once both games have started it.
    void standingRace(Player& hana, Player& jun);
    fs::path root_;
    std::unique_ptr<Server> server_;
};

// Past the logo and the first start's help screen (back), the race page
// (R), its first choice, Quick match (the first key shows the focus on it,
// Enter presses it; a screenshot then tells the test that this player has
// asked); then, once the two are paired and meet, the game's invitation,
// which Enter accepts. Each step waits (until) for the screen it acts on,
// never for a guess of how long the other game or the service takes.
std::string quickMatch(const Player& p) {
    std::ostringstream s;
    s << "until HelpScene\nkey back\nuntil scene=MainLayer\nwait 0.5s\nkey r\nuntil overlay=race\nwait 0.5s\n"
         "key down\nkey enter\nscreenshot "
      << p.shot("asked") << "\nuntil ChoicePopup 120s\nwait 0.3s\nkey enter\n";
    return s.str();
}

// The first to ask waits and hosts: Hana starts, and Jun only once Hana's
// report shows she has asked.
void startBoth(Player& hana, const std::string& hanaScript, std::vector<std::string> hanaArgs, Player& jun,
               const std::string& junScript, std::vector<std::string> junArgs) {
    hanaArgs.insert(hanaArgs.end(), {"--report", hana.dir() + "report.txt"});
    hana.start(hanaScript, hanaArgs);
    EXPECT_TRUE(
        waitFor([&] { return readText(hana.dir() + "report.txt").find(hana.shot("asked")) != std::string::npos; },
                std::chrono::seconds(120)))
        << readText(hana.dir() + "log.txt");
    jun.start(junScript, junArgs);
}

void OnlineEndToEnd::standingRace(Player& hana, Player& jun) {
    startBoth(hana, quickMatch(hana) + "wait 600s\nquit\n", {"--server", server_->url()}, jun,
              quickMatch(jun) + "wait 600s\nquit\n", {"--server", server_->url()});
    auto started = [&](const Player& p) { return readText(p.trace()).find("\n9 ") != std::string::npos; };
    ASSERT_TRUE(waitFor([&] { return started(hana) && started(jun); }, std::chrono::seconds(90)))
        << readText(hana.trace()) << "\n--\n"
        << readText(jun.trace()) << server_->log();
}

TEST_F(OnlineEndToEnd, TwoGamesQuickMatchRaceThroughTheRelayAndTheWinnerIsOnTheBoard) {
    const std::vector<FigureRun> runs = routeRuns(kLevel);
    ASSERT_FALSE(runs.empty());
    Player hana(root(), "Hana", "KR"), jun(root(), "Jun", "JP");
    signedInBefore(hana);
    signedInBefore(jun);
    float seconds = 0;
    std::ostringstream host;
    // The race is under way once its layer is on screen; the first move can
    // be made 1.2 s of the game's time after that.
    host << quickMatch(hana) << "until RaceLayer\nwait 2s\nscreenshot " << hana.shot("racing") << "\n"
         << followTheRoute(runs, seconds) << "until GameoverLayer\nscreenshot " << hana.shot("result") << "\nquit\n";
    std::ostringstream joiner;
    joiner << quickMatch(jun) << "until RaceLayer\nwait 2s\nscreenshot " << jun.shot("racing") << "\nwait 600s\nquit\n";

    startBoth(hana, host.str(), {"--server", server_->url()}, jun, joiner.str(),
              {"--server", server_->url(), "--screenshot", jun.shot("result")});
    EXPECT_EQ(hana.wait(std::chrono::seconds(int(seconds) + 150)), 0) << readText(hana.dir() + "log.txt");
    auto told = [&] { return readText(jun.trace()).find("\n14\n") != std::string::npos; };
    EXPECT_TRUE(waitFor(told, std::chrono::seconds(60))) << readText(jun.trace()) << server_->log();
    EXPECT_TRUE(waitFor([&] { return storedCount(jun.dir(), "loseCount") == 1; }, std::chrono::seconds(60)));
    jun.kill(SIGTERM);
    EXPECT_EQ(jun.wait(std::chrono::seconds(30)), 0) << readText(jun.dir() + "log.txt");

    // Both met under the names they chose, through the relay.
    const std::string hostTrace = readText(hana.trace());
    EXPECT_NE(hostTrace.find("76 Jun"), std::string::npos) << hostTrace;
    EXPECT_NE(readText(jun.trace()).find("76 Hana"), std::string::npos);
    EXPECT_EQ(storedCount(hana.dir(), "winCount"), 1);

    // The service saw the race: the winner tops the race-wins board, which
    // both see alike; the loser's record holds the loss.
    const Account hanaAccount = accountOf(hana.dir(), server_->url());
    const Account junAccount = accountOf(jun.dir(), server_->url());
    ASSERT_FALSE(hanaAccount.id.empty());
    ASSERT_FALSE(junAccount.id.empty());
    for (const Account& who : {hanaAccount, junAccount}) {
        const Json::Value board = ask(server_->url(), who, "/v1/boards/race-wins");
        ASSERT_TRUE(board["top"].isArray()) << board.toStyledString();
        ASSERT_GE(board["top"].size(), 1u);
        EXPECT_EQ(board["top"][0]["player"].asString(), hanaAccount.id);
        EXPECT_EQ(board["top"][0]["name"].asString(), "Hana");
        EXPECT_EQ(board["top"][0]["value"].asInt(), 1);
        EXPECT_EQ(board["top"][0]["rank"].asInt(), 1);
    }
    EXPECT_EQ(ask(server_->url(), junAccount, "/v1/me")["race_losses"].asInt(), 1);
}

TEST_F(OnlineEndToEnd, AServerKilledMidRaceEndsTheRaceOnBothSidesAsALostConnection) {
    Player hana(root(), "Hana", "KR"), jun(root(), "Jun", "JP");
    signedInBefore(hana);
    signedInBefore(jun);
    // Neither moves: the race is under way when the server goes.
    ASSERT_NO_FATAL_FAILURE(standingRace(hana, jun));
    server_->kill();
    const auto killedAt = Clock::now();
    auto lost = [&](const Player& p) { return readText(p.trace()).find("\n78\n") != std::string::npos; };
    EXPECT_TRUE(waitFor([&] { return lost(hana) && lost(jun); }, std::chrono::seconds(30)))
        << readText(hana.trace()) << "\n--\n"
        << readText(jun.trace());
    EXPECT_LT(Clock::now() - killedAt, std::chrono::seconds(15)) << "the relay's silence ends the race soon";
    // Neither hangs: both end when told.
    hana.kill(SIGTERM);
    jun.kill(SIGTERM);
    EXPECT_EQ(hana.wait(std::chrono::seconds(30)), 0) << readText(hana.dir() + "log.txt");
    EXPECT_EQ(jun.wait(std::chrono::seconds(30)), 0) << readText(jun.dir() + "log.txt");
}

TEST_F(OnlineEndToEnd, APlayerWhoVanishesMidRaceLeavesTheOtherTheWinner) {
    Player hana(root(), "Hana", "KR"), jun(root(), "Jun", "JP");
    signedInBefore(hana);
    signedInBefore(jun);
    ASSERT_NO_FATAL_FAILURE(standingRace(hana, jun));
    // Jun's game is gone without a word: the relay's time-out tells Hana.
    jun.kill(SIGKILL);
    auto left = [&] { return readText(hana.trace()).find("\n13\n") != std::string::npos; };
    EXPECT_TRUE(waitFor(left, std::chrono::seconds(30))) << readText(hana.trace());
    EXPECT_EQ(readText(hana.trace()).find("\n78\n"), std::string::npos) << "the service is still there";
    EXPECT_TRUE(waitFor([&] { return storedCount(hana.dir(), "winCount") == 1; }, std::chrono::seconds(60)));
    hana.kill(SIGTERM);
    EXPECT_EQ(hana.wait(std::chrono::seconds(30)), 0) << readText(hana.dir() + "log.txt");
}

// The record and the achievements kept by the service follow the account:
// a second computer that holds the account's code (as the side panel's
// import leaves it) gets the wins and losses and the achievements back.
TEST_F(OnlineEndToEnd, TheRecordAndTheAchievementsFollowTheAccountToAnotherComputer) {
    // Races played before the service was named: the game's counts, and the
    // record it handed its platform after each.
    Player first(root(), "Mina", "FR");
    signedInBefore(first);
    lv::Files::instance().setWritableDir(first.dir());
    lv::Settings& settings = lv::Settings::instance();
    settings.close();
    settings.setInt("winCount", 7);
    settings.setInt("loseCount", 2);
    settings.close();
    {
        PlatformStore store;
        store.open(first.dir() + "platform.db");
        store.saveCloud(7, 2);
        store.unlockAchievement(47);
    }
    const std::string script = "until HelpScene\nkey back\nwait 600s\nquit\n";
    first.start(script, {"--server", server_->url()});
    Account mina;
    auto upThere = [&] {
        if (mina.id.empty()) mina = accountOf(first.dir(), server_->url());
        if (mina.id.empty()) return false;
        const Json::Value record = ask(server_->url(), mina, "/v1/me/record");
        const Json::Value& won = record["achievements"];
        return record["wins"].asInt() == 7 && record["losses"].asInt() == 2 && won.isArray() && won.size() == 1 &&
               won[0].asInt() == 47;
    };
    EXPECT_TRUE(waitFor(upThere, std::chrono::seconds(60))) << server_->log();
    first.kill(SIGTERM);
    EXPECT_EQ(first.wait(std::chrono::seconds(30)), 0) << readText(first.dir() + "log.txt");

    Player second(root(), "Mina2", "FR");
    signedInBefore(second);
    {
        PlatformStore store;
        store.open(second.dir() + "platform.db");
        store.setSetting("online_account:" + server_->url(), mina.id + "." + mina.secret);
    }
    second.start(script, {"--server", server_->url()});
    auto back = [&] {
        PlatformStore store;
        store.open(second.dir() + "platform.db");
        return storedCount(second.dir(), "winCount") == 7 && storedCount(second.dir(), "loseCount") == 2 &&
               store.achievement(47).unlocked;
    };
    EXPECT_TRUE(waitFor(back, std::chrono::seconds(60))) << readText(second.dir() + "log.txt");
    EXPECT_EQ(accountOf(second.dir(), server_->url()).id, mina.id) << "no new account was made";
    second.kill(SIGTERM);
    EXPECT_EQ(second.wait(std::chrono::seconds(30)), 0) << readText(second.dir() + "log.txt");
}

// The runs the games keep go up with their replays, and the service plays
// them again: two time-attack clears stand on the world board in the order
// of their times, each with its rank, and a run whose moves were forged is
// refused and on no board.
TEST_F(OnlineEndToEnd, ClearsGoOnTheWorldBoardWithTheirRanksAndAForgedRunIsRefused) {
    ASSERT_NE(server_->log().find("\"verifier\":true"), std::string::npos) << server_->log();
    PlaySetup attack;
    attack.mode = GameMode::TimeAttack;
    attack.level = 734;
    const Replay quick = routeGame(attack);
    const Replay slow = routeGame(attack, 2.0f);
    ASSERT_GT(slow.outcome.clearTime, quick.outcome.clearTime + 1.5f);
    PlaySetup stage;
    stage.mode = GameMode::Stage;
    stage.level = kLevel;
    Replay forged = routeGame(stage);
    // The second move claimed to end one cell short of where the maze sends it.
    ASSERT_GE(forged.inputs.size(), 2u);
    forged.inputs[1].toX += forged.inputs[1].toX > 0 ? -1 : 1;

    Player hana(root(), "Hana", "KR"), jun(root(), "Jun", "JP");
    signedInBefore(hana);
    signedInBefore(jun);
    writeReplay(hana.dir() + "replays/time-attack.lvr", slow);
    writeReplay(hana.dir() + "replays/stage-0051.lvr", forged);
    writeReplay(jun.dir() + "replays/time-attack.lvr", quick);
    const std::string script = "until HelpScene\nkey back\nwait 600s\nquit\n";
    hana.start(script, {"--server", server_->url()});
    jun.start(script, {"--server", server_->url()});
    // An empty outbox alone says nothing: it is empty too before the game
    // first looks for runs. Done is when the two clears stand on the board
    // and Hana's game was told of the forged one.
    auto sent = [&](Player& p) {
        const std::string outbox = p.dir() + "outbox/";
        return !accountOf(p.dir(), server_->url()).id.empty() && fs::exists(outbox) && fs::is_empty(outbox);
    };
    auto settled = [&] {
        if (!sent(hana) || !sent(jun)) return false;
        if (readText(hana.dir() + "log.txt").find("refused run") == std::string::npos) return false;
        const Json::Value b = ask(server_->url(), accountOf(hana.dir(), server_->url()), "/v1/boards/time-attack");
        return b["top"].size() == 2u;
    };
    EXPECT_TRUE(waitFor(settled, std::chrono::seconds(60))) << server_->log();
    for (Player* p : {&hana, &jun}) {
        p->kill(SIGTERM);
        EXPECT_EQ(p->wait(std::chrono::seconds(30)), 0) << readText(p->dir() + "log.txt");
    }
    EXPECT_NE(readText(hana.dir() + "log.txt").find("refused run"), std::string::npos)
        << readText(hana.dir() + "log.txt");

    const Account me = accountOf(hana.dir(), server_->url());
    const Json::Value board = ask(server_->url(), me, "/v1/boards/time-attack");
    ASSERT_TRUE(board["me"].isObject()) << board.toStyledString();
    EXPECT_EQ(board["me"]["rank"].asInt(), 2);
    EXPECT_EQ(board["me"]["value"].asInt(), int(slow.outcome.clearTime * 1000));
    ASSERT_EQ(board["top"].size(), 2u) << board.toStyledString();
    EXPECT_EQ(board["top"][0]["name"].asString(), "Jun");
    EXPECT_EQ(board["top"][0]["value"].asInt(), int(quick.outcome.clearTime * 1000));
    EXPECT_EQ(board["top"][1]["name"].asString(), "Hana");
    const Json::Value stageBoard = ask(server_->url(), me, "/v1/boards/stage-" + std::to_string(kLevel));
    EXPECT_TRUE(stageBoard["me"].isNull()) << "the forged run is on no board";
    EXPECT_EQ(stageBoard["top"].size(), 0u);

    // The game's own board page shows the same two, Hana's line marked:
    // past the help and the day's gift (Enter takes it), the menu's board
    // button (the middle one's place is empty: no catalogue here).
    const std::string report = hana.dir() + "report.txt";
    hana.start(
        "until HelpScene\nkey back\nuntil AttendancePopup\nwait 0.5s\nkey enter\nwait 1s\ntap 312 150\n"
        "until overlay=leaderboards\nwait 2s\nscreenshot " +
            hana.shot("board") + "\nquit\n",
        {"--server", server_->url(), "--report", report});
    EXPECT_EQ(hana.wait(std::chrono::seconds(60)), 0) << readText(hana.dir() + "log.txt");
    EXPECT_NE(readText(report).find("overlay=leaderboards"), std::string::npos) << readText(report);
}

}  // namespace
