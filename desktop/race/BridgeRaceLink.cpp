/*
 * Calls the game's JNI-named functions directly from C++, passing null for the two leading
 * arguments that JNI reserves for the environment and the class. Each delivery is synchronous: it
 * runs on the caller's thread, and the game's entry point has returned by the time the method
 * does.
 */
#include "desktop/race/BridgeRaceLink.h"

#include <utility>

#include "engine/Director.h"
#include "game/platform/PlatformEntries.h"

BridgeRaceLink::BridgeRaceLink(std::function<std::string()> name, std::function<std::string()> country)
    : name_(std::move(name)), country_(std::move(country)) {}

void BridgeRaceLink::receive(int code) { Java_com_quintar_utils_JNIManager_receive(nullptr, nullptr, code); }

void BridgeRaceLink::receiveInt(int code, int value) {
    Java_com_quintar_utils_JNIManager_java2cppInt(nullptr, nullptr, code, value);
}

void BridgeRaceLink::receiveChar(int code, const std::string& text) {
    Java_com_quintar_utils_JNIManager_receiveChar(nullptr, nullptr, code, text.c_str());
}

void BridgeRaceLink::receivePosition(int code, int x, int y, int direction) {
    Java_com_quintar_utils_JNIManager_java2cppReceivePosition(nullptr, nullptr, code, x, y, direction);
}

// Calling an empty std::function would throw std::bad_function_call, so a missing source gives an
// empty name or country instead.
RacePlayerFacts BridgeRaceLink::localFacts() {
    RacePlayerFacts f;
    f.name = name_ ? name_() : "";
    f.country = country_ ? country_() : "";
    f.wins = Java_com_quintar_utils_JNIManager_java2cppGetWinCount(nullptr, nullptr);
    f.losses = Java_com_quintar_utils_JNIManager_java2cppGetLoseCount(nullptr, nullptr);
    return f;
}

int BridgeRaceLink::mapLevel() { return Java_com_quintar_utils_JNIManager_java2cppGetMapLevel(nullptr, nullptr); }

bool BridgeRaceLink::isWindowShown() { return lv::Director::instance().isAnimating(); }
