// Screenshots that cannot be saved, in the game's real window: the screenshots folder is a
// symlink loop, which stops root too. The game plays on; the player's F12 says so on screen, the
// developer's space stays quiet.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/notice_board.h"
#include "app/window_app.h"
#include "display_test.h"
#include "platform/store/save_store.h"
#include "screenshot_pixels.h"
#include "support/window_game.h"

using namespace gd;
using namespace gd::test;

namespace {

namespace fs = std::filesystem;

constexpr const char* kNotSaved = "The screenshot could not be saved";

struct UnsavedScreenshot : DisplayTest {
    fs::path dataHome = fs::temp_directory_path() / ("gd-unsaved-shots-" + std::to_string(::getpid()));
    fs::path shots = dataHome / "garage-drive" / "screenshots";
    std::string view = ::testing::TempDir() + "gd_unsaved_shot_" + std::to_string(::getpid()) + ".png";

    void SetUp() override {
        DisplayTest::SetUp();
        fs::remove_all(dataHome);
        fs::create_directories(shots.parent_path());
        fs::create_directory_symlink(shots, shots);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        fs::remove_all(dataHome);
        fs::remove(view);
    }
};

// F12 as the window gets it from the keyboard, queued before the first frame.
void queueF12() {
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_F12;
    e.key.keysym.sym = SDLK_F12;
    SDL_PushEvent(&e);
}

// The notice's yellow ink (not the garage's orange sign behind it).
bool isNoticeInk(const unsigned char* p) { return p[0] > 200 && p[1] > 170 && p[2] > 50 && p[2] < 140; }

TEST_F(UnsavedScreenshot, F12SaysSoOnScreenAndPlayGoesOn) {
    SaveStore store;
    WindowGame game(store);
    queueF12();
    ASSERT_EQ(game.play("f12", "frames 3\nexpect-notice \"" + std::string(kNotSaved) +
                                   "\"\nframes 2\nscreenshot \"" + view + "\"\nframes 2\n"),
              0)
        << game.err.str();
    EXPECT_NE(game.log.str().find("Too many levels of symbolic links"), std::string::npos)
        << "the notice says why: " << game.log.str();
    // At 1280x720 the first notice's panel spans x 230..1050 from y 144.
    EXPECT_GT(pixelShare(view, {240, 148, 800, 50}, isNoticeInk), 0.02f) << "the notice is drawn";
}

TEST_F(UnsavedScreenshot, DeveloperSpaceStaysQuietAndPlayGoesOn) {
    SaveStore store;
    WindowGame game(store);
    WindowAppOptions options;
    options.dev = true;
    ASSERT_EQ(
        game.play("space", "set carsel int 1\nload-scene 1\nframes 10\nhold space 0.1\nframes 3\n", options),
        0)
        << game.err.str();
    EXPECT_NE(game.err.str().find("cannot write"), std::string::npos) << "the terminal is told";
    EXPECT_TRUE(game.ownBoard.shown().empty()) << game.ownBoard.shown().front();
}

}  // namespace
