// The entry points through which the platform layer answers the game. They
// keep the names and C linkage of the phone build's native methods, and take
// the Java environment and class first; here those are opaque pointers that
// the game never reads (the desktop layer passes nullptr).
//
//   Java_com_quintar_utils_JNIManager_receive(nullptr, nullptr, JNIReceive::SIGNED_IN);
//   Java_com_quintar_utils_JNIManager_receiveChar(nullptr, nullptr, JNIReceive::LANGUAGE, "de_DE");
//
// The codes are named in JNICodes.h. Every call must come on the engine's thread. Each changes state only
// through GameManager and PlayerInfo; a code an entry point does not know is
// ignored. Codes that start a match (receive 9, java2cppInt 9) never switch
// scenes inside the call: they leave that to MatchStart on the next frame.
#pragma once

extern "C" {

void Java_com_quintar_utils_JNIManager_receive(void* env, void* cls, int code);
void Java_com_quintar_utils_JNIManager_java2cppReceivePosition(void* env, void* cls, int code, int x, int y,
                                                               int direction);
void Java_com_quintar_utils_JNIManager_java2cppInt(void* env, void* cls, int code, int value);
void Java_com_quintar_utils_JNIManager_java2cppInt2(void* env, void* cls, int code, int value1, int value2);
// `text` is UTF-8 and NUL-terminated; the receiving operation copies what it
// keeps.
void Java_com_quintar_utils_JNIManager_receiveChar(void* env, void* cls, int code, const char* text);
int Java_com_quintar_utils_JNIManager_java2cppGetMapLevel(void* env, void* cls);
int Java_com_quintar_utils_JNIManager_java2cppGetWinCount(void* env, void* cls);
int Java_com_quintar_utils_JNIManager_java2cppGetLoseCount(void* env, void* cls);
// How far the player has come towards the achievement of request code
// `code`: the quantity it counts (the highest cleared stage, the stars, the
// wins, ...), for the platform's list of achievements; -1 for another code.
int Java_com_quintar_utils_JNIManager_java2cppGetAchievementProgress(void* env, void* cls, int code);

}  // extern "C"
