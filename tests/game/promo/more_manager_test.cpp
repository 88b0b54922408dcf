// The catalogue against servers of the test's own on 127.0.0.1: plain http
// for the loopback host the network settings name, and https with a
// certificate authority made for the test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "engine/Files.h"
#include "engine/Http.h"
#include "game/menus/MainLayer.h"
#include "game/promo/MoreManager.h"
#include "game/promo/MoreScene.h"
#include "game/promo/Sha256.h"
#include "tests/harness/Harness.h"
#include "tests/harness/TestClock.h"
#include "tests/harness/TestHttpServer.h"

namespace fs = std::filesystem;

namespace {

// Each test runs the real download path: routes are set on a local server, start() makes the
// native call of the platform layer, and settle() steps frames until no request is open. Then the
// manager's fields, the cache folder and the server's hit counts are compared. The index leads to
// the catalogue, and the catalogue to six fixed pictures and the icons, so a test breaks one link
// by replacing its route after serve(), which would otherwise overwrite it. The manager and its
// network settings are shared by the whole process, so the fixture resets both after every test.
constexpr const char* kOwn = "com.quintar.lumivale";

// A file that cannot be opened reads as an empty string. Binary mode keeps the bytes exact, which
// the comparisons with served pictures rely on.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Distinct PNG pictures of the game's own art, small enough for the catalogue.
const std::vector<std::string>& gamePictures() {
    // Collected once per process on first use, which is in SetUp(), when the fixture's harness
    // already exists.
    static std::vector<std::string> pictures = [] {
        std::vector<std::string> out;
        std::set<std::string> seen;
        const fs::path res = lv::Files::instance().searchPaths().front();
        std::vector<fs::path> names;
        for (const auto& e : fs::recursive_directory_iterator(res))
            if (e.path().extension() == ".png") names.push_back(e.path());
        // Directory order is unspecified; sorting makes an index mean the same picture in every
        // run with the same resources.
        std::sort(names.begin(), names.end());
        for (const fs::path& p : names) {
            std::string b = readFile(p);
            // Repeated contents are skipped, so the bytes of a cached file tell which picture it
            // is.
            if (b.size() > 200 && b.size() < 200000 && seen.insert(b).second) out.push_back(b);
            // serve() hands out pictures 0 to 5 under /img/ and 6 to 23 under /icon/, which makes
            // 24.
            if (out.size() == 24) break;
        }
        return out;
    }();
    return pictures;
}

// A catalogue of `icons` entries served by `server` (pictures under /icon/,
// the six pictures under /img/), with its index.
struct Sample {
    // Two more than the twelve a ready catalogue needs.
    int icons = 14;
    int rate = 100;
    // When unset, icon i is at /icon/i. The manager appends the extension named in start(), so
    // ".png" must not be part of the result.
    std::function<std::string(int)> address;  // of icon i, without extension

    std::string catalogue(const std::string& base) const {
        std::string s = R"({"RATE":)" + std::to_string(rate) + R"(,"DENY_APPID":"com.other.app",)";
        const char* slots[] = {"BG_IMG_URL_COL", "GOTIT_IMG_URL", "ICONBACK_IMG_URL",
                               "MORE_IMG_URL",   "START_IMG_URL", "X_IMG_URL"};
        for (int i = 0; i < 6; ++i)
            s += std::string("\"") + slots[i] + "\":\"" + base + "/img/" + std::to_string(i) + "\",";
        s += R"("BG_IMG_URL_ROW":"empty","PACKAGE":[)";
        for (int i = 0; i < icons; ++i) {
            const std::string at = address ? address(i) : base + "/icon/" + std::to_string(i);
            s += std::string(i ? "," : "") + R"({"AOS_PACKAGE":"com.example.app)" + std::to_string(i) +
                 R"(","AOS_ALLOW_CONTRY_CODE":"all","AOS_DENY_CONTRY_CODE":"empty","IMG_URL":")" + at + "\"}";
        }
        return s + "]}";
    }
    static std::string index(const std::string& categoryAddress) {
        return std::string(R"({"APPS":{")") + kOwn + R"(":"PUZZLE","com.other":"none"},"CATEGORYS":{"PUZZLE":")" +
               categoryAddress + R"("}})";
    }
};

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(v);
        ::setenv("no_proxy", "*", 1);
        ASSERT_GE(gamePictures().size(), 20u);
        useNetwork(server.host(), server.host());
        serve(Sample{});
        lv::Http::instance().setClock(clock.source());
    }
    void TearDown() override {
        MoreManager::closeInstance();
        MoreManager::setNetwork({});
        lv::Http::instance().setClock({});
    }

    // The client's time-outs run on the test's clock (settle() moves it):
    // none runs out unless a test means it to.
    void useNetwork(const std::string& host, const std::string& plainHost, const std::string& ca = "",
                    long timeoutMs = 30000) {
        timeoutMs_ = timeoutMs;
        MoreNetwork net;
        net.host = host;
        net.plainHttpHost = plainHost;
        net.caFile = ca;
        net.connectTimeoutMs = timeoutMs;
        net.timeoutMs = timeoutMs;
        MoreManager::setNetwork(net);
    }

    // Index, catalogue and every picture of the sample on the plain server.
    void serve(const Sample& sample) {
        server.route("/moregame/main.json", {200, Sample::index(server.url("/cat/puzzle.json"))});
        server.route("/cat/puzzle.json", {200, sample.catalogue(server.url(""))});
        const auto& pics = gamePictures();
        for (int i = 0; i < 6; ++i) server.route("/img/" + std::to_string(i) + ".png", {200, pics[i]});
        // All 18 routes exist whatever number of icons the sample lists, so a test may point its
        // entries at any of them.
        for (int i = 0; i < 18; ++i) server.route("/icon/" + std::to_string(i) + ".png", {200, pics[6 + i]});
    }

    // May be called repeatedly: each call is a new setup that starts the manager's counts again,
    // while the server's hit counts keep adding up over the test.
    void start(const char* country = "de", const char* os = "AOS_PACKAGE", int disable = 0) {
        Java_com_quintar_util_MoreManager_NativeMoreSet(nullptr, nullptr, os, "png", country, kOwn, "1.0.0", 1,
                                                        disable);
    }
    MoreManager* more() { return MoreManager::getInstance(); }

    // Frames until the client has nothing open. Once all it still waits for
    // are requests the server holds without answering (Stall routes), the
    // clock moves past the time-out, so those run out and nothing else does.
    // The minute only ends a test that went wrong.
    void settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int stallsBefore = server.stalls();
        while (lv::Http::instance().pendingCount() > 0 && std::chrono::steady_clock::now() < end) {
            if (lv::Http::instance().pendingCount() == size_t(server.stalls() - stallsBefore)) {
                clock.advance(std::chrono::milliseconds(timeoutMs_ + 1));
                stallsBefore = server.stalls();
            }
            h.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        h.step();
    }

    // Every file of the data folder and of the cache, relative to the cache
    // folder (lv::Files::cacheDir(), the data folder's cache/ in tests).
    std::set<std::string> files() const {
        std::set<std::string> out;
        const std::string cache = lv::Files::instance().cacheDir();
        for (const std::string& root : {h.dataDir(), cache})
            for (const auto& e : fs::recursive_directory_iterator(root))
                if (e.is_regular_file()) out.insert(fs::relative(e.path(), cache).string());
        return out;
    }
    std::set<std::string> cacheFiles() const {
        std::set<std::string> out;
        for (const std::string& f : files())
            if (f.rfind(MoreManager::kCacheFolder, 0) == 0) out.insert(f);
        return out;
    }
    std::string cached(const std::string& name) const {
        return lv::Files::instance().cacheDir() + MoreManager::kCacheFolder + name;
    }

    Harness h{HarnessOptions{.draw = false}};
    TestHttpServer server;
    TestClock clock;
    long timeoutMs_ = 30000;
};

TEST_F(CatalogueTest, BecomesReadyAndCachesEveryPictureInItsOwnFolder) {
    const std::set<std::string> before = files();
    start();
    EXPECT_FALSE(more()->catalogueReady) << "nothing arrives inside the call";
    settle();
    ASSERT_TRUE(more()->catalogueReady);
    EXPECT_EQ(more()->showRate, 100);
    EXPECT_EQ(more()->icons.size(), 14u);
    EXPECT_EQ(more()->iconsReady, 14);
    EXPECT_EQ(more()->extrasReady, 6);

    // Every address once: index, catalogue, six pictures, fourteen icons.
    EXPECT_EQ(server.totalHits(), 22);
    EXPECT_EQ(more()->fetchesStarted(), 22);
    EXPECT_EQ(server.hits("/moregame/main.json"), 1);

    // Everything new is in the cache folder, named by the hash of its address.
    std::set<std::string> added;
    for (const std::string& f : files())
        if (!before.count(f)) added.insert(f);
    std::set<std::string> expected;
    for (int i = 0; i < 6; ++i)
        expected.insert(std::string(MoreManager::kCacheFolder) +
                        Sha256::hex(server.url("/img/" + std::to_string(i) + ".png")) + ".png");
    for (int i = 0; i < 14; ++i)
        expected.insert(std::string(MoreManager::kCacheFolder) +
                        Sha256::hex(server.url("/icon/" + std::to_string(i) + ".png")) + ".png");
    EXPECT_EQ(added, expected);
    EXPECT_EQ(readFile(cached(Sha256::hex(server.url("/icon/3.png")) + ".png")), gamePictures()[9]);

    _IconInfo list[MoreManager::kIcons];
    _MoreEtcImgInfo extras;
    ASSERT_TRUE(more()->getIconlist(list, extras));
    std::set<std::string> packages;
    for (const _IconInfo& icon : list) {
        packages.insert(icon.package);
        EXPECT_TRUE(fs::exists(icon.picture)) << icon.picture;
        EXPECT_EQ(icon.state, 0);
    }
    EXPECT_EQ(packages.size(), 12u) << "twelve different icons";
    for (const std::string& p : extras.paths) EXPECT_EQ(p.rfind(more()->cacheDir(), 0), 0u) << p;
}

TEST_F(CatalogueTest, FirstQueryShowsByChanceLaterOnesWhenReady) {
    // The first query after a setup is drawn against the rate; later ones only ask whether the
    // catalogue is ready. Rates 0 and 100 make the draw certain, so the test does not depend on
    // luck.
    for (int rate : {0, 100}) {
        Sample s;
        s.rate = rate;
        serve(s);
        start();
        EXPECT_FALSE(more()->isMoreViewOk()) << "the first query before the catalogue is ready";
        EXPECT_FALSE(more()->isMoreViewOk()) << "not ready yet";
        // The queries above used up the first one of the earlier setup; a new setup makes the next
        // query a first one again.
        start();
        settle();
        ASSERT_TRUE(more()->catalogueReady);
        EXPECT_EQ(more()->isMoreViewOk(), rate == 100) << "first query at rate " << rate;
        EXPECT_TRUE(more()->isMoreViewOk()) << "a later query at rate " << rate;
    }
    // The catalogue served is still the one with rate 100, so a refused first query can only come
    // from the last argument.
    start("de", "AOS_PACKAGE", 1);
    settle();
    ASSERT_TRUE(more()->catalogueReady);
    EXPECT_FALSE(more()->isMoreViewOk()) << "automatic showing disabled";
    EXPECT_TRUE(more()->isMoreViewOk());
}

TEST_F(CatalogueTest, ASecondSetupReusesTheCacheWithoutDownloading) {
    start();
    settle();
    ASSERT_TRUE(more()->catalogueReady);
    // Everything except the index and the catalogue.
    const int pictureHits = server.totalHits() - 2;
    start();
    EXPECT_EQ(more()->iconsReady, 0) << "counts start again";
    settle();
    EXPECT_TRUE(more()->catalogueReady);
    EXPECT_EQ(server.hits("/moregame/main.json"), 2);
    EXPECT_EQ(server.hits("/cat/puzzle.json"), 2);
    // Two setups have asked for the index and the catalogue twice each, hence four.
    EXPECT_EQ(server.totalHits() - 4, pictureHits) << "no picture fetched again";
    EXPECT_EQ(more()->fetchesStarted(), 2);
}

TEST_F(CatalogueTest, CountryFiltersDecideWhetherTwelveRemain) {
    Sample s;
    s.icons = 13;
    // Two of the thirteen are not shown in Korea or Japan.
    std::string body = s.catalogue(server.url(""));
    for (int i : {0, 1}) {
        const std::string from =
            "app" + std::to_string(i) + R"(","AOS_ALLOW_CONTRY_CODE":"all","AOS_DENY_CONTRY_CODE":"empty")";
        body.replace(body.find(from), from.size(),
                     "app" + std::to_string(i) + R"(","AOS_ALLOW_CONTRY_CODE":"all","AOS_DENY_CONTRY_CODE":"KR|JP")");
    }
    serve(s);
    server.route("/cat/puzzle.json", {200, body});
    const struct {
        const char* country;
        size_t icons;
        bool ready;
    } cases[] = {{"us", 13, true}, {"kr", 11, false}, {"", 11, false}};
    for (const auto& c : cases) {
        start(c.country);
        settle();
        EXPECT_EQ(more()->icons.size(), c.icons) << c.country;
        EXPECT_EQ(more()->catalogueReady, c.ready) << c.country;
    }
}

TEST_F(CatalogueTest, InstalledApplicationsAreMarked) {
    Java_com_quintar_util_MoreManager_NativeInstallPackage(nullptr, nullptr, "COM.EXAMPLE.APP4");
    start();
    settle();
    ASSERT_TRUE(more()->catalogueReady);
    for (const _IconInfo& icon : more()->icons)
        EXPECT_EQ(icon.state, icon.package == "com.example.app4") << icon.package;
}

TEST_F(CatalogueTest, BrokenAnswersLeaveItNotReady) {
    const auto& pics = gamePictures();
    std::string hugePng = pics[0];
    hugePng[16] = 0;
    hugePng[17] = 0;
    hugePng[18] = 0x07;
    hugePng[19] = 0xD0;  // 2000 wide
    std::string manyEntries;
    {
        Sample s;
        s.icons = 101;
        s.address = [&](int i) { return server.url("/icon/" + std::to_string(i % 18)); };
        manyEntries = s.catalogue(server.url(""));
    }
    const struct {
        const char* what;
        const char* path;
        TestHttpServer::Answer answer;
    } cases[] = {
        {"index 404", "/moregame/main.json", {404, Sample::index(server.url("/cat/puzzle.json"))}},
        {"index 500", "/moregame/main.json", {500, Sample::index(server.url("/cat/puzzle.json"))}},
        {"index 204", "/moregame/main.json", {204, ""}},
        {"index 201 with a body", "/moregame/main.json", {201, Sample::index(server.url("/cat/puzzle.json"))}},
        {"index malformed", "/moregame/main.json", {200, "{\"APPS\":"}},
        {"index over 256 KB",
         "/moregame/main.json",
         {200, Sample::index(server.url("/cat/puzzle.json")) + std::string(256 * 1024, ' ')}},
        {"index of wrong types", "/moregame/main.json", {200, R"({"APPS":[1,2],"CATEGORYS":7})"}},
        {"index stalls past the time-out", "/moregame/main.json", {200, "", 0, TestHttpServer::Ending::Stall}},
        {"category on another host", "/moregame/main.json", {200, Sample::index("http://127.0.0.2:1/cat.json")}},
        {"category not http", "/moregame/main.json", {200, Sample::index("file:///etc/passwd")}},
        {"catalogue 404", "/cat/puzzle.json", {404, ""}},
        {"catalogue of more than 100 entries", "/cat/puzzle.json", {200, manyEntries}},
        {"catalogue an array", "/cat/puzzle.json", {200, "[]"}},
        {"catalogue denies this application", "/cat/puzzle.json", {200, R"({"DENY_APPID":"a|com.quintar.lumivale"})"}},
        {"a picture truncated", "/icon/5.png", {200, pics[11].substr(0, pics[11].size() / 2)}},
        {"a picture of garbage", "/img/2.png", {200, std::string(5000, 'g')}},
        {"a picture 2000 wide", "/icon/7.png", {200, hugePng}},
        {"a picture over 2 MB", "/img/0.png", {200, pics[0] + std::string(2 * 1024 * 1024, '\0')}},
        {"a picture 404", "/icon/1.png", {404, pics[7]}},
        {"a picture empty", "/icon/2.png", {200, ""}},
        {"a picture stalls", "/img/4.png", {200, pics[4], 0, TestHttpServer::Ending::Stall}},
    };
    // What the stalls run out against.
    useNetwork(server.host(), server.host(), "", 400);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serve(Sample{});
        server.route(c.path, c.answer);
        fs::remove_all(more()->cacheDir());
        start();
        settle();
        EXPECT_FALSE(more()->catalogueReady);
        EXPECT_FALSE(more()->isMoreViewOk());
        EXPECT_FALSE(more()->isMoreViewOk());
        for (const std::string& f : cacheFiles()) {
            // Nothing broken or half-written stays in the cache.
            const std::string bytes = readFile(lv::Files::instance().cacheDir() + f);
            bool known = false;
            for (const std::string& p : pics) known = known || bytes == p;
            EXPECT_TRUE(known) << f;
        }
    }
    EXPECT_EQ(server.hits("/etc/passwd"), 0);
}

TEST_F(CatalogueTest, AddressesNeverDecideAPath) {
    // Hostile and colliding addresses: all land in the cache folder under
    // names of their own, and the catalogue still becomes ready.
    const std::vector<std::string> paths = {"/icon/../../../../escape",
                                            "/a/same",
                                            "/b/same",
                                            "/c/",
                                            "/d/%2e%2e%2fescape",
                                            "/e/..",
                                            "/f/a%2Fb",
                                            "/g/" + std::string(300, 'n'),
                                            "/h/.hidden",
                                            "/i/na me",
                                            "/j/x?y=../z",
                                            "/k/\xc3\xa9",
                                            "/icon/0",
                                            "/icon/0?again"};
    Sample s;
    s.icons = int(paths.size());
    s.address = [&](int i) { return server.url(paths[size_t(i)]); };
    serve(s);
    for (size_t i = 0; i < paths.size(); ++i) server.route(paths[i] + ".png", {200, gamePictures()[6 + i % 18]});
    // The client takes "." and ".." out of a path before asking, and
    // percent-encodes bytes past ASCII.
    server.route("/escape.png", {200, gamePictures()[6]});
    server.route("/d/%2e%2e%2fescape.png", {200, gamePictures()[7]});
    server.route("/j/x?y=../z.png", {200, gamePictures()[9]});
    server.route("/k/%c3%a9.png", {200, gamePictures()[10]});
    const std::set<std::string> before = files();
    start();
    settle();
    std::set<std::string> added;
    for (const std::string& f : files())
        if (!before.count(f)) added.insert(f);
    // "na me" holds a space and is refused by the client; the rest are stored.
    EXPECT_FALSE(more()->catalogueReady);
    EXPECT_EQ(more()->iconsReady, int(paths.size()) - 1);
    for (const std::string& f : added) {
        EXPECT_EQ(f.rfind(MoreManager::kCacheFolder, 0), 0u) << f;
        EXPECT_EQ(fs::path(f).filename().string().size(), 64u + 4u) << f;
    }
    EXPECT_EQ(added.size(), 6u + paths.size() - 1) << "no two addresses share a file";
    EXPECT_FALSE(fs::exists(fs::path(h.dataDir()).parent_path().parent_path() / "escape.png"));
}

TEST_F(CatalogueTest, AnAddressSharedByIconsIsFetchedAndCountedOnce) {
    Sample s;
    // Fourteen entries over seven addresses, so each address is used twice.
    s.address = [&](int i) { return server.url("/icon/" + std::to_string(i % 7)); };
    serve(s);
    start();
    settle();
    EXPECT_TRUE(more()->catalogueReady);
    // Counts entries and not downloads: one arrived picture serves both entries that name it.
    EXPECT_EQ(more()->iconsReady, 14);
    EXPECT_EQ(server.hits("/icon/0.png"), 1);
    EXPECT_EQ(more()->fetchesStarted(), 2 + 6 + 7);
}

TEST_F(CatalogueTest, AnswersOfAnEarlierSetupAreIgnored) {
    // The icons are answered only once the second setup has begun.
    for (int i = 0; i < 18; ++i)
        server.route("/icon/" + std::to_string(i) + ".png",
                     {200, gamePictures()[6 + i], 0, TestHttpServer::Ending::Held});
    start();
    // Until the icons are asked for.
    auto iconHits = [&] {
        int n = 0;
        for (int i = 0; i < 18; ++i) n += server.hits("/icon/" + std::to_string(i) + ".png");
        return n;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (iconHits() == 0 && std::chrono::steady_clock::now() < end) h.step();
    ASSERT_GT(iconHits(), 0);
    // A new setup whose index is gone: nothing of the first may count.
    server.route("/moregame/main.json", {404, ""});
    start();
    server.release();
    settle();
    EXPECT_FALSE(more()->catalogueReady);
    EXPECT_EQ(more()->iconsReady, 0);
    EXPECT_TRUE(more()->icons.empty());
    for (int i = 0; i < 14; ++i)
        EXPECT_FALSE(fs::exists(more()->cachePath(server.url("/icon/" + std::to_string(i) + ".png"))));
}

TEST_F(CatalogueTest, ACorruptCachedPictureIsDeletedAndFetchedAgainLater) {
    start();
    settle();
    ASSERT_TRUE(more()->catalogueReady);
    const std::string broken = more()->cachePath(server.url("/icon/9.png"));
    // Only the contents change; the name still fits the address, so the next setup takes the file
    // for a cached picture.
    std::ofstream(broken, std::ios::binary | std::ios::trunc) << "not a picture";
    const std::string outside = h.dataDir() + "keep.png";
    std::ofstream(outside) << "the player's";

    start();
    settle();
    EXPECT_FALSE(more()->catalogueReady);
    EXPECT_FALSE(fs::exists(broken));
    // The setup that finds the broken file deletes it but does not download it again, so the count
    // stays at 1 and the catalogue is not ready. The following setup finds no file and fetches it.
    EXPECT_EQ(server.hits("/icon/9.png"), 1);

    start();
    settle();
    EXPECT_TRUE(more()->catalogueReady);
    EXPECT_EQ(server.hits("/icon/9.png"), 2);
    EXPECT_TRUE(fs::exists(outside));
}

// The cache does not grow without end: a fetched catalogue drops the
// pictures it no longer names (a server that changed its addresses grew the
// cache by 140 MB a launch), a setup brings the cache within its budget by
// dropping the pictures used longest ago, and the pictures of an earlier
// version in the data folder go.
TEST_F(CatalogueTest, TheCacheDropsWhatTheCatalogueNoLongerNamesAndKeepsToItsBudget) {
    start();
    settle();
    ASSERT_TRUE(more()->catalogueReady);
    const std::string dropped = more()->cachePath(server.url("/icon/13.png"));
    ASSERT_TRUE(fs::exists(dropped));
    Sample fewer;
    fewer.icons = 12;
    serve(fewer);
    start();
    settle();
    EXPECT_TRUE(more()->catalogueReady);
    EXPECT_FALSE(fs::exists(dropped)) << "no longer in the catalogue";
    EXPECT_EQ(cacheFiles().size(), 18u);

    // Old pictures of other catalogues, and the catalogue's index gone.
    const std::string old = h.dataDir() + MoreManager::kCacheFolder;
    fs::create_directories(old);
    std::ofstream(old + std::string(64, 'a') + ".png") << "an earlier version's picture";
    std::ofstream(h.dataDir() + "keep.png") << "the player's";
    long long kept = 0;
    for (const std::string& f : cacheFiles()) kept += static_cast<long long>(fs::file_size(cached(f.substr(10))));
    for (int i = 0; i < 4; ++i) {
        const std::string name = std::string(63, 'b') + std::to_string(i) + ".png";
        std::ofstream(cached(name)) << std::string(1000, 'x');
        // Used one after the other, long ago: 0 the longest ago.
        const fs::file_time_type when = fs::file_time_type::clock::now() - std::chrono::hours(100 - i);
        fs::last_write_time(cached(name), when);
    }
    MoreNetwork net = MoreManager::network();
    net.cacheBudgetBytes = static_cast<size_t>(kept + 2500);
    MoreManager::setNetwork(net);
    server.route("/moregame/main.json", {404, ""});
    start();
    settle();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fs::exists(cached(std::string(63, 'b') + std::to_string(i) + ".png")), i >= 2) << i;
    EXPECT_FALSE(fs::exists(old)) << "the earlier version's cache in the data folder";
    EXPECT_TRUE(fs::exists(h.dataDir() + "keep.png"));
    EXPECT_EQ(more()->cacheDir().rfind(lv::Files::instance().cacheDir(), 0), 0u);
}

// What is no regular file is never opened: a FIFO in the cache or named as
// the authorities file froze the running game.
TEST_F(CatalogueTest, AFifoInTheCacheOrAsTheAuthorityFileHoldsNothing) {
    fs::create_directories(more()->cacheDir());
    const std::string fifo = cached(Sha256::hex(server.url("/icon/2.png")) + ".png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    start();
    settle();
    EXPECT_TRUE(more()->catalogueReady) << "the FIFO was taken as no picture and replaced";
    EXPECT_TRUE(fs::is_regular_file(fifo));

    const std::string caFifo = lv::Files::instance().cacheDir() + "authorities.pem";
    ASSERT_EQ(::mkfifo(caFifo.c_str(), 0600), 0);
    useNetwork(server.host(), "", caFifo);  // https to a server that is there
    start();
    settle();
    EXPECT_FALSE(more()->catalogueReady);
    fs::remove(caFifo);
}

TEST_F(CatalogueTest, WithoutAHostNothingIsAsked) {
    useNetwork("", "");
    start();
    settle();
    EXPECT_FALSE(more()->catalogueReady);
    EXPECT_EQ(server.totalHits(), 0);
    // Plain http to a host that is not loopback is never spoken.
    useNetwork("promo.example.org", "promo.example.org");
    // Naming a host for plain http is not enough; it must also be loopback. The same host is
    // accepted over https.
    EXPECT_FALSE(more()->isAllowedAddress("http://promo.example.org/moregame/main.json"));
    EXPECT_TRUE(more()->isAllowedAddress("https://promo.example.org/moregame/main.json"));
    // Working settings again, so that the missing requests at the end come from the refused
    // arguments and not from the missing host.
    useNetwork(server.host(), server.host());
    // The scheme is compared without case, and the whole host with its port must match. In the row
    // with "@" the part before it is user information, so the real host is evil.example although
    // the address begins with the permitted one.
    const struct {
        std::string url;
        bool allowed;
    } addresses[] = {
        {server.url("/x.png"), true},
        {"HTTP://" + server.host() + "/x.png", true},
        {"http://127.0.0.1/x.png", false},
        {"http://" + server.host() + "@evil.example/x.png", false},
        {"http://evil.example/" + server.host(), false},
        {"ftp://" + server.host() + "/x.png", false},
        {"https:///x.png", false},
        {"x.png", false},
    };
    for (const auto& a : addresses) EXPECT_EQ(more()->isAllowedAddress(a.url), a.allowed) << a.url;
    // Unknown keys from the platform layer start nothing.
    Java_com_quintar_util_MoreManager_NativeMoreSet(nullptr, nullptr, "WIN_APPID", "png", "de", kOwn, "", 1, 0);
    Java_com_quintar_util_MoreManager_NativeMoreSet(nullptr, nullptr, "AOS_PACKAGE", "gif", "de", kOwn, "", 1, 0);
    Java_com_quintar_util_MoreManager_NativeMoreSet(nullptr, nullptr, "AOS_PACKAGE", "png", "de", kOwn, nullptr, 1, 0);
    settle();
    EXPECT_EQ(server.totalHits(), 0);
}

TEST_F(CatalogueTest, HttpsWithTheTestAuthority) {
    const fs::path root = fs::path(h.dataDir()).parent_path().string() + "-www";
    fs::create_directories(root / "moregame");
    fs::create_directories(root / "img");
    fs::create_directories(root / "icon");
    TestHttpServer tls(TestHttpServer::Mode::Tls);
    tls.serveFolder(root);
    if (!tls.ok()) GTEST_SKIP() << "no openssl to serve https";
    std::ofstream(root / "moregame/main.json") << Sample::index(tls.url("/cat.json"));
    std::ofstream(root / "cat.json") << Sample{}.catalogue(tls.url(""));
    for (int i = 0; i < 6; ++i)
        std::ofstream(root / "img" / (std::to_string(i) + ".png"), std::ios::binary) << gamePictures()[i];
    for (int i = 0; i < 14; ++i)
        std::ofstream(root / "icon" / (std::to_string(i) + ".png"), std::ios::binary) << gamePictures()[6 + i];

    // Without the authority the certificate is refused.
    useNetwork(tls.host(), "");
    start();
    settle();
    EXPECT_FALSE(more()->catalogueReady);

    useNetwork(tls.host(), "", tls.caFile());
    start();
    settle();
    EXPECT_TRUE(more()->catalogueReady);
    EXPECT_EQ(cacheFiles().size(), 20u);
    // Plain http to the same host is not spoken unless named.
    EXPECT_FALSE(more()->isAllowedAddress("http://" + tls.host() + "/img/0.png"));
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST_F(CatalogueTest, TheSceneShowsTwelveIconsAndItsButtonsWork) {
    // The scene's own pictures, of the sizes a catalogue has.
    const char* slots[] = {"more/board_v.png",         "stage/stage_star1.png",       "stage/stage.png",
                           "more/button_more_v00.png", "more/button_start_v_e00.png", "mainmenu/popup_close.png"};
    Sample sample;
    sample.icons = 12;
    serve(sample);
    for (int i = 0; i < 6; ++i)
        server.route("/img/" + std::to_string(i) + ".png", {200, readFile(lv::Files::instance().fullPath(slots[i]))});
    Java_com_quintar_util_MoreManager_NativeInstallPackage(nullptr, nullptr, "com.example.app4");
    start();
    settle();
    ASSERT_TRUE(more()->catalogueReady);
    // The download took as many frames as the machine made it: the logo
    // may have moved on to the help screen meanwhile, which counts a screen.
    const int screensBefore = h.platform().count(68);
    h.director().replaceScene(MoreScene::createScene());
    h.step();
    ASSERT_EQ(h.sceneName(), MoreScene::kSceneName);
    EXPECT_EQ(h.platform().count(69), 1);
    auto* scene = h.find<MoreScene>();
    ASSERT_NE(scene, nullptr);

    // Four rows of three frames from the lower left; frame i + 4 j is row i, column j.
    const lv::Size frame = scene->getChildByTag(MoreScene::kTagFrame)->getContentSize();
    for (auto [index, row, column] : {std::tuple{0, 0, 0}, std::tuple{5, 1, 1}, std::tuple{11, 3, 2}}) {
        lv::Node* f = scene->getChildByTag(MoreScene::kTagFrame + index);
        ASSERT_NE(f, nullptr) << index;
        EXPECT_NEAR(h.state(f).worldPosition.x, 480 * (0.047f + 0.328f * column) + frame.width / 2, 0.5f);
        EXPECT_NEAR(h.state(f).worldPosition.y, 800 * (0.164f + 0.179f * row) + frame.height / 2, 0.5f);
    }

    std::set<std::string> opened;
    for (int index = 0; index < MoreManager::kIcons; ++index) {
        auto* icon = dynamic_cast<Button*>(
            scene->getChildByTag(MoreScene::kTagFrame + index)->getChildByTag(MoreScene::kTagIcon + index));
        ASSERT_NE(icon, nullptr) << index;
        const lv::Rect r = icon->getRect();
        h.tap({r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
        ASSERT_TRUE(h.platform().sent(62));
        const std::string package = h.platform().last(62).texts.at(0);
        opened.insert(package);
        const bool installed = package == "com.example.app4";
        EXPECT_EQ(h.state(icon->getNormal()).opacity, installed ? 75 : 255) << package;
        EXPECT_EQ(icon->getNormal()->getChildByTag(MoreScene::kTagBadge) != nullptr, installed) << package;
    }
    EXPECT_EQ(opened.size(), 12u);
    EXPECT_EQ(h.sceneName(), MoreScene::kSceneName) << "store pages leave the scene up";

    // The background is as large as the window: the scene's scale is 1, and
    // the start button pulses between 1 and 1.03 forever.
    lv::Node* startButton = scene->getChildByTag(MoreScene::kTagStart);
    float low = 2, high = 0;
    for (int frame = 0; frame < 90; ++frame) {
        h.step();
        low = std::min(low, startButton->getScaleX());
        high = std::max(high, startButton->getScaleX());
    }
    EXPECT_NEAR(low, 1.0f, 0.003f);
    EXPECT_NEAR(high, 1.03f, 0.003f);

    auto centre = [&](int tag) {
        const lv::Rect r = dynamic_cast<Button*>(scene->getChildByTag(tag))->getRect();
        return lv::Vec2{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    };
    h.tap(centre(MoreScene::kTagMore));
    EXPECT_EQ(h.platform().count(82), 1);
    EXPECT_EQ(h.platform().count(68), screensBefore);
    h.tap(centre(MoreScene::kTagClose));
    // One notice from leaving, one from the main menu coming up.
    EXPECT_EQ(h.platform().count(68), screensBefore + 2);
    EXPECT_EQ(h.sceneName(), MainLayer::kSceneName);

    // Start and the back key leave the same way.
    for (bool back : {false, true}) {
        h.director().replaceScene(MoreScene::createScene());
        h.step();
        ASSERT_EQ(h.sceneName(), MoreScene::kSceneName);
        if (back)
            h.back();
        else
            h.tap({480 - 480 * 0.047f - 135, 800 * 0.02f + 37});
        h.step();
        EXPECT_EQ(h.sceneName(), MainLayer::kSceneName) << (back ? "back" : "start");
    }
    EXPECT_EQ(h.platform().count(68), screensBefore + 6);
}

}  // namespace
