#include "tests/server/ServerTestSupport.h"

#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "server/core/Base64.h"
#include "server/core/Secrets.h"
#include "server/store/SqlConnection.h"

std::string backendName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

std::string TestDatabase::postgresHost() {
    const char* host = std::getenv("LUMIVALE_TEST_POSTGRES_HOST");
    return host ? host : "";
}

namespace {
std::string postgresUrl(const std::string& database) {
    return "postgresql:///" + database + "?host=" + TestDatabase::postgresHost() + "&user=lumivale";
}
}  // namespace

TestDatabase::TestDatabase(const std::string& backend) : backend_(backend) {
    if (backend == "sqlite") {
        folder_ = (std::filesystem::temp_directory_path() / ("lv-server-test-" + randomHex(8))).string();
        std::filesystem::create_directories(folder_);
        url_ = "sqlite:" + folder_ + "/server.db";
        return;
    }
    name_ = "t_" + randomHex(8);
    auto admin = openSqlConnection(postgresUrl("lumivale"));
    admin->exec("CREATE DATABASE " + name_, {});
    url_ = postgresUrl(name_);
}

TestDatabase::~TestDatabase() {
    try {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
        if (!name_.empty())
            openSqlConnection(postgresUrl("lumivale"))->exec("DROP DATABASE " + name_ + " WITH (FORCE)", {});
    } catch (const std::exception&) {
        // The fixture's cleanup removes whatever a failed test left.
    }
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string testLevels() { return LUMIVALE_TEST_SOURCE_DIR "/assets/leveldata"; }

ApiClient::ApiClient(int port) : http_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
    http_->set_connection_timeout(5, 0);
    http_->set_read_timeout(15, 0);
}

ApiClient::ApiClient(ApiClient&&) noexcept = default;
ApiClient::~ApiClient() = default;

namespace {
HttpAnswer toAnswer(const httplib::Result& r) {
    HttpAnswer a;
    if (!r) return a;
    a.status = r->status;
    a.text = r->body;
    a.retryAfter = r->get_header_value("Retry-After");
    Json::Reader().parse(r->body, a.body);
    return a;
}
}  // namespace

Json::Value ApiClient::createPlayer(const std::string& body) {
    HttpAnswer a = post("/v1/players", body);
    if (a.status == 201) token_ = a.body["id"].asString() + "." + a.body["secret"].asString();
    return a.body;
}

HttpAnswer ApiClient::get(const std::string& path) {
    httplib::Headers h;
    if (!token_.empty()) h.emplace("Authorization", "Bearer " + token_);
    return toAnswer(http_->Get(path.c_str(), h));
}

HttpAnswer ApiClient::post(const std::string& path, const std::string& body) {
    httplib::Headers h;
    if (!token_.empty()) h.emplace("Authorization", "Bearer " + token_);
    return toAnswer(http_->Post(path.c_str(), h, body, "application/json"));
}

HttpAnswer ApiClient::put(const std::string& path, const std::string& body) {
    httplib::Headers h;
    if (!token_.empty()) h.emplace("Authorization", "Bearer " + token_);
    return toAnswer(http_->Put(path.c_str(), h, body, "application/json"));
}

HttpAnswer ApiClient::patch(const std::string& path, const std::string& body) {
    httplib::Headers h;
    if (!token_.empty()) h.emplace("Authorization", "Bearer " + token_);
    return toAnswer(http_->Patch(path.c_str(), h, body, "application/json"));
}

HttpAnswer ApiClient::del(const std::string& path) {
    httplib::Headers h;
    if (!token_.empty()) h.emplace("Authorization", "Bearer " + token_);
    return toAnswer(http_->Delete(path.c_str(), h));
}

std::string base64(const std::string& bytes) { return base64Encode(bytes); }

std::string submissionBody(const std::string& submission, const std::string& replay) {
    return "{\"submission\":\"" + submission + "\",\"replay\":\"" + base64Encode(replay) + "\"}";
}

std::string newSubmissionId() { return randomHex(16); }
