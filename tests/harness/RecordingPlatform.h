// The platform layer of tests: it records every request the game sends, with
// its values, and answers the device questions the launch asks (country 73,
// language 80, version name 81) inside the call, as the real layer does.
//
//   RecordingPlatform platform;
//   platform.answers.language = "ko_KR";
//   setPlatformLayer(&platform);
//   ... run the game ...
//   EXPECT_EQ(platform.codes(), (std::vector<int>{73, 80, 81}));
//   EXPECT_EQ(platform.last(62).texts[0], "com.quintar.lumivale");
//
// Set an answer to std::nullopt to act as a platform layer that never
// answers that question.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformLayer.h"

class RecordingPlatform : public PlatformLayer {
public:
    struct Answers {
        std::optional<std::string> country = "US";
        std::optional<std::string> language = "en_US";
        std::optional<std::string> versionName = "1.0.0";
    };
    Answers answers;
    // Called after each request has been recorded (and answered), for tests
    // that answer further codes themselves.
    std::function<void(const PlatformRequest&)> onRequest;

    void request(const PlatformRequest& request) override;

    const std::vector<PlatformRequest>& requests() const { return requests_; }
    // The codes in the order they were sent.
    std::vector<int> codes() const;
    // How often `code` was sent.
    int count(int code) const;
    bool sent(int code) const { return count(code) > 0; }
    // The last request with `code`; fails the current test when there is none.
    PlatformRequest last(int code) const;
    void clear() { requests_.clear(); }

private:
    std::vector<PlatformRequest> requests_;
};
