// A second way into the platform bridge, used by a few screens: each send()
// forwards its code and values unchanged to the matching JNIManager form.
//
//   Adapter::getInstance()->send(MESSAGE::STORE_PAGE, "com.quintar.lumivale");
//   Adapter::getInstance()->send(MESSAGE::NOTICE_INTRO_END);
//
// The codes are the request codes of JNIType, number for number; code 70 is
// held back until the review prompt has been shown, exactly as on the
// JNIManager path.
#pragma once

#include "engine/Ref.h"
#include "game/platform/JNIManager.h"

enum class MESSAGE : int {
    SIGN_IN = JNIType::SIGN_IN,
    SIGN_OUT = JNIType::SIGN_OUT,
    SHOW_ACHIEVEMENTS = JNIType::SHOW_ACHIEVEMENTS,
    SHOW_LEADERBOARDS = JNIType::SHOW_LEADERBOARDS,
    LEAVE_MATCH = JNIType::LEAVE_MATCH,
    MATCH_FINISHED = JNIType::MATCH_FINISHED,
    REMATCH = JNIType::REMATCH,
    GIVE_UP = JNIType::GIVE_UP,
    CLOUD_RECORD = JNIType::CLOUD_RECORD,
    STORE_PAGE = JNIType::STORE_PAGE,
    NOTICE_STAGE_GAME = JNIType::NOTICE_STAGE_GAME,
    NOTICE_ONLINE_GAME = JNIType::NOTICE_ONLINE_GAME,
    USAGE_EVENT = JNIType::USAGE_EVENT,
    NOTICE_SCREEN = JNIType::NOTICE_SCREEN,
    NOTICE_POPUP = JNIType::NOTICE_POPUP,
    NOTICE_BREAK = JNIType::NOTICE_BREAK,
    NOTICE_CHOICE_SHOWN = JNIType::NOTICE_CHOICE_SHOWN,
    NOTICE_CHOICE_GONE = JNIType::NOTICE_CHOICE_GONE,
    COUNTRY = JNIType::COUNTRY,
    SHARE = JNIType::SHARE,
    ACCEPT_INVITATION = JNIType::ACCEPT_INVITATION,
    PING = JNIType::PING,
    LANGUAGE = JNIType::LANGUAGE,
    VERSION_NAME = JNIType::VERSION_NAME,
    MAKER_APPS = JNIType::MAKER_APPS,
    NOTICE_GAME_SCREEN = JNIType::NOTICE_GAME_SCREEN,
    BEST_TIME = JNIType::BEST_TIME,
    NOTICE_TIME_ATTACK = JNIType::NOTICE_TIME_ATTACK,
    NOTICE_DARK_GAME = JNIType::NOTICE_DARK_GAME,
    DARK_POINTS = JNIType::DARK_POINTS,
    SOCIAL_PAGE = JNIType::SOCIAL_PAGE,
    VIDEO_CHANNEL = JNIType::VIDEO_CHANNEL,
    MATCH_PLAIN = JNIType::MATCH_PLAIN,
    MATCH_DARK = JNIType::MATCH_DARK,
    NOTICE_INTRO_END = JNIType::NOTICE_INTRO_END,
};

class Adapter : public lv::Ref {
public:
    static Adapter* getInstance();
    // Releases the instance; the next getInstance() makes a new one.
    static void removeInstance();

    void send(MESSAGE message);
    void send(MESSAGE message, int value);
    void send(MESSAGE message, const char* text);
    void send(MESSAGE message, const char* text1, const char* text2, const char* text3);

private:
    Adapter() = default;
};
