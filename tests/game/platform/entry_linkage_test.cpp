// The platform layer finds the entry points by their plain names, so they
// must keep C linkage. This file declares them itself, without the game's
// header: it links only while the definitions are unmangled.
#include "game/platform/JNICodes.h"
#include "tests/game/platform/PlatformFixture.h"

extern "C" {
// C linkage leaves parameter and return types out of the symbol, so the linker can't notice a
// declaration here that differs from its definition. Change both together.
void Java_com_quintar_utils_JNIManager_receive(void*, void*, int);
void Java_com_quintar_utils_JNIManager_java2cppReceivePosition(void*, void*, int, int, int, int);
void Java_com_quintar_utils_JNIManager_java2cppInt(void*, void*, int, int);
void Java_com_quintar_utils_JNIManager_java2cppInt2(void*, void*, int, int, int);
void Java_com_quintar_utils_JNIManager_receiveChar(void*, void*, int, const char*);
int Java_com_quintar_utils_JNIManager_java2cppGetMapLevel(void*, void*);
int Java_com_quintar_utils_JNIManager_java2cppGetWinCount(void*, void*);
int Java_com_quintar_utils_JNIManager_java2cppGetLoseCount(void*, void*);
}

namespace {

using EntryLinkageTest = PlatformTest;

TEST_F(EntryLinkageTest, EveryEntryPointAnswersByItsPlainName) {
    GameManager* g = GameManager::getInstance();
    PlayerInfo* p = PlayerInfo::getInstance();
    Java_com_quintar_utils_JNIManager_receive(nullptr, nullptr, JNIReceive::SIGNED_IN);
    EXPECT_TRUE(p->isLoginGPlus());
    Java_com_quintar_utils_JNIManager_java2cppReceivePosition(nullptr, nullptr, JNIReceive::OPPONENT_POSITION, 4, 6, 2);
    EXPECT_EQ(g->getEnemyX(), 4);
    EXPECT_EQ(g->getEnemyY(), 6);
    EXPECT_EQ(g->getEnemyV(), 2);
    Java_com_quintar_utils_JNIManager_java2cppInt(nullptr, nullptr, JNIReceive::OPPONENT_WINS, 9);
    EXPECT_EQ(g->getEnemyWinCount(), 9);
    Java_com_quintar_utils_JNIManager_java2cppInt2(nullptr, nullptr, JNIReceive::CLOUD_RECORD, 6, 2);
    Java_com_quintar_utils_JNIManager_receiveChar(nullptr, nullptr, JNIReceive::OPPONENT_COUNTRY, "fr");
    EXPECT_STREQ(g->getEnemyCountry(), "fr");
    g->setCurrentLevel(321);
    EXPECT_EQ(Java_com_quintar_utils_JNIManager_java2cppGetMapLevel(nullptr, nullptr), 321);
    EXPECT_EQ(Java_com_quintar_utils_JNIManager_java2cppGetWinCount(nullptr, nullptr), 6);
    EXPECT_EQ(Java_com_quintar_utils_JNIManager_java2cppGetLoseCount(nullptr, nullptr), 2);
}

}  // namespace
