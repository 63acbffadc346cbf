// The seasons and the night in the game's real window: winter shows snow where summer shows
// grass, and at night the road is lit only where the headlights fall.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/notice_board.h"
#include "app/window_app.h"
#include "display_test.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "scenes/game_scenes.h"
#include "screenshot_pixels.h"
#include "support/window_game.h"

using namespace gd;
using namespace gd::test;

namespace {

namespace fs = std::filesystem;

// Regions of a 1280x720 picture from the chase view at the start: x, y, width, height.
constexpr glm::ivec4 kGrassLeft{0, 295, 80, 40};        // the verge left of the road, clear of the HUD
constexpr glm::ivec4 kHeadlightPool{600, 372, 80, 22};  // the road just ahead of the car
constexpr glm::ivec4 kSky{460, 90, 100, 80};

int luminance(const unsigned char* p) { return (p[0] * 3 + p[1] * 6 + p[2]) / 10; }

struct SeasonsWindow : DisplayTest {
    fs::path dir = fs::temp_directory_path() / ("gd-seasons-" + std::to_string(::getpid()));
    void SetUp() override {
        DisplayTest::SetUp();
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string shot(const char* name) const { return (dir / name).string(); }

    void play(const std::string& script) {
        SaveStore store;
        WindowGame game(store);
        ASSERT_EQ(game.play("seasons", script), 0) << game.err.str();
    }
};

TEST_F(SeasonsWindow, WinterLiesWhiteWhereSummerIsGreenAndTheNightIsDarkButAheadOfTheCar) {
    // The clock is stopped so that each picture shows the time it was set to.
    play(
        // A first run would lay the tutorial card over the pictures.
        "set Tutorial_int int 1\nset carsel int 1\nload-scene 1\nframes 60\nset-field Time timeScale 0\n"
        "set-field TimeController currentTimeOfDay 0.5\nframes 3\nscreenshot " +
        shot("summer.png") + "\ncall ChangeSeasons SetWinter\nframes 3\nscreenshot " + shot("winter.png") +
        "\ncall ChangeSeasons SetSummer\nset-field TimeController currentTimeOfDay 0\nframes 3\nscreenshot " +
        shot("night.png") + "\n");
    auto green = [](const unsigned char* p) { return p[1] > p[0] + 25 && p[1] > p[2] + 25; };
    auto snow = [](const unsigned char* p) { return p[0] > 170 && p[1] > 170 && p[2] > 170; };
    EXPECT_GT(pixelShare(shot("summer.png"), kGrassLeft, green), 0.8f);
    EXPECT_LT(pixelShare(shot("summer.png"), kGrassLeft, snow), 0.05f);
    EXPECT_GT(pixelShare(shot("winter.png"), kGrassLeft, snow), 0.8f);
    EXPECT_LT(pixelShare(shot("winter.png"), kGrassLeft, green), 0.05f);

    auto dark = [](const unsigned char* p) { return luminance(p) < 40; };
    auto lit = [](const unsigned char* p) { return luminance(p) > 70; };
    EXPECT_GT(pixelShare(shot("night.png"), kGrassLeft, dark), 0.95f);
    EXPECT_GT(pixelShare(shot("night.png"), kSky, dark), 0.95f);
    EXPECT_GT(pixelShare(shot("night.png"), kHeadlightPool, lit), 0.5f);
    // By day the same road is lit by the sun, not by a pool.
    EXPECT_LT(pixelShare(shot("summer.png"), kSky, dark), 0.05f);
}

}  // namespace
