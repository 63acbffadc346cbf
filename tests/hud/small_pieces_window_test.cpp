// The developer's screenshot key in the game's real window: space saves a numbered picture next
// to the F12 ones only with developer aids, and never over an earlier one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/notice_board.h"
#include "app/window_app.h"
#include "display_test.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "scenes/game_scenes.h"
#include "support/window_game.h"

using namespace gd;
using namespace gd::test;

namespace {

namespace fs = std::filesystem;

struct ScreenshotKey : DisplayTest {
    fs::path dataHome = fs::temp_directory_path() / ("gd-shots-" + std::to_string(::getpid()));
    fs::path shots = dataHome / "garage-drive" / "screenshots";

    void SetUp() override {
        DisplayTest::SetUp();
        fs::remove_all(dataHome);
        fs::create_directories(shots);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        fs::remove_all(dataHome);
    }
    // Opens the driving screen in the window and presses space twice (a script holds a key
    // there: the window's own input step would clear a tap).
    void play(bool dev) {
        SaveStore store;
        WindowGame game(store);
        WindowAppOptions options;
        options.dev = dev;
        ASSERT_EQ(game.play("shots",
                            "set carsel int 1\nload-scene 1\nframes 10\nhold space 0.1\nframes 2\nhold space "
                            "0.1\nframes 2\n",
                            options),
                  0)
            << game.err.str();
    }
    std::size_t files() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(shots), fs::directory_iterator()));
    }
};

TEST_F(ScreenshotKey, SpaceSavesNumberedPicturesOnlyWithDeveloperAids) {
    std::ofstream(shots / "screenshot-4.png") << "an earlier picture";
    play(false);
    EXPECT_EQ(files(), 1u) << "a player's handbrake takes no picture";

    play(true);
    EXPECT_EQ(files(), 3u);
    EXPECT_GT(fs::file_size(shots / "screenshot-5.png"), 1000u);
    EXPECT_GT(fs::file_size(shots / "screenshot-6.png"), 1000u);
    std::ifstream earlier(shots / "screenshot-4.png");
    std::string kept;
    std::getline(earlier, kept);
    EXPECT_EQ(kept, "an earlier picture");
}

}  // namespace
