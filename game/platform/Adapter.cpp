#include "game/platform/Adapter.h"

#include "game/progress/PlayerInfo.h"

namespace {
Adapter* sharedAdapter = nullptr;

// A plain cast is enough because every MESSAGE value is defined from its JNIType counterpart.
JNIType::Type code(MESSAGE message) { return static_cast<JNIType::Type>(message); }
}  // namespace

Adapter* Adapter::getInstance() {
    if (!sharedAdapter) sharedAdapter = new Adapter();
    return sharedAdapter;
}

void Adapter::removeInstance() {
    if (!sharedAdapter) return;
    sharedAdapter->release();
    sharedAdapter = nullptr;
}

void Adapter::send(MESSAGE message) {
    // The message is dropped, not kept for later. Only this form without a value makes the check.
    if (message == MESSAGE::NOTICE_BREAK && !PlayerInfo::getInstance()->isShowReviewPopup()) return;
    JNIManager::Instance()->cpp2java(code(message));
}

void Adapter::send(MESSAGE message, int value) { JNIManager::Instance()->cpp2javaInteger(code(message), value); }

void Adapter::send(MESSAGE message, const char* text) { JNIManager::Instance()->cpp2javaString(code(message), text); }

void Adapter::send(MESSAGE message, const char* text1, const char* text2, const char* text3) {
    JNIManager::Instance()->cpp2javaString3(code(message), text1, text2, text3);
}
