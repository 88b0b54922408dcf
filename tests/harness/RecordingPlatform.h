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
// answers that question. The consent methods are answered and recorded too:
//
//   platform.answers.consentCountry = "de";    // gdpr_getCountry() says "de"
//   EXPECT_EQ(platform.openedUrls().size(), 1u);
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/platform/PlatformLayer.h"

class RecordingPlatform : public PlatformLayer {
public:
    struct Answers {
        std::optional<std::string> country = "US";
        std::optional<std::string> language = "en_US";
        std::optional<std::string> versionName = "1.0.0";
        // The device region gdpr_getCountry() reports; none is "null".
        std::optional<std::string> consentCountry;
    };
    Answers answers;
    // Called after each request has been recorded (and answered), for tests
    // that answer further codes themselves.
    std::function<void(const PlatformRequest&)> onRequest;
    // The request codes whose page cannot be reached (hasDestination is
    // false for them); every page can be reached by default, as on a phone.
    std::set<int> unreachable;

    void request(const PlatformRequest& request) override;
    std::string gdpr_getCountry() override;
    void gdpr_openUrl(const std::string& url) override;
    bool hasDestination(int requestCode) override { return !unreachable.count(requestCode); }
    // What isRaceHost answers.
    bool raceHost = false;
    bool isRaceHost() override { return raceHost; }

    const std::vector<PlatformRequest>& requests() const { return requests_; }
    // The codes in the order they were sent.
    std::vector<int> codes() const;
    // How often `code` was sent.
    int count(int code) const;
    bool sent(int code) const { return count(code) > 0; }
    // The last request with `code`; fails the current test when there is none.
    PlatformRequest last(int code) const;
    // How often the consent screens asked for the device region, and the
    // addresses they opened, in order.
    int consentCountryAsked() const { return countryAsked_; }
    const std::vector<std::string>& openedUrls() const { return urls_; }
    // Forgets the requests and the consent calls.
    void clear();

private:
    std::vector<PlatformRequest> requests_;
    int countryAsked_ = 0;
    std::vector<std::string> urls_;
};
