#include "tests/harness/RecordingPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/platform/JNICodes.h"
#include "game/platform/PlatformEntries.h"

void RecordingPlatform::request(const PlatformRequest& request) {
    requests_.push_back(request);
    if (request.form == PlatformRequest::Form::Plain) {
        const std::optional<std::string>* answer = nullptr;
        switch (request.code) {
        case JNIType::COUNTRY: answer = &answers.country; break;
        case JNIType::LANGUAGE: answer = &answers.language; break;
        case JNIType::VERSION_NAME: answer = &answers.versionName; break;
        default: break;
        }
        if (answer && answer->has_value())
            Java_com_quintar_utils_JNIManager_receiveChar(nullptr, nullptr, request.code, (*answer)->c_str());
    }
    if (onRequest) onRequest(request);
}

std::string RecordingPlatform::gdpr_getCountry() {
    ++countryAsked_;
    return answers.consentCountry.value_or("null");
}

void RecordingPlatform::gdpr_openUrl(const std::string& url) { urls_.push_back(url); }

void RecordingPlatform::clear() {
    requests_.clear();
    countryAsked_ = 0;
    urls_.clear();
}

std::vector<int> RecordingPlatform::codes() const {
    std::vector<int> out;
    out.reserve(requests_.size());
    for (const auto& r : requests_) out.push_back(r.code);
    return out;
}

int RecordingPlatform::count(int code) const {
    return int(
        std::count_if(requests_.begin(), requests_.end(), [&](const PlatformRequest& r) { return r.code == code; }));
}

PlatformRequest RecordingPlatform::last(int code) const {
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
        if (it->code == code) return *it;
    // The failure is non-fatal, so the caller carries on with a default-built request.
    ADD_FAILURE() << "request " << code << " was never sent";
    return {};
}
