#include "game/platform/JNIManager.h"

#include <utility>

#include "game/platform/PlatformLayer.h"
#include "game/progress/PlayerInfo.h"

namespace {

// Without an installed layer the request goes nowhere, like a platform
// method that cannot be found: the caller carries on as if it had been sent.
void hand(PlatformRequest::Form form, int code, std::vector<int> ints = {}, std::vector<std::string> texts = {}) {
    PlatformLayer* layer = platformLayer();
    if (!layer) return;
    PlatformRequest r;
    r.form = form;
    r.code = code;
    r.ints = std::move(ints);
    r.texts = std::move(texts);
    layer->request(r);
}

}  // namespace

JNIManager* JNIManager::Instance() {
    static JNIManager* instance = new JNIManager();
    return instance;
}

void JNIManager::cpp2java(JNIType::Type code) {
    // The between-games notice only goes out once the player has seen the
    // review prompt.
    if (code == JNIType::NOTICE_BREAK && !PlayerInfo::getInstance()->isShowReviewPopup()) return;
    hand(PlatformRequest::Form::Plain, code);
}

void JNIManager::cpp2javaInteger(JNIType::Type code, int value) { hand(PlatformRequest::Form::Integer, code, {value}); }

void JNIManager::cpp2javaInteger2(JNIType::Type code, int value1, int value2) {
    hand(PlatformRequest::Form::Integer2, code, {value1, value2});
}

// A null text is no text: such a request is dropped rather than let the
// string it would become throw.
void JNIManager::cpp2javaString(JNIType::Type code, const char* text) {
    if (!text) return;
    hand(PlatformRequest::Form::String, code, {}, {text});
}

void JNIManager::cpp2javaString3(JNIType::Type code, const char* text1, const char* text2, const char* text3) {
    if (!text1 || !text2 || !text3) return;
    hand(PlatformRequest::Form::String3, code, {}, {text1, text2, text3});
}

void JNIManager::cpp2javaSendPosition(JNIType::Type code, int x, int y, int direction) {
    if (code != JNIType::SEND_POSITION) return;
    hand(PlatformRequest::Form::Position, code, {x, y, direction});
}

bool JNIManager::hasDestination(JNIType::Type code) {
    PlatformLayer* layer = platformLayer();
    return layer && layer->hasDestination(code);
}

bool JNIManager::isRaceHost() {
    PlatformLayer* layer = platformLayer();
    return layer && layer->isRaceHost();
}
