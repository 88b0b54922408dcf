// Outgoing requests to the platform layer, by request code.
//
//   JNIManager::Instance()->cpp2java(JNIType::SHARE);
//   JNIManager::Instance()->cpp2javaInteger(JNIType::BEST_TIME, ms);
//
// Each form hands one PlatformRequest to the installed PlatformLayer. Code 70
// is dropped by cpp2java until the review prompt has been shown once, and
// cpp2javaSendPosition sends only code 11.
#pragma once

namespace JNIType {
// Request codes; the numbers are what travels to the platform layer.
enum Type {
    SIGN_IN = 0,
    SIGN_OUT = 1,
    SHOW_ACHIEVEMENTS = 4,
    SHOW_LEADERBOARDS = 5,
    LEAVE_MATCH = 10,
    SEND_POSITION = 11,
    MATCH_FINISHED = 15,
    REMATCH = 22,
    GIVE_UP = 23,
    ACHI_1STAGE = 30,   // 30 .. 50: one per achievement, in order
    ACHI_1000WIN = 51,  // win-count progress
    CLOUD_RECORD = 56,
    STORE_PAGE = 62,
    NOTICE_STAGE_GAME = 64,
    NOTICE_ONLINE_GAME = 66,
    USAGE_EVENT = 67,
    NOTICE_SCREEN = 68,
    NOTICE_POPUP = 69,
    NOTICE_BREAK = 70,
    NOTICE_CHOICE_SHOWN = 71,
    NOTICE_CHOICE_GONE = 72,
    COUNTRY = 73,
    SHARE = 75,
    ACCEPT_INVITATION = 77,
    PING = 79,
    LANGUAGE = 80,
    VERSION_NAME = 81,
    MAKER_APPS = 82,
    NOTICE_GAME_SCREEN = 103,
    BEST_TIME = 104,
    NOTICE_TIME_ATTACK = 106,
    NOTICE_DARK_GAME = 108,
    ACHI_DARK_2STAGE = 109,  // 109 .. 114: the dark-mode achievements
    DARK_POINTS = 115,
    SOCIAL_PAGE = 116,
    VIDEO_CHANNEL = 117,
    MATCH_PLAIN = 118,
    MATCH_DARK = 119,
    NOTICE_INTRO_END = 137,
    // Desktop additions: the platform's player page (the chosen name, the
    // account) and its race page; the name comes back as receiveChar 142.
    OPEN_PROFILE = 140,
    OPEN_RACE_PAGE = 141,
};
}  // namespace JNIType

class JNIManager {
public:
    static JNIManager* Instance();

    void cpp2java(JNIType::Type code);
    void cpp2javaInteger(JNIType::Type code, int value);
    void cpp2javaInteger2(JNIType::Type code, int value1, int value2);
    void cpp2javaString(JNIType::Type code, const char* text);
    void cpp2javaString3(JNIType::Type code, const char* text1, const char* text2,
                         const char* text3);
    void cpp2javaSendPosition(JNIType::Type code, int x, int y, int direction);

private:
    JNIManager() = default;
};
