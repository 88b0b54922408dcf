#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "ProgressFixture.h"

namespace {

using SettingsTest = ProgressTest;

lv::Settings& store() { return lv::Settings::instance(); }

std::vector<std::filesystem::path> brokenCopies(const std::string& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.rfind("settings.db.broken-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            out.push_back(e.path());
        }
    }
    return out;
}

TEST_F(SettingsTest, TypedValuesSurviveReopening) {
    store().setBool("b_true", true);
    store().setBool("b_false", false);
    store().setInt("i_neg", -2147483647 - 1);
    store().setInt("i_max", 2147483647);
    store().setFloat("f_tenth", 0.1f);
    store().setFloat("f_neg", -61.25f);
    store().setString("s_empty", "");
    store().setString("s_text", "it's \"quoted\"; DROP TABLE settings; -- 한글");
    store().setString("s_nul", std::string("a\0b", 3));
    store().flush();
    store().close();

    EXPECT_TRUE(store().getBool("b_true"));
    EXPECT_FALSE(store().getBool("b_false", true));
    EXPECT_EQ(store().getInt("i_neg"), -2147483647 - 1);
    EXPECT_EQ(store().getInt("i_max"), 2147483647);
    EXPECT_EQ(store().getFloat("f_tenth"), 0.1f);
    EXPECT_EQ(store().getFloat("f_neg"), -61.25f);
    EXPECT_TRUE(store().hasKey("s_empty"));
    EXPECT_EQ(store().getString("s_empty", "default"), "");
    EXPECT_EQ(store().getString("s_text"), "it's \"quoted\"; DROP TABLE settings; -- 한글");
    EXPECT_EQ(store().getString("s_nul"), std::string("a\0b", 3));

    EXPECT_FALSE(store().hasKey("missing"));
    EXPECT_TRUE(store().getBool("missing", true));
    EXPECT_EQ(store().getInt("missing", -1), -1);
    EXPECT_EQ(store().getFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(store().getString("missing", "x"), "x");
}

TEST_F(SettingsTest, SettersShowAtOnceAndFlushIsTheCommit) {
    store().setInt("clearLevel", 7);
    store().setInt("clearLevel", 8);
    EXPECT_EQ(store().getInt("clearLevel"), 8);
    EXPECT_FALSE(committed("clearLevel").has_value());

    store().flush();
    EXPECT_EQ(committed("clearLevel"), 8.0);

    // A value replaced with another type reads as the new one.
    store().setString("clearLevel", "eight");
    store().flush();
    store().close();
    EXPECT_EQ(store().getString("clearLevel"), "eight");
    EXPECT_EQ(store().getInt("clearLevel", -5), -5);
}

TEST_F(SettingsTest, CloseKeepsPendingChangesAndEachFolderHasItsOwnStore) {
    store().setInt("winCount", 3);
    store().close();
    EXPECT_EQ(committed("winCount"), 3.0);

    std::string other = dir_ + "other/";
    lv::Files::instance().setWritableDir(other);
    EXPECT_EQ(store().path(), other + "settings.db");
    EXPECT_FALSE(store().hasKey("winCount"));
    store().close();

    lv::Files::instance().setWritableDir(dir_);
    EXPECT_EQ(store().getInt("winCount"), 3);
}

// A number stored as one type and read as another, or written by another
// program, reads as the nearest value the getter can give; none is undefined.
TEST_F(SettingsTest, OutOfRangeNumbersReadAsTheNearestValue) {
    store().setInt("seed", 1);
    store().close();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path("settings.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // Type 1 is an integer row: 64-bit values no int holds.
        EXPECT_EQ(sqlite3_exec(db,
                               "INSERT INTO settings VALUES ('wide', 1, 1099511627781),"
                               " ('wideNeg', 1, -1099511627781), ('huge', 2, 1e300)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close_v2(db);
    }
    store().setFloat("big", 3e30f);
    store().setFloat("bigNeg", -3e30f);
    store().setFloat("nan", std::nanf(""));
    store().setFloat("fraction", -2.75f);

    struct Case {
        const char* key;
        int asInt;
    };
    const Case cases[] = {
        {"wide", 2147483647}, {"wideNeg", -2147483647 - 1}, {"huge", 2147483647}, {"big", 2147483647},
        {"bigNeg", -2147483647 - 1}, {"nan", -7}, {"fraction", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store().getInt(c.key, -7), c.asInt);
    }
    EXPECT_EQ(store().getFloat("huge"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store().getFloat("wide"), 1099511627781.0f);
}

// A store that exists but cannot be read at the start (held by another
// program) is never written in that run: what the game writes then rests on
// defaults, not on the player's record, and would overwrite it. The next
// start reads the record again.
TEST_F(SettingsTest, StoreUnreadableAtTheStartIsNotOverwrittenLater) {
    store().setInt("clearLevel", 12);
    store().close();

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path("settings.db").c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(store().getInt("clearLevel", 0), 0);
    store().setInt("clearLevel", 1);
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(holder);

    // The store is free again, and the run still keeps its values in memory.
    store().setInt("winCount", 2);
    store().flush();
    EXPECT_EQ(store().getInt("clearLevel", 0), 1);
    EXPECT_EQ(committed("clearLevel"), 12.0);
    EXPECT_FALSE(committed("winCount").has_value());

    store().close();
    EXPECT_EQ(store().getInt("clearLevel", 0), 12);
}

// A flush that cannot commit keeps its changes for the next one.
TEST_F(SettingsTest, FailedFlushIsRetried) {
    store().setInt("searchItem", 3);
    store().flush();

    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    tiny.rlim_cur = 300;  // no log frame fits
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    store().setInt("searchItem", 9);
    store().flush();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(committed("searchItem"), 3.0);
    EXPECT_EQ(store().getInt("searchItem"), 9);

    store().flush();
    EXPECT_EQ(committed("searchItem"), 9.0);
}

// A database that cannot be read is kept aside under a name of its own and a
// fresh one takes its place; a second breakage never overwrites the first copy.
TEST_F(SettingsTest, BrokenDatabaseIsMovedAsideNotOverwritten) {
    struct Case {
        const char* name;
        void (*damage)(const std::string& file);
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& file) {
             std::ofstream out(file, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 512; ++i) out << "garbage!";
         }},
        {"damaged pages",
         [](const std::string& file) {
             // Our own store, well filled, then pages past the first trampled.
             for (int i = 0; i < 400; ++i) store().setString("key" + std::to_string(i), std::string(200, 'v'));
             store().close();
             std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(4096 + 16);
             for (int i = 0; i < 3 * 4096; ++i) f.put(static_cast<char>(0xA5));
         }},
        {"damaged key index",
         [](const std::string& file) {
             // Every row still reads; only the check finds the index broken.
             for (int i = 0; i < 400; ++i) store().setString("key" + std::to_string(i), std::string(200, 'v'));
             store().close();
             sqlite3* db = nullptr;
             sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
             sqlite3_stmt* st = nullptr;
             sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'", -1, &st, nullptr);
             int root = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
             sqlite3_finalize(st);
             sqlite3_close_v2(db);
             ASSERT_GT(root, 1);
             std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(static_cast<std::streamoff>(root - 1) * 4096 + 8);
             for (int i = 0; i < 4000; ++i) f.put(static_cast<char>(i * 7));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::string file = dir_ + "settings.db";

        c.damage(file);
        auto before = readFile("settings.db");
        ASSERT_TRUE(before.has_value());

        EXPECT_EQ(store().getInt("key0", -1), -1);
        EXPECT_EQ(store().getInt("clearLevel", 0), 0);
        auto copies = brokenCopies(dir_);
        ASSERT_EQ(copies.size(), 1u);
        std::ifstream kept(copies[0], std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(kept), {}), *before);

        // The fresh database works.
        store().setInt("clearLevel", 12);
        store().close();
        EXPECT_EQ(store().getInt("clearLevel"), 12);
        store().close();

        // Break it again within the same second: both copies are kept.
        c.damage(file);
        EXPECT_FALSE(store().hasKey("clearLevel"));
        store().close();
        EXPECT_EQ(brokenCopies(dir_).size(), 2u);
    }
}

}  // namespace
