#pragma once

// The display a windowed test needs: one private Xvfb per test process, and a cache folder of the
// process's own so compiled shaders never land in the player's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "xvfb_server.h"

namespace gd::test {

/// Base of every test that opens a real window.
class DisplayTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!s_server) {
            s_server = new XvfbServer();
            s_ok = ensureDisplay(*s_server, s_error);
        }
        s_cacheHome =
            std::filesystem::temp_directory_path() / ("gd-test-cache-" + std::to_string(::getpid()));
        setenv("XDG_CACHE_HOME", s_cacheHome.c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(s_cacheHome, ec);
    }
    void SetUp() override {
        if (s_ok) return;
        // CI has Xvfb: a missing display there is a failure, not a reason to skip.
        if (std::getenv("CI")) FAIL() << s_error;
        GTEST_SKIP() << "no display server: " << s_error;
    }
    /// Whether SetUp found no display (the test is skipped or failed).
    bool noDisplay() const { return !s_ok; }

  private:
    static inline XvfbServer* s_server = nullptr;
    static inline bool s_ok = false;
    static inline std::string s_error;
    static inline std::filesystem::path s_cacheHome;
};

}  // namespace gd::test
