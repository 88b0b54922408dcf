// A fresh player record in a fresh temporary data folder, with a platform
// layer that records every request, and ways to look at what is really on
// disk: the progress files and the committed contents of the settings store.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "game/platform/PlatformLayer.h"
#include "game/progress/PlayerInfo.h"

// Runs `body` as a user who is subject to file permissions: this process
// when it is not root, else a child process running as "nobody" (root
// writes whatever the permissions say). Failures inside count for the test.
inline void asUnprivileged(const std::string& dir, const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    const uid_t nobody = 65534;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        ASSERT_EQ(::lchown(e.path().c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown(dir.c_str(), nobody, nobody), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
        body();
        std::fflush(stdout);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged part failed";
}

class RecordingLayer : public PlatformLayer {
public:
    void request(const PlatformRequest& r) override {
        requests.push_back(r);
        if (onRequest) onRequest(r);
    }
    std::vector<PlatformRequest> requests;
    // Runs as each request arrives, to look at what is on disk at that moment.
    std::function<void(const PlatformRequest&)> onRequest;
};

// A request as (code, values) for readable comparisons.
struct Sent {
    int code;
    std::vector<int> ints;
    bool operator==(const Sent&) const = default;
};

inline void PrintTo(const Sent& s, std::ostream* os) {
    *os << "{" << s.code;
    for (int v : s.ints) *os << ", " << v;
    *os << "}";
}

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "lumivale-progress-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl + "/";
        lv::Files::instance().setWritableDir(dir_);
        PlayerInfo::resetForTests();
        setPlatformLayer(&layer_);
    }

    void TearDown() override {
        setPlatformLayer(nullptr);
        PlayerInfo::resetForTests();
        std::filesystem::remove_all(dir_);
    }

    PlayerInfo* player() { return PlayerInfo::getInstance(); }

    // What a new process would see: the record dropped and loaded again.
    void restart() {
        PlayerInfo::resetForTests();
        player()->load();
    }

    std::vector<Sent> sent() const {
        std::vector<Sent> out;
        for (const auto& r : layer_.requests) out.push_back({r.code, r.ints});
        return out;
    }
    void clearSent() { layer_.requests.clear(); }

    std::string path(const std::string& name) const { return dir_ + name; }

    std::optional<std::vector<uint8_t>> readFile(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        if (!in) return std::nullopt;
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The inode of a file, 0 when absent: an atomic rewrite changes it.
    ino_t inode(const std::string& name) const {
        struct stat st {};
        return ::stat(path(name).c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // The committed contents of the settings store, read through a second
    // connection: what survives if the process dies now.
    int committedKeyCount() const {
        return static_cast<int>(queryNumber("SELECT count(*) FROM settings", "").value_or(0));
    }
    std::optional<double> committed(const std::string& key) const {
        return queryNumber("SELECT value FROM settings WHERE key = ?1", key);
    }

    std::string dir_;
    RecordingLayer layer_;

private:
    std::optional<double> queryNumber(const char* sql, const std::string& key) const {
        sqlite3* db = nullptr;
        std::optional<double> result;
        if (sqlite3_open_v2(path("settings.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
                if (!key.empty()) sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW) result = sqlite3_column_double(st, 0);
            }
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(db);
        return result;
    }
};
