// What the server's tests share: a fresh database of either kind for each
// test, the shipped level files, and an HTTP client that speaks the API's
// JSON.
//
// The PostgreSQL is the one the CTest fixture started (server_postgres_start,
// tests/server/postgres-fixture.sh); its socket folder comes in
// LUMIVALE_TEST_POSTGRES_HOST. Each test gets a database of its own there.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "server/store/Store.h"

namespace httplib {
class Client;
}

// "sqlite" or "postgres": the parameter of every suite that touches a store.
std::string backendName(const ::testing::TestParamInfo<std::string>& info);
#define LV_BOTH_BACKENDS ::testing::Values(std::string("sqlite"), std::string("postgres")), backendName

class TestDatabase {
public:
    explicit TestDatabase(const std::string& backend);
    ~TestDatabase();
    const std::string& url() const { return url_; }
    // The fixture's socket folder, or "" when the test runs without one.
    static std::string postgresHost();

private:
    std::string backend_, url_, name_, folder_;
};

// Skips a postgres case when the binary runs by hand without the fixture.
#define LV_REQUIRE_BACKEND(backend)                                                       \
    do {                                                                                  \
        if ((backend) == "postgres" && TestDatabase::postgresHost().empty())              \
            GTEST_SKIP() << "no PostgreSQL: run through ctest (fixture server_postgres)"; \
    } while (0)

// Asks `done` every 10 ms until it holds or `within` has passed, and tells
// which: for what another thread or process does in its own time. The
// deadline is far past what that takes on a loaded machine; a passing test
// waits only as long as the event takes.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds within = std::chrono::seconds(30));

// The level files the game ships, which the tests' servers re-play on.
std::string testLevels();

struct HttpAnswer {
    int status = 0;
    Json::Value body;
    std::string text;
    std::string retryAfter;
};

class ApiClient {
public:
    explicit ApiClient(int port);
    ApiClient(ApiClient&&) noexcept;
    ~ApiClient();
    void signIn(const std::string& token) { token_ = token; }
    // Creates a player and signs in as them; returns the answer's body.
    Json::Value createPlayer(const std::string& body = "{}");
    HttpAnswer get(const std::string& path);
    HttpAnswer post(const std::string& path, const std::string& body);
    HttpAnswer put(const std::string& path, const std::string& body);
    HttpAnswer patch(const std::string& path, const std::string& body);
    HttpAnswer del(const std::string& path);
    const std::string& token() const { return token_; }

private:
    std::unique_ptr<httplib::Client> http_;
    std::string token_;
};

std::string base64(const std::string& bytes);
std::string submissionBody(const std::string& submission, const std::string& replay);
// A fresh submission id.
std::string newSubmissionId();
