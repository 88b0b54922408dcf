// The catalogue's JSON, its country filter, the cache names and the picture
// header probe: everything that reads outside data without the network.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/Files.h"
#include "game/promo/MoreCatalogue.h"
#include "game/promo/PictureProbe.h"
#include "game/promo/Sha256.h"

using namespace MoreCatalogue;

// The tests hand literal texts and tables straight to the parsing, filtering, hashing and header
// functions, so no server, frame loop or manager takes part. They follow the data: the country
// filter first, then the index that leads to a category address, the catalogue body with its
// limits and deny list, the hash behind the cache names, and the picture header. Tables carry a
// text for each row, printed when that row fails. Only the last test touches the disk, reading
// pictures from the game's resource folder.
TEST(CatalogueFilter, KeepsEntriesByCountryLists) {
    // Lower case here, while the row that must be dropped as the own package is in upper case, so
    // the comparison has to ignore case.
    const std::string own = "com.quintar.lumivale";
    const struct {
        const char* what;
        Entry entry;
        // An empty country loses to any list that names countries, even a deny list: with deny
        // "KR" and country "" the entry is dropped, because it cannot be shown to be permitted.
        const char* country;
        bool kept;
    } cases[] = {
        {"both lists open", {"com.a", "all", "empty", "https://x/a"}, "", true},
        {"both lists empty", {"com.a", "", "", "https://x/a"}, "kr", true},
        {"denied in kr", {"com.a", "all", "KR|JP", "https://x/a"}, "kr", false},
        {"denied list, other country", {"com.a", "all", "KR|JP", "https://x/a"}, "us", true},
        {"deny list needs a country", {"com.a", "empty", "KR", "https://x/a"}, "", false},
        {"allow list without a country", {"com.a", "US", "empty", "https://x/a"}, "", false},
        {"allowed", {"com.a", "US|DE", "empty", "https://x/a"}, "de", true},
        {"allowed by the first two letters", {"com.a", "DE", "empty", "https://x/a"}, "de_AT", true},
        {"not allowed", {"com.a", "US|DE", "empty", "https://x/a"}, "fr", false},
        {"one-letter codes never match", {"com.a", "D|", "empty", "https://x/a"}, "d", false},
        {"own package", {"COM.QUINTAR.LUMIVALE", "all", "all", "https://x/a"}, "", false},
        {"no store id", {"empty", "all", "all", "https://x/a"}, "", false},
        {"empty store id", {"", "all", "all", "https://x/a"}, "", false},
        {"no picture", {"com.a", "all", "all", "empty"}, "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(keepEntry(c.entry, own, c.country), c.kept) << c.what;
}

TEST(CatalogueFilter, CountryComparisonNeverReadsPastAShortText) {
    EXPECT_TRUE(sameCountry("kr", "KR_x"));
    EXPECT_FALSE(sameCountry("k", "kr"));
    EXPECT_FALSE(sameCountry("kr", "k"));
    // Fewer than two letters never match, not even when both texts are equal, so an unknown
    // country cannot match an empty piece of a list.
    EXPECT_FALSE(sameCountry("", ""));
    // Built so that a read past the end would land on a matching byte.
    std::string shortText("k\0r", 1);
    EXPECT_FALSE(sameCountry(shortText, "kr"));
    // Empty pieces are kept, also the one after a closing separator. A list such as "D|" split
    // this way gives "D" and "", both too short to match a country.
    EXPECT_EQ(parse("a||b|", '|'), (std::vector<std::string>{"a", "", "b", ""}));
}

TEST(CatalogueIndex, FindsTheCategoryOfThisApplication) {
    const std::string own = "com.quintar.lumivale";
    const struct {
        const char* what;
        std::string body;
        const char* address;  // nullptr: none
    } cases[] = {
        {"found", R"({"APPS":{"com.quintar.lumivale":"PUZZLE"},"CATEGORYS":{"PUZZLE":"https://c/p.json"}})",
         "https://c/p.json"},
        {"category none", R"({"APPS":{"com.quintar.lumivale":"NoNe"},"CATEGORYS":{"NoNe":"https://c"}})", nullptr},
        {"category beginning with none",
         R"({"APPS":{"com.quintar.lumivale":"nonesuch"},"CATEGORYS":{"nonesuch":"https://c"}})", nullptr},
        {"short category", R"({"APPS":{"com.quintar.lumivale":"no"},"CATEGORYS":{"no":"https://c/n.json"}})",
         "https://c/n.json"},
        {"not listed", R"({"APPS":{"com.other":"PUZZLE"},"CATEGORYS":{"PUZZLE":"https://c"}})", nullptr},
        {"address none", R"({"APPS":{"com.quintar.lumivale":"P"},"CATEGORYS":{"P":"none"}})", nullptr},
        {"no category table", R"({"APPS":{"com.quintar.lumivale":"P"}})", nullptr},
        {"category not a string", R"({"APPS":{"com.quintar.lumivale":7},"CATEGORYS":{"7":"https://c"}})", nullptr},
        {"APPS an array", R"({"APPS":["com.quintar.lumivale"],"CATEGORYS":{"P":"https://c"}})", nullptr},
        {"CATEGORYS a string", R"({"APPS":{"com.quintar.lumivale":"P"},"CATEGORYS":"https://c"})", nullptr},
        {"address an object", R"({"APPS":{"com.quintar.lumivale":"P"},"CATEGORYS":{"P":{"u":1}}})", nullptr},
        {"top an array", R"([{"APPS":{}}])", nullptr},
        {"malformed", R"({"APPS":{"com.quintar.lumivale":"P",})", nullptr},
        {"trailing garbage", R"({"APPS":{"com.quintar.lumivale":"P"},"CATEGORYS":{"P":"https://c"}} x)", nullptr},
        {"empty", "", nullptr},
        {"deep nesting", std::string(100000, '['), nullptr},
    };
    for (const auto& c : cases) {
        std::string address;
        const bool found = categoryAddress(c.body, own, address);
        EXPECT_EQ(found, c.address != nullptr) << c.what;
        if (c.address && found) EXPECT_EQ(address, c.address) << c.what;
    }
}

TEST(CatalogueBody, ReadsEveryValueByItsType) {
    Catalogue c;
    ASSERT_TRUE(parseCatalogue(R"({"RATE":"50","DENY_APPID":["x"],"BG_IMG_URL_ROW":1,
        "BG_IMG_URL_COL":"https://c/col","GOTIT_IMG_URL":"https://c/got","X_IMG_URL":null,
        "PACKAGE":[{"AOS_PACKAGE":"com.a","IMG_URL":"https://c/a","AOS_ALLOW_CONTRY_CODE":3},
                   "not an entry", 17,
                   {"iOS_APPID":"id1","AOS_PACKAGE":{"x":1},"IMG_URL":"https://c/b"}]})",
                               Os::Android, true, c));
    EXPECT_EQ(c.rate, kDefaultRate);
    EXPECT_EQ(c.denyAppId, "empty");
    EXPECT_EQ(c.images[0], "https://c/col");
    EXPECT_EQ(c.images[1], "https://c/got");
    EXPECT_EQ(c.images[5], "empty");
    ASSERT_EQ(c.entries.size(), 2u);
    EXPECT_EQ(c.entries[0].package, "com.a");
    EXPECT_EQ(c.entries[0].allow, "empty");
    EXPECT_EQ(c.entries[1].package, "empty");

    ASSERT_TRUE(parseCatalogue(R"({"BG_IMG_URL_ROW":"https://c/row","PACKAGE":[{"iOS_APPID":"id1",
        "IOS_DENY_CONTRY_CODE":"KR","IMG_URL":"https://c/b"}],"RATE":250})",
                               Os::Ios, false, c));
    EXPECT_EQ(c.images[0], "https://c/row");
    EXPECT_EQ(c.entries[0].package, "id1");
    EXPECT_EQ(c.entries[0].deny, "KR");
    EXPECT_EQ(c.rate, 100);
    ASSERT_TRUE(parseCatalogue(R"({"RATE":-4})", Os::Ios, false, c));
    EXPECT_EQ(c.rate, 0);
    ASSERT_TRUE(parseCatalogue(R"({"RATE":99999999999})", Os::Ios, false, c));
    EXPECT_EQ(c.rate, kDefaultRate);
}

TEST(CatalogueBody, RefusesOversizedBodiesAndCatalogues) {
    auto withEntries = [](size_t n) {
        std::string s = R"({"PACKAGE":[)";
        for (size_t i = 0; i < n; ++i) s += std::string(i ? "," : "") + R"({"AOS_PACKAGE":"p","IMG_URL":"u"})";
        return s + "]}";
    };
    Catalogue c;
    EXPECT_TRUE(parseCatalogue(withEntries(kMaxEntries), Os::Android, true, c));
    EXPECT_EQ(c.entries.size(), kMaxEntries);
    // One entry over the limit refuses the whole catalogue; it is not cut down to the limit.
    EXPECT_FALSE(parseCatalogue(withEntries(kMaxEntries + 1), Os::Android, true, c));

    std::string padded = R"({"DENY_APPID":")" + std::string(kMaxBodyBytes, 'x') + R"("})";
    EXPECT_FALSE(parseCatalogue(padded, Os::Android, true, c));
    std::string atLimit = R"({"DENY_APPID":"")";
    // Spaces are legal before the closing brace, so they fill the body to exactly the limit: the
    // text so far, the filler, and one byte for the brace.
    atLimit += std::string(kMaxBodyBytes - atLimit.size() - 1, ' ') + "}";
    ASSERT_EQ(atLimit.size(), kMaxBodyBytes);
    EXPECT_TRUE(parseCatalogue(atLimit, Os::Android, true, c));
}

TEST(CatalogueBody, DenyListNamesApplicationsWithoutACatalogue) {
    Catalogue c;
    c.denyAppId = "com.x|COM.QUINTAR.LUMIVALE";
    EXPECT_TRUE(isDenied(c, "com.quintar.lumivale"));
    // Whole names are compared, so a longer name that begins with this one does not deny it.
    c.denyAppId = "com.x|com.quintar.lumivale2";
    EXPECT_FALSE(isDenied(c, "com.quintar.lumivale"));
    c.denyAppId = "empty";
    EXPECT_FALSE(isDenied(c, "empty"));
}

TEST(CacheName, IsTheSha256OfTheAddress) {
    EXPECT_EQ(Sha256::hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Two blocks, and a length that puts the padding in a block of its own.
    EXPECT_EQ(Sha256::hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes are exactly 15,625 blocks of 64, so the padding again takes a block of its
    // own.
    EXPECT_EQ(Sha256::hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(PictureHeader, ReadsTheSizeOfPngAndWebp) {
    namespace fs = std::filesystem;
    auto bytes = [](const std::string& name) {
        std::string path = lv::Files::instance().fullPath(name);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const struct {
        const char* name;
        int width, height;
    } pictures[] = {{"white.png", 1, 1}, {"mask.png", 64, 64}, {"more/CI_quintar480x800.png", 480, 800}};
    for (const auto& p : pictures) {
        PictureProbe::Size s;
        const std::string b = bytes(p.name);
        ASSERT_FALSE(b.empty()) << p.name;
        ASSERT_TRUE(PictureProbe::read(b, s)) << p.name;
        EXPECT_EQ(s.width, p.width) << p.name;
        EXPECT_EQ(s.height, p.height) << p.name;
        EXPECT_FALSE(PictureProbe::read(b.substr(0, 20), s)) << p.name << " cut in its header";
    }
    // The WebP pictures of the game, whatever their encoding, read as a
    // sensible size.
    int webps = 0;
    for (const auto& e : fs::recursive_directory_iterator(lv::Files::instance().searchPaths().front())) {
        if (e.path().extension() != ".webp") continue;
        PictureProbe::Size s;
        std::ifstream in(e.path(), std::ios::binary);
        std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(PictureProbe::read(b, s)) << e.path();
        EXPECT_TRUE(s.width > 0 && s.width <= 1024 && s.height > 0 && s.height <= 1024) << e.path();
        ++webps;
    }
    EXPECT_GT(webps, 5);
    PictureProbe::Size s;
    EXPECT_FALSE(PictureProbe::read("GIF89a................................", s));
    EXPECT_FALSE(PictureProbe::read(std::string("RIFF\0\0\0\0WEBPVP8Z", 16) + std::string(20, '\0'), s));
}
