// Shared by the online client's tests: a temporary folder with a platform
// store, the games service of the test's own, and polling of the HTTP
// client until something has happened.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "desktop/platform/PlatformStore.h"
#include "engine/Http.h"
#include "tests/desktop/online/FakeGamesService.h"

class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lv-online-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = std::string(tmpl) + "/";
        store_.open(dir_ + "platform.db");
    }
    void TearDown() override {
        lv::Http::instance().cancelAll();
        store_.close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Polls the HTTP client (and `also`) until done() or ten seconds.
    bool pollUntil(const std::function<bool()>& done, const std::function<void()>& also = {}) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            lv::Http::instance().poll();
            if (also) also();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    static mode_t modeOf(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }

    std::string dir_;
    PlatformStore store_;
    FakeGamesService service_;
};
