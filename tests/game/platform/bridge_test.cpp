#include <climits>
#include <functional>
#include <set>

#include "engine/Director.h"
#include "game/platform/Adapter.h"
#include "game/platform/JNIManager.h"
#include "game/platform/PlatformEntries.h"
#include "tests/game/platform/PlatformFixture.h"

namespace {

using Form = PlatformRequest::Form;

// Every request code of the outgoing table.
const std::vector<int> kListedCodes = [] {
    std::vector<int> c = {0,  1,  4,  5,  10, 11, 15, 22, 23,  51,  56,  62,  64,  66,  67,  68,  69,  70, 71,
                          72, 73, 75, 77, 79, 80, 81, 82, 103, 104, 106, 108, 115, 116, 117, 118, 119, 137};
    // The two loops add the achievement codes that form unbroken ranges. 51 belongs to them too
    // but already stands in the list above.
    for (int a = 30; a <= 50; ++a) c.push_back(a);
    for (int a = 109; a <= 114; ++a) c.push_back(a);
    return c;
}();

class BridgeTest : public PlatformTest {
protected:
    // The base class prepares the data folder and the managers first, then the recorder is
    // installed. The base teardown takes it out again while this member still exists.
    void SetUp() override {
        PlatformTest::SetUp();
        setPlatformLayer(&recorder_);
    }
    RecordingLayer recorder_;
};

TEST_F(BridgeTest, EachFormHandsOneRequestWithItsValues) {
    JNIManager* j = JNIManager::Instance();
    const struct {
        const char* name;
        std::function<void()> call;
        Form form;
        int code;
        std::vector<int> ints;
        std::vector<std::string> texts;
    } cases[] = {
        {"cpp2java", [&] { j->cpp2java(JNIType::SHARE); }, Form::Plain, 75, {}, {}},
        {"cpp2javaInteger", [&] { j->cpp2javaInteger(JNIType::BEST_TIME, 61250); }, Form::Integer, 104, {61250}, {}},
        {"cpp2javaInteger2",
         [&] { j->cpp2javaInteger2(JNIType::CLOUD_RECORD, 12, 5); },
         Form::Integer2,
         56,
         {12, 5},
         {}},
        {"cpp2javaString",
         [&] { j->cpp2javaString(JNIType::STORE_PAGE, "com.quintar.lumivale"); },
         Form::String,
         62,
         {},
         {"com.quintar.lumivale"}},
        {"cpp2javaString3",
         [&] { j->cpp2javaString3(JNIType::USAGE_EVENT, "MainLayer", "SELECT", "SHARED"); },
         Form::String3,
         67,
         {},
         {"MainLayer", "SELECT", "SHARED"}},
        {"cpp2javaSendPosition",
         [&] { j->cpp2javaSendPosition(JNIType::SEND_POSITION, 3, 9, 4); },
         Form::Position,
         11,
         {3, 9, 4},
         {}},
        {"Adapter plain", [] { Adapter::getInstance()->send(MESSAGE::NOTICE_INTRO_END); }, Form::Plain, 137, {}, {}},
        {"Adapter integer",
         [] { Adapter::getInstance()->send(MESSAGE::DARK_POINTS, 4321); },
         Form::Integer,
         115,
         {4321},
         {}},
        {"Adapter text",
         [] { Adapter::getInstance()->send(MESSAGE::STORE_PAGE, "com.other.app"); },
         Form::String,
         62,
         {},
         {"com.other.app"}},
        {"Adapter three texts",
         [] { Adapter::getInstance()->send(MESSAGE::USAGE_EVENT, "CROSSIMAGE", "VIEW", "mainmenu/mainmenu_more.png"); },
         Form::String3,
         67,
         {},
         {"CROSSIMAGE", "VIEW", "mainmenu/mainmenu_more.png"}},
        {"UTF-8 text unchanged",
         [&] { j->cpp2javaString(JNIType::STORE_PAGE, "\xEB\xAF\xB8\xEB\xA1\x9C"); },
         Form::String,
         62,
         {},
         {"\xEB\xAF\xB8\xEB\xA1\x9C"}},
    };
    for (const auto& c : cases) {
        recorder_.requests.clear();
        c.call();
        ASSERT_EQ(recorder_.requests.size(), 1u) << c.name;
        const PlatformRequest& r = recorder_.requests[0];
        EXPECT_EQ(r.form, c.form) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(r.ints, c.ints) << c.name;
        EXPECT_EQ(r.texts, c.texts) << c.name;
    }
}

TEST_F(BridgeTest, EveryListedCodePassesBothPathsUnchanged) {
    // Code 70 is in the list, and its plain form passes only after the review prompt was shown.
    PlayerInfo::getInstance()->setReviewPopup();
    for (int code : kListedCodes) {
        recorder_.requests.clear();
        JNIManager::Instance()->cpp2java(static_cast<JNIType::Type>(code));
        // Both enums are cast from the same number, so the two paths must agree on the code for
        // each entry.
        Adapter::getInstance()->send(static_cast<MESSAGE>(code));
        EXPECT_EQ(recorder_.codes(), (std::vector<int>{code, code})) << code;
    }
}

TEST_F(BridgeTest, BetweenGamesNoticeWaitsForTheReviewPrompt) {
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_BREAK);
    Adapter::getInstance()->send(MESSAGE::NOTICE_BREAK);
    EXPECT_TRUE(recorder_.requests.empty());
    // Only the plain form is filtered, on either path.
    const auto notice = JNIType::NOTICE_BREAK;
    // Four calls through the bridge and three through the adapter, which makes the seven requests
    // expected below.
    const std::function<void()> otherForms[] = {
        [&] { JNIManager::Instance()->cpp2javaInteger(notice, 1); },
        [&] { JNIManager::Instance()->cpp2javaInteger2(notice, 1, 2); },
        [&] { JNIManager::Instance()->cpp2javaString(notice, "a"); },
        [&] { JNIManager::Instance()->cpp2javaString3(notice, "a", "b", "c"); },
        [] { Adapter::getInstance()->send(MESSAGE::NOTICE_BREAK, 1); },
        [] { Adapter::getInstance()->send(MESSAGE::NOTICE_BREAK, "a"); },
        [] { Adapter::getInstance()->send(MESSAGE::NOTICE_BREAK, "a", "b", "c"); },
    };
    for (const auto& send : otherForms) send();
    // The parentheses matter: they make seven elements of value 70, while braces would make the
    // two elements 7 and 70.
    EXPECT_EQ(recorder_.codes(), std::vector<int>(7, 70));

    recorder_.requests.clear();
    PlayerInfo::getInstance()->setReviewPopup();
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_BREAK);
    Adapter::getInstance()->send(MESSAGE::NOTICE_BREAK);
    // Exactly two, the ones just sent. The two refused at the start were dropped and do not follow
    // once the prompt has been shown.
    EXPECT_EQ(recorder_.codes(), (std::vector<int>{70, 70}));
    EXPECT_EQ(recorder_.requests[1].form, Form::Plain);
}

TEST_F(BridgeTest, PositionsGoOutOnlyAsCode11) {
    // Tries the codes from 0 to 200 except 11, whose passing is covered by the table of forms.
    for (int code = 0; code <= 200; ++code)
        if (code != 11) JNIManager::Instance()->cpp2javaSendPosition(static_cast<JNIType::Type>(code), 1, 2, 3);
    EXPECT_TRUE(recorder_.requests.empty());
}

// A null text threw from inside the bridge; it is no text, and the request
// is dropped, through the bridge and through the adapter alike.
TEST_F(BridgeTest, RequestsWithANullTextAreDropped) {
    auto* jni = JNIManager::Instance();
    EXPECT_NO_THROW(jni->cpp2javaString(JNIType::STORE_PAGE, nullptr));
    EXPECT_NO_THROW(jni->cpp2javaString3(JNIType::USAGE_EVENT, nullptr, "b", "c"));
    EXPECT_NO_THROW(jni->cpp2javaString3(JNIType::USAGE_EVENT, "a", nullptr, "c"));
    EXPECT_NO_THROW(jni->cpp2javaString3(JNIType::USAGE_EVENT, "a", "b", nullptr));
    EXPECT_NO_THROW(Adapter::getInstance()->send(MESSAGE::USAGE_EVENT, nullptr, nullptr, nullptr));
    EXPECT_TRUE(recorder_.requests.empty());
    // An empty text is still a text.
    jni->cpp2javaString3(JNIType::USAGE_EVENT, "", "", "");
    EXPECT_EQ(recorder_.requests.size(), 1u);
}

TEST_F(BridgeTest, WithoutALayerRequestsGoNowhere) {
    // The recorder is taken out, so the calls have no receiver. They must return quietly, and the
    // recorder must stay empty.
    setPlatformLayer(nullptr);
    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    JNIManager::Instance()->cpp2javaString3(JNIType::USAGE_EVENT, "a", "b", "c");
    Adapter::getInstance()->send(MESSAGE::SOCIAL_PAGE);
    EXPECT_TRUE(recorder_.requests.empty());
}

TEST_F(BridgeTest, AdapterCanBeReleasedAndMadeAgain) {
    Adapter::getInstance();
    Adapter::removeInstance();
    // The second release finds no instance and must do no harm.
    Adapter::removeInstance();
    Adapter::getInstance()->send(MESSAGE::VIDEO_CHANNEL);
    // The new adapter reaches the layer installed before the old one was released, so the layer
    // does not have to be set again.
    EXPECT_EQ(recorder_.codes(), std::vector<int>{117});
}

// --- incoming ---------------------------------------------------------------

struct Incoming {
    // One incoming call with its surroundings: arrange usually sets the opposite of the expected
    // result, so that check proves the call made the change. An empty arrange relies on the state
    // left by the cases before it.
    std::string name;
    std::function<void()> arrange;
    std::function<void()> call;
    std::function<void()> check;
};

// The environment and class arguments are null, because the entry points are called as plain
// functions without a Java machine.
void receive(int code) { Java_com_quintar_utils_JNIManager_receive(nullptr, nullptr, code); }
void receiveChar(int code, const char* t) { Java_com_quintar_utils_JNIManager_receiveChar(nullptr, nullptr, code, t); }

TEST_F(BridgeTest, EveryListedIncomingCodeHasItsEffect) {
    GameManager* g = GameManager::getInstance();
    PlayerInfo* p = PlayerInfo::getInstance();
    auto runningRace = [g] {
        g->setNetWork(true);
        g->resetGame();
    };
    std::vector<Incoming> cases = {
        {"receive 1", [p] { p->setGPlusLogInState(true); }, [] { receive(JNIReceive::SIGNED_OUT); },
         [p] { EXPECT_FALSE(p->isLoginGPlus()); }},
        {"receive 3", [p] { p->setGPlusLogInState(true); }, [] { receive(JNIReceive::SIGN_IN_FAILED); },
         [p] { EXPECT_FALSE(p->isLoginGPlus()); }},
        {"receive 2", [p] { p->setGPlusLogInState(false); }, [] { receive(JNIReceive::SIGNED_IN); },
         [p] { EXPECT_TRUE(p->isLoginGPlus()); }},
        {"receive 13", runningRace, [] { receive(JNIReceive::OPPONENT_LEFT); },
         [g] { EXPECT_TRUE(g->isEnemyLeft() && g->isWin() && g->isFinishGame() && !g->isPlaying()); }},
        {"receive 14", runningRace, [] { receive(JNIReceive::OPPONENT_FINISHED); },
         [g] { EXPECT_TRUE(g->isFinishGame() && !g->isPlaying() && !g->isWin()); }},
        {"receive 16", runningRace, [] { receive(JNIReceive::APP_PAUSED); },
         [g] { EXPECT_TRUE(g->isPause() && g->isFinishGame() && !g->isWin()); }},
        {"receive 19", [g] { g->setStartStartPosition(); }, [] { receive(JNIReceive::START_AT_FINISH); },
         [g] { EXPECT_TRUE(g->getStartFinishPosition()); }},
        {"receive 20", [g] { g->setStartFinishPosition(); }, [] { receive(JNIReceive::START_AT_START); },
         [g] { EXPECT_FALSE(g->getStartFinishPosition()); }},
        {"receive 24", runningRace, [] { receive(JNIReceive::MATCH_WON); },
         [g] { EXPECT_TRUE(g->isWin() && g->isFinishGame() && !g->isPlaying()); }},
        {"receive 59", [p] { p->setFacebookLoginState(false); }, [] { receive(JNIReceive::SOCIAL_SIGNED_IN); },
         [p] { EXPECT_TRUE(p->isLoginFacebook()); }},
        {"receive 60", [p] { p->setFacebookLoginState(true); }, [] { receive(JNIReceive::SOCIAL_SIGNED_OUT); },
         [p] { EXPECT_FALSE(p->isLoginFacebook()); }},
        {"receive 78",
         [g] {
             g->setEnemyLeft(false);
             g->setNetWork(true);
             g->resetGame();
             g->setWin();
         },
         [] { receive(JNIReceive::CONNECTION_LOST); },
         [g] { EXPECT_TRUE(g->isEnemyLeft() && g->isFinishGame() && !g->isPlaying() && g->isWin()); }},
        {"receive 79",
         [g] {
             g->sendPing();
             g->increaseLatenctTime();
         },
         [] { receive(JNIReceive::PING_ANSWERED); },
         [g] {
             EXPECT_TRUE(g->isReceivedPing());
             EXPECT_EQ(g->getLatencyTime(), 0);
         }},
        {"receive 105", [g] { g->setGPlusTouchAble(false); }, [] { receive(JNIReceive::MENUS_ENABLED); },
         [g] { EXPECT_TRUE(g->isGPlusTouchAble()); }},
        {"receive 119", [g] { g->setGameMode(GameMode::Stage); }, [] { receive(JNIReceive::MATCH_IS_DARK); },
         [g] { EXPECT_EQ(g->getGameMode(), GameMode::Dark); }},
        {"position 12", [g] { g->setEnemyPosition(0, 0, 0); },
         [] {
             Java_com_quintar_utils_JNIManager_java2cppReceivePosition(nullptr, nullptr, JNIReceive::OPPONENT_POSITION,
                                                                       5, 7, 3);
         },
         [g] {
             EXPECT_EQ(g->getEnemyX(), 5);
             EXPECT_EQ(g->getEnemyY(), 7);
             EXPECT_EQ(g->getEnemyV(), 3);
         }},
        {"int 27", [g] { g->setEnemyWinCount(0); },
         [] { Java_com_quintar_utils_JNIManager_java2cppInt(nullptr, nullptr, JNIReceive::OPPONENT_WINS, 41); },
         [g] { EXPECT_EQ(g->getEnemyWinCount(), 41); }},
        {"int 28", [g] { g->setEnemyLoseCount(0); },
         [] { Java_com_quintar_utils_JNIManager_java2cppInt(nullptr, nullptr, JNIReceive::OPPONENT_LOSSES, 17); },
         [g] { EXPECT_EQ(g->getEnemyLoseCount(), 17); }},
        {"int2 58 raises", [] {},
         [] { Java_com_quintar_utils_JNIManager_java2cppInt2(nullptr, nullptr, JNIReceive::CLOUD_RECORD, 12, 5); },
         [p] {
             EXPECT_EQ(p->getWinCount(), 12);
             EXPECT_EQ(p->getLoseCount(), 5);
         }},
        {"int2 58 never lowers",
         [] { Java_com_quintar_utils_JNIManager_java2cppInt2(nullptr, nullptr, JNIReceive::CLOUD_RECORD, 20, 2); },
         [] { Java_com_quintar_utils_JNIManager_java2cppInt2(nullptr, nullptr, JNIReceive::CLOUD_RECORD, 3, 1); },
         [p] {
             EXPECT_EQ(p->getWinCount(), 20);
             EXPECT_EQ(p->getLoseCount(), 5);
         }},
        {"char 29", [g] { g->setInvited(false); }, [] { receiveChar(JNIReceive::OPPONENT_NAME, "Mina"); },
         [g] {
             EXPECT_STREQ(g->getEnemyName(), "Mina");
             EXPECT_FALSE(g->isInvited());
         }},
        {"char 73", [] {}, [] { receiveChar(JNIReceive::COUNTRY, "de"); },
         [g] { EXPECT_STREQ(g->getMyCountry(), "de"); }},
        {"char 74", [] {}, [] { receiveChar(JNIReceive::OPPONENT_COUNTRY, "kr"); },
         [g] { EXPECT_STREQ(g->getEnemyCountry(), "kr"); }},
        {"char 76", [g] { g->setInvited(false); }, [] { receiveChar(JNIReceive::INVITATION, "Jun"); },
         [g] {
             EXPECT_STREQ(g->getEnemyName(), "Jun");
             EXPECT_TRUE(g->isInvited());
         }},
        {"char 80", [] {}, [] { receiveChar(JNIReceive::LANGUAGE, "ja_JP"); },
         [g] { EXPECT_STREQ(g->getLanguage(), "ja"); }},
        {"char 81", [] {}, [] { receiveChar(JNIReceive::VERSION_NAME, "1.0.3"); },
         [g] { EXPECT_STREQ(g->getVersionName(), "1.0.3"); }},
        {"char 142", [] {}, [] { receiveChar(JNIReceive::PLAYER_NAME, "Hana"); },
         [g] {
             EXPECT_STREQ(g->getMyName(), "Hana");
             EXPECT_STREQ(g->getEnemyName(), "Jun");
         }},
    };
    for (int code = JNIType::ACHI_1STAGE; code <= JNIType::ACHI_1000WIN; ++code)
        cases.push_back({"receive " + std::to_string(code), [] {}, [code] { receive(code); },
                         [code] { EXPECT_TRUE(isConfirmed(code)); }});
    for (int code = JNIType::ACHI_DARK_2STAGE; code <= JNIType::ACHI_DARK_2STAGE + 5; ++code)
        cases.push_back({"receive " + std::to_string(code), [] {}, [code] { receive(code); },
                         [code] { EXPECT_TRUE(isConfirmed(code)); }});

    for (const Incoming& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        c.call();
        c.check();
    }
    // No incoming call asks for a match start but code 9.
    EXPECT_FALSE(MatchStart::isPending());
}

TEST_F(BridgeTest, EachConfirmationSetsOnlyItsOwnFlag) {
    // The end of the first range of achievements and both ends of the second, where a wrong index
    // would show first.
    for (int code : {51, 109, 114}) {
        std::string before = snapshot();
        receive(code);
        std::string after = snapshot();
        // The label "confirmed=" is 10 characters long, so adding 10 lands on flag 0, and the
        // achievement's index leads on to its own digit.
        size_t index = before.find("confirmed=") + 10 + achievementIndexByCode(code);
        int differing = 0;
        // Comparing character by character needs both texts to be equally long. They are when one
        // flag goes from 0 to 1, as that changes a digit and not the width.
        for (size_t i = 0; i < before.size(); ++i) differing += before[i] != after[i];
        EXPECT_EQ(differing, 1) << code;
        EXPECT_EQ(after[index], '1') << code;
    }
}

TEST_F(BridgeTest, UnlistedIncomingCodesHaveNoEffect) {
    const std::set<int> receiveCodes = [] {
        using namespace JNIReceive;
        std::set<int> c = {SIGNED_OUT,      SIGNED_IN,         SIGN_IN_FAILED,   MATCH_START,
                           OPPONENT_LEFT,   OPPONENT_FINISHED, APP_PAUSED,       START_AT_FINISH,
                           START_AT_START,  MATCH_WON,         SOCIAL_SIGNED_IN, SOCIAL_SIGNED_OUT,
                           CONNECTION_LOST, PING_ANSWERED,     MENUS_ENABLED,    MATCH_IS_DARK};
        for (int a = JNIType::ACHI_1STAGE; a <= JNIType::ACHI_1000WIN; ++a) c.insert(a);
        for (int a = JNIType::ACHI_DARK_2STAGE; a <= JNIType::ACHI_DARK_2STAGE + 5; ++a) c.insert(a);
        return c;
    }();
    const std::set<int> intCodes = {JNIReceive::MATCH_START, JNIReceive::OPPONENT_WINS, JNIReceive::OPPONENT_LOSSES};
    const std::set<int> charCodes = {JNIReceive::OPPONENT_NAME, JNIReceive::COUNTRY,    JNIReceive::OPPONENT_COUNTRY,
                                     JNIReceive::INVITATION,    JNIReceive::LANGUAGE,   JNIReceive::VERSION_NAME,
                                     JNIReceive::PLAYER_NAME,   JNIReceive::WORLD_GHOST};

    // A running race, signed in, so that a stray effect would show.
    GameManager::getInstance()->setNetWork(true);
    GameManager::getInstance()->resetGame();
    PlayerInfo::getInstance()->setGPlusLogInState(true);
    const std::string before = snapshot();
    std::vector<int> codes = {INT_MIN, -1, 255, 1000, INT_MAX};
    for (int code = 0; code <= 200; ++code) codes.push_back(code);
    for (int code : codes) {
        if (!receiveCodes.count(code)) receive(code);
        if (code != JNIReceive::OPPONENT_POSITION)
            Java_com_quintar_utils_JNIManager_java2cppReceivePosition(nullptr, nullptr, code, 5, 6, 2);
        if (!intCodes.count(code)) Java_com_quintar_utils_JNIManager_java2cppInt(nullptr, nullptr, code, 77);
        if (code != JNIReceive::CLOUD_RECORD)
            Java_com_quintar_utils_JNIManager_java2cppInt2(nullptr, nullptr, code, 99, 99);
        if (!charCodes.count(code)) receiveChar(code, "zz");
        ASSERT_EQ(snapshot(), before) << "code " << code;
    }
    EXPECT_TRUE(recorder_.requests.empty());
}

TEST_F(BridgeTest, MatchStartWaitsForTheNextFrame) {
    lv::Director& director = lv::Director::instance();
    director.reset();
    int started = 0;
    MatchStart::setHandler([&] {
        ++started;
        GameManager::getInstance()->setNetWork(true);
    });
    receive(JNIReceive::MATCH_START);
    receive(JNIReceive::MATCH_START);
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(MatchStart::isPending());
    director.step(1.0f / 60);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(MatchStart::isPending());
    director.step(1.0f / 60);
    EXPECT_EQ(started, 1);

    Java_com_quintar_utils_JNIManager_java2cppInt(nullptr, nullptr, JNIReceive::MATCH_START, 137);
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 137);
    EXPECT_EQ(started, 1);
    director.step(1.0f / 60);
    EXPECT_EQ(started, 2);
    EXPECT_TRUE(GameManager::getInstance()->isNetWork());
    director.reset();
}

TEST_F(BridgeTest, ThePlatformReadsTheMazeAndTheRecord) {
    GameManager::getInstance()->setCurrentLevel(212);
    Java_com_quintar_utils_JNIManager_java2cppInt2(nullptr, nullptr, JNIReceive::CLOUD_RECORD, 8, 3);
    EXPECT_EQ(Java_com_quintar_utils_JNIManager_java2cppGetMapLevel(nullptr, nullptr), 212);
    EXPECT_EQ(Java_com_quintar_utils_JNIManager_java2cppGetWinCount(nullptr, nullptr), 8);
    EXPECT_EQ(Java_com_quintar_utils_JNIManager_java2cppGetLoseCount(nullptr, nullptr), 3);
}

}  // namespace
