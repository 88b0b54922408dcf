// The games service's client: which addresses it speaks to, how it sorts
// answers, the account and its transfer code, and the cloud record.
#include "desktop/online/CloudRecord.h"
#include "desktop/online/OnlineAccount.h"
#include "desktop/online/OnlineClient.h"
#include "tests/desktop/online/OnlineFixture.h"

namespace {

using Kind = OnlineClient::Answer::Kind;
using Result = OnlineAccount::Result;

TEST(OnlineClientAddress, OnlyHttpsOrPlainHttpOnThisComputer) {
    struct Case {
        const char* url;
        bool ok;
        const char* kept;
    };
    const Case cases[] = {
        {"https://games.example.org", true, "https://games.example.org"},
        {"https://games.example.org:8443/base/", true, "https://games.example.org:8443/base"},
        {"HTTPS://Games.Example.org", true, "HTTPS://Games.Example.org"},
        {"http://127.0.0.1:8080", true, "http://127.0.0.1:8080"},
        {"http://localhost", true, "http://localhost"},
        {"http://[::1]:9000/", true, "http://[::1]:9000"},
        {"http://games.example.org", false, ""},
        {"http://127.0.0.1.example.org", false, ""},
        {"ftp://games.example.org", false, ""},
        {"https://user:pass@games.example.org", false, ""},
        {"https://games.example.org/?x=1", false, ""},
        {"https://games example.org", false, ""},
        {"https://", false, ""},
    };
    for (const Case& c : cases) {
        std::string kept, why;
        EXPECT_EQ(OnlineClient::checkServer(c.url, kept, &why), c.ok) << c.url;
        if (c.ok) EXPECT_EQ(kept, c.kept) << c.url;
        if (!c.ok) EXPECT_FALSE(why.empty()) << c.url;
    }
}

TEST(OnlineClientAnswers, SortedAsTheContractSays) {
    auto answer = [](long status, std::string body, std::map<std::string, std::string> headers = {}) {
        lv::HttpResponse r;
        r.status = status;
        r.body = std::move(body);
        r.headers = std::move(headers);
        return OnlineClient::classify(r);
    };
    EXPECT_EQ(answer(200, R"({"id":"17"})").kind, Kind::Ok);
    EXPECT_EQ(answer(200, R"({"id":"17"})").body["id"].asString(), "17");
    EXPECT_EQ(answer(201, R"({})").kind, Kind::Ok);
    EXPECT_EQ(answer(204, "").kind, Kind::Ok);
    // A 200 that is not the promised object is a service that is not there.
    EXPECT_EQ(answer(200, "<html>").kind, Kind::Offline);
    EXPECT_EQ(answer(200, "[1,2]").kind, Kind::Offline);
    EXPECT_EQ(answer(200, R"({"a":1} trailing)").kind, Kind::Offline);
    EXPECT_EQ(answer(401, R"({"error":"unauthorized"})").kind, Kind::Unauthorized);
    const auto limited = answer(429, "{}", {{"retry-after", "7"}});
    EXPECT_EQ(limited.kind, Kind::RateLimited);
    EXPECT_EQ(limited.retryAfter, 7);
    EXPECT_EQ(answer(429, "{}", {{"retry-after", "-3"}}).retryAfter, 5) << "a nonsense wait is the default";
    EXPECT_EQ(answer(429, "{}", {{"retry-after", "999999"}}).retryAfter, 3600);
    const auto refused = answer(422, R"({"error":"invalid-name","message":"no"})");
    EXPECT_EQ(refused.kind, Kind::Refused);
    EXPECT_EQ(refused.error, "invalid-name");
    EXPECT_EQ(answer(404, "not json").kind, Kind::Refused);
    EXPECT_EQ(answer(503, R"({"error":"unavailable"})").kind, Kind::Offline);
    EXPECT_EQ(answer(302, "").kind, Kind::Offline);
    EXPECT_EQ(answer(500, "").kind, Kind::Offline);
    lv::HttpResponse failed;
    failed.failure = lv::HttpResponse::Failure::Connect;
    EXPECT_EQ(OnlineClient::classify(failed).kind, Kind::Offline);
}

class AccountTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        ASSERT_TRUE(client_.setServer(service_.url()));
    }
    Result signIn(OnlineAccount& account, const std::string& name = "Mina") {
        std::optional<Result> got;
        account.signIn(name, "kr", [&](Result r) { got = r; });
        EXPECT_TRUE(pollUntil([&] { return got.has_value(); }));
        return got.value_or(Result::Offline);
    }
    OnlineClient client_;
};

TEST_F(AccountTest, TheFirstSignInMakesTheAccountTheNextChecksItAndTheStoreIsTheOwnersOnly) {
    OnlineAccount account(client_, store_);
    account.load();
    EXPECT_FALSE(account.hasAccount());
    EXPECT_EQ(signIn(account), Result::SignedIn);
    ASSERT_TRUE(account.hasAccount());
    EXPECT_EQ(account.playerId(), "17");
    EXPECT_EQ(service_.player("17").name, "Mina");
    EXPECT_EQ(service_.player("17").country, "kr");
    EXPECT_EQ(modeOf(dir_ + "platform.db"), 0600u);
    EXPECT_EQ(modeOf(dir_ + "platform.db-wal") & 0077u, 0u);

    // The next start reads the account back and only asks whether it holds.
    OnlineAccount again(client_, store_);
    again.load();
    EXPECT_EQ(again.playerId(), "17");
    EXPECT_EQ(signIn(again), Result::SignedIn);
    EXPECT_EQ(service_.count("POST /v1/players"), 1);
    EXPECT_EQ(service_.count("GET /v1/me"), 1);
    EXPECT_EQ(again.transferCode(), "17." + service_.player("17").secret);

    // A service that forgot the account makes a new one; one that cannot be
    // reached leaves the account as it is.
    service_.forgetPlayers();
    EXPECT_EQ(signIn(again), Result::SignedIn);
    EXPECT_NE(again.playerId(), "17");
    const std::string kept = again.transferCode();
    service_.down = true;
    EXPECT_EQ(signIn(again), Result::Offline);
    EXPECT_EQ(again.transferCode(), kept);
}

TEST_F(AccountTest, WithoutAnAccountAnUnreachableServiceIsNoSignIn) {
    service_.down = true;
    OnlineAccount account(client_, store_);
    account.load();
    EXPECT_EQ(signIn(account), Result::NoAccount);
    EXPECT_FALSE(account.hasAccount());
    service_.down = false;
    EXPECT_EQ(signIn(account, "refused name"), Result::BadName);
}

TEST_F(AccountTest, ATransferCodeTakesTheAccountOnlyWhenTheServiceKnowsIt) {
    const std::string secret(64, 'c');
    const std::string other = service_.addPlayer("Jun", secret);
    OnlineAccount account(client_, store_);
    account.load();
    ASSERT_EQ(signIn(account), Result::SignedIn);
    const std::string mine = account.transferCode();

    auto import = [&](const std::string& code) {
        std::optional<Result> got;
        std::string name;
        account.importCode(code, [&](Result r, const std::string& n) {
            got = r;
            name = n;
        });
        EXPECT_TRUE(pollUntil([&] { return got.has_value(); }));
        return std::make_pair(got.value_or(Result::Offline), name);
    };
    // Known to no one: the account in use stays.
    EXPECT_EQ(import(other + "." + std::string(64, 'd')).first, Result::BadCode);
    EXPECT_EQ(account.transferCode(), mine);
    EXPECT_EQ(import("not a code").first, Result::BadCode);
    // Typed with spaces and capitals, as it was shown.
    const auto taken = import(other + ". " + std::string(8, 'C') + " " + std::string(56, 'c'));
    EXPECT_EQ(taken.first, Result::SignedIn);
    EXPECT_EQ(taken.second, "Jun");
    EXPECT_EQ(account.transferCode(), other + "." + secret);
    EXPECT_EQ(client_.playerId(), other);
}

TEST(TransferCode, ItsFormTheWayItIsShownAndItsFile) {
    const std::string secret = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    struct Case {
        std::string typed;
        bool ok;
    };
    const Case cases[] = {{"17." + secret, true},
                          {" 17 . 0123-4567 89ABCDEF\n" + secret.substr(16), true},
                          {"17" + secret, false},
                          {"x." + secret, false},
                          {"17." + secret.substr(1), false},
                          {"17." + secret + "0", false},
                          {"17." + secret.substr(1) + "g", false},
                          {"12345678901234567890." + secret, false}};
    for (const Case& c : cases) EXPECT_EQ(OnlineAccount::parseCode(c.typed).has_value(), c.ok) << c.typed;
    EXPECT_EQ(OnlineAccount::shownCode("17." + secret).substr(0, 21), "17.01234567 89abcdef ");
    EXPECT_EQ(OnlineAccount::parseCode(OnlineAccount::shownCode("17." + secret))->secret, secret);

    char tmpl[] = "/tmp/lv-transfer-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string path = std::string(tmpl) + "/lumivale-account.txt";
    EXPECT_FALSE(OnlineAccount::readTransferFile(path).has_value());
    ASSERT_TRUE(OnlineAccount::writeTransferFile(path, "17." + secret, "https://games.example.org"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "only its owner reads a secret";
    EXPECT_EQ(OnlineAccount::readTransferFile(path).value_or(""), "17." + secret);
    EXPECT_FALSE(OnlineAccount::writeTransferFile(path, "no code", "x"));
    std::filesystem::remove_all(tmpl);
}

class CloudTest : public AccountTest {};

TEST_F(CloudTest, TheRecordGoesUpMergedComesBackAndWaitsWhileTheServiceIsDown) {
    OnlineAccount account(client_, store_);
    account.load();
    ASSERT_EQ(signIn(account), Result::SignedIn);
    service_.setRecord(account.playerId(), 9, 2, {30, 31});
    CloudRecord cloud(client_);
    std::vector<CloudRecord::Record> heard;
    cloud.setOnRecord([&](const CloudRecord::Record& r) { heard.push_back(r); });
    auto now = std::chrono::steady_clock::now();
    cloud.setClock([&] { return now; });

    cloud.pull();
    ASSERT_TRUE(pollUntil([&] { return heard.size() == 1; }, [&] { cloud.poll(); }));
    EXPECT_EQ(heard[0].wins, 9);
    EXPECT_EQ(heard[0].achievements, (std::set<int>{30, 31}));

    // Down: the push waits and goes again once the wait is over.
    service_.down = true;
    cloud.push(4, 5, {47, 999, 109});
    ASSERT_TRUE(pollUntil([&] { return service_.count("PUT /v1/me/record") == 1 && cloud.hasUnsent(); },
                          [&] { cloud.poll(); }));
    for (int i = 0; i < 20; ++i) {
        lv::Http::instance().poll();
        cloud.poll();
    }
    EXPECT_EQ(service_.count("PUT /v1/me/record"), 1) << "not before the wait is over";
    service_.down = false;
    now += std::chrono::seconds(3);
    ASSERT_TRUE(pollUntil([&] { return heard.size() == 2; }, [&] { cloud.poll(); }));
    // The service kept the larger counts and the union; no unknown code went.
    EXPECT_EQ(heard[1].wins, 9);
    EXPECT_EQ(heard[1].losses, 5);
    EXPECT_EQ(heard[1].achievements, (std::set<int>{30, 31, 47, 109}));
}

}  // namespace
