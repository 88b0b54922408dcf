// The two code tables of the bridge to the platform layer: JNIType, the
// requests the game sends (JNIManager, Adapter), and JNIReceive, the codes it
// is answered with (PlatformEntries). The numbers are what travels; both
// sides name them from here, never by number.
//
//   JNIManager::Instance()->cpp2java(JNIType::PING);
//   Java_com_quintar_utils_JNIManager_receive(nullptr, nullptr, JNIReceive::PING_ANSWERED);
//
// A request and its answer share a number (73 the country, 80 the language,
// 81 the version name, 79 the ping); achievements are confirmed with their
// own request codes (JNIType::ACHI_1STAGE ...).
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
    // account) and its race page.
    OPEN_PROFILE = 140,
    OPEN_RACE_PAGE = 141,
};
}  // namespace JNIType

namespace JNIReceive {
// Incoming codes, by the entry point that carries them. An entry point
// ignores a code not listed for it.
enum Type {
    // receive
    SIGNED_OUT = 1,
    SIGNED_IN = 2,
    SIGN_IN_FAILED = 3,      // signed out as well
    MATCH_START = 9,         // also java2cppInt, with the maze level
    OPPONENT_LEFT = 13,      // a running match ends as a win
    OPPONENT_FINISHED = 14,  // the match is over, the opponent first
    APP_PAUSED = 16,         // a running network match ends as a loss
    START_AT_FINISH = 19,
    START_AT_START = 20,
    MATCH_WON = 24,
    SOCIAL_SIGNED_IN = 59,
    SOCIAL_SIGNED_OUT = 60,
    CONNECTION_LOST = 78,  // the opponent counts as gone
    PING_ANSWERED = 79,
    MENUS_ENABLED = 105,  // the main menu and the side panel take touches again
    MATCH_IS_DARK = 119,
    // java2cppReceivePosition
    OPPONENT_POSITION = 12,
    // java2cppInt
    OPPONENT_WINS = 27,
    OPPONENT_LOSSES = 28,
    // java2cppInt2
    CLOUD_RECORD = 58,  // wins, losses
    // receiveChar
    OPPONENT_NAME = 29,
    COUNTRY = 73,
    OPPONENT_COUNTRY = 74,
    INVITATION = 76,  // the inviting player's name
    LANGUAGE = 80,
    VERSION_NAME = 81,
    PLAYER_NAME = 142,  // the name the player chose (desktop)
    WORLD_GHOST = 143,  // a replay file to race as the ghost (desktop)
};
}  // namespace JNIReceive
