// Outgoing requests to the platform layer, by request code.
//
//   JNIManager::Instance()->cpp2java(JNIType::SHARE);
//   JNIManager::Instance()->cpp2javaInteger(JNIType::BEST_TIME, ms);
//
// Each form hands one PlatformRequest to the installed PlatformLayer. Code 70
// is dropped by cpp2java until the review prompt has been shown once, and
// cpp2javaSendPosition sends only code 11.
#pragma once

#include "game/platform/JNICodes.h"

class JNIManager {
public:
    static JNIManager* Instance();

    void cpp2java(JNIType::Type code);
    void cpp2javaInteger(JNIType::Type code, int value);
    void cpp2javaInteger2(JNIType::Type code, int value1, int value2);
    void cpp2javaString(JNIType::Type code, const char* text);
    void cpp2javaString3(JNIType::Type code, const char* text1, const char* text2, const char* text3);
    void cpp2javaSendPosition(JNIType::Type code, int x, int y, int direction);
    // Whether the page that `code` opens can be reached (PlatformLayer::
    // hasDestination); never without a platform layer.
    bool hasDestination(JNIType::Type code);
    // PlatformLayer::isRaceHost; false without a platform layer.
    bool isRaceHost();

private:
    JNIManager() = default;
};
