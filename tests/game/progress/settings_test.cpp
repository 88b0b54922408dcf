#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "tests/game/progress/ProgressFixture.h"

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

std::vector<std::string> sideFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (std::filesystem::exists(dir + "settings.db" + suffix)) out.push_back(std::string("settings.db") + suffix);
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
        {"wide", 2147483647}, {"wideNeg", -2147483647 - 1}, {"huge", 2147483647},
        {"big", 2147483647},  {"bigNeg", -2147483647 - 1},  {"nan", -7},
        {"fraction", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store().getInt(c.key, -7), c.asInt);
    }
    EXPECT_EQ(store().getFloat("huge"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store().getFloat("wide"), 1099511627781.0f);
}

// A store that cannot be opened for writing at the start (held by another
// program) is read as it stands and never written in that run, and nothing
// is moved aside: it is no damage. The next start writes to it again.
TEST_F(SettingsTest, StoreUnreadableAtTheStartIsNotOverwrittenLater) {
    store().setInt("clearLevel", 12);
    store().close();

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path("settings.db").c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(store().getInt("clearLevel", 0), 12);
    EXPECT_EQ(store().notice(), lv::SqliteStore::Notice::ReadOnly);
    EXPECT_NE(store().writeProblem(), "");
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
    EXPECT_TRUE(brokenCopies(dir_).empty());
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

// A database proven damaged is kept aside under a name of its own, a fresh
// one takes its place with every value that still reads, and the player is
// told; a second breakage never overwrites the first copy.
TEST_F(SettingsTest, BrokenDatabaseIsMovedAsideNotOverwritten) {
    enum class Rows { None, Some, All };  // what of the damaged store still reads
    struct Case {
        const char* name;
        void (*damage)(const std::string& file);
        Rows rows;
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& file) {
             std::ofstream out(file, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 512; ++i) out << "garbage!";
         },
         Rows::None},
        {"damaged pages",
         [](const std::string& file) {
             // Our own store, well filled, then pages past the first trampled.
             for (int i = 0; i < 400; ++i) store().setString("key" + std::to_string(i), std::string(200, 'v'));
             store().close();
             std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(4096 + 16);
             for (int i = 0; i < 3 * 4096; ++i) f.put(static_cast<char>(0xA5));
         },
         Rows::Some},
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
         },
         Rows::All},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::string file = dir_ + "settings.db";

        c.damage(file);
        auto before = readFile("settings.db");
        ASSERT_TRUE(before.has_value());

        EXPECT_EQ(store().getInt("clearLevel", 0), 0);
        EXPECT_EQ(store().notice(), lv::SqliteStore::Notice::Salvaged);
        if (c.rows == Rows::All) EXPECT_EQ(store().getString("key399"), std::string(200, 'v'));
        if (c.rows == Rows::None) EXPECT_FALSE(store().hasKey("key0"));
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
        const bool salvaged = store().hasKey("clearLevel");
        if (c.rows != Rows::Some) EXPECT_EQ(salvaged, c.rows == Rows::All);
        store().close();
        EXPECT_EQ(brokenCopies(dir_).size(), 2u);
    }
}

// The log and index beside a file that is no database belong to it: they are
// kept with the copy for inspection, and the fresh store starts without them.
TEST_F(SettingsTest, AFileThatIsNoDatabaseGoesAsideWithItsLogAndIndex) {
    std::ofstream(path("settings.db"), std::ios::binary) << std::string(4096, 'x');
    std::ofstream(path("settings.db-wal"), std::ios::binary) << "the log";
    std::ofstream(path("settings.db-shm"), std::ios::binary) << "the index";
    EXPECT_EQ(store().getInt("clearLevel", 7), 7);
    store().setInt("clearLevel", 3);
    store().flush();
    EXPECT_EQ(committed("clearLevel"), 3.0);
    auto copies = brokenCopies(dir_);
    ASSERT_EQ(copies.size(), 1u);
    for (const auto& [suffix, text] : {std::pair{"-wal", "the log"}, std::pair{"-shm", "the index"}}) {
        std::ifstream in(copies[0].string() + suffix, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text) << suffix;
    }
}

// A settings table of another layout (written by another program) left the
// game unable to save, silently. It is moved aside like a damaged store and
// what can still be read of it is kept.
TEST_F(SettingsTest, TableOfAnotherLayoutIsMovedAsideKeepingWhatCanBeRead) {
    struct Case {
        const char* name;
        const char* schema;
        const char* rows;
    };
    const Case cases[] = {
        {"no type column", "CREATE TABLE settings (key TEXT, value)",
         "INSERT INTO settings VALUES ('clearLevel', 42), ('profile', 'Mina'), ('bestTime', 61.5), (7, 1)"},
        {"no primary key", "CREATE TABLE settings (key TEXT, type INTEGER, value)",
         "INSERT INTO settings VALUES ('clearLevel', 1, 42), ('profile', 3, 'Mina'), ('bestTime', 2, 61.5)"},
        {"other columns", "CREATE TABLE settings (id INTEGER PRIMARY KEY, name TEXT, data BLOB)",
         "INSERT INTO settings VALUES (1, 'clearLevel', 42)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().close();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        sqlite3* db = nullptr;
        ASSERT_EQ(
            sqlite3_open_v2(path("settings.db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.schema, nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.rows, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close_v2(db);
        const bool readable = std::string(c.name) != "other columns";

        EXPECT_EQ(store().getInt("clearLevel", 0), readable ? 42 : 0);
        EXPECT_EQ(store().getString("profile"), readable ? "Mina" : "");
        EXPECT_EQ(store().getFloat("bestTime"), readable ? 61.5f : 0.0f);
        EXPECT_EQ(brokenCopies(dir_).size(), 1u);
        store().setInt("winCount", 3);
        store().flush();
        EXPECT_EQ(committed("winCount"), 3.0);
        EXPECT_EQ(committed("clearLevel"), readable ? std::optional<double>(42.0) : std::nullopt);
        store().close();
        EXPECT_EQ(store().getInt("clearLevel", 0), readable ? 42 : 0);
        EXPECT_EQ(store().getInt("winCount", 0), 3);
        EXPECT_EQ(brokenCopies(dir_).size(), 1u);
    }
}

// The store reads the keys the game asks for, not the whole database.
TEST_F(SettingsTest, AHugeDatabaseIsNotReadIntoMemory) {
    store().setInt("clearLevel", 9);
    store().close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path("settings.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO settings VALUES ('junk', 3, CAST(zeroblob(60000000) AS TEXT));"
                           "WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 100000)"
                           " INSERT INTO settings SELECT 'junk' || v, 1, v FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close_v2(db);

    sqlite3_memory_highwater(1);
    EXPECT_EQ(store().getInt("clearLevel"), 9);
    EXPECT_EQ(store().getInt("junk5", -1), 5);
    store().setInt("winCount", 1);
    store().flush();
    EXPECT_LT(sqlite3_memory_highwater(0), 16 << 20);
    EXPECT_EQ(committed("winCount"), 1.0);
}

// A store that cannot be written is read as it stands and nothing is
// written to it; no side file is left that would still refuse writes once
// the store can be written again, and the problem is told.
TEST_F(SettingsTest, ReadOnlyStoreLeavesNoSideFilesAndSaysItCannotBeWritten) {
    store().setInt("clearLevel", 12);
    store().close();
    ASSERT_TRUE(sideFiles(dir_).empty());
    ::chmod(path("settings.db").c_str(), 0444);
    asUnprivileged(dir_, [&] {
        EXPECT_EQ(store().getInt("clearLevel"), 12);
        store().setInt("clearLevel", 13);
        store().flush();
        EXPECT_EQ(store().writeProblem(), path("settings.db") + " cannot be written");
        store().close();
        EXPECT_EQ(sideFiles(dir_), std::vector<std::string>{});

        ::chmod(path("settings.db").c_str(), 0644);
        EXPECT_EQ(store().getInt("clearLevel"), 12);
        store().setInt("clearLevel", 14);
        store().flush();
        EXPECT_EQ(store().writeProblem(), "");
        EXPECT_EQ(committed("clearLevel"), 14.0);
        store().close();

        // Side files of the read-only mode, as an earlier build left them,
        // no longer stop the store from saving.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path("settings.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "SELECT count(*) FROM settings", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sideFiles(dir_).size(), 2u);
        ::chmod(path("settings.db-wal").c_str(), 0444);
        ::chmod(path("settings.db-shm").c_str(), 0444);
        store().setInt("clearLevel", 15);
        store().flush();
        sqlite3_close_v2(db);
        EXPECT_EQ(committed("clearLevel"), 15.0);
        store().close();

        // A folder that cannot be written is told as well.
        std::filesystem::remove(path("settings.db"));
        ::chmod(dir_.c_str(), 0555);
        store().setInt("clearLevel", 1);
        store().flush();
        EXPECT_EQ(store().writeProblem(), dir_ + " cannot be written");
        store().close();
        ::chmod(dir_.c_str(), 0755);
    });
}

}  // namespace
