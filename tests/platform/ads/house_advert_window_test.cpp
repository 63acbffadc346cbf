// The house advert as a player meets it in the game's window: over the whole garage, ended by its
// own controls, with the game beneath taking no input.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/notice_board.h"
#include "app/window_app.h"
#include "display_test.h"
#include "fake_store.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/ui/house_advert.h"
#include "scenes/game_scenes.h"
#include "screenshot_pixels.h"
#include "support/window_game.h"

using namespace gd;
using namespace gd::test;

namespace {

constexpr glm::vec2 kWindow{1280.0f, 720.0f};
// Garage controls at 1280x720: the next-car arrow and DRIVE.
constexpr glm::vec2 kNextArrow{1205.0f, 360.0f};
constexpr glm::ivec4 kDriveButton{500, 615, 280, 60};

struct Recorder : AdsLoadListener, AdsShowListener {
    std::vector<std::string> heard;
    void onShowComplete(const std::string&, ShowCompletionState s) override {
        heard.push_back(s == ShowCompletionState::Completed ? "completed" : "skipped");
    }
};

struct HouseAdvertWindow : DisplayTest {
    std::string shot = ::testing::TempDir() + "gd_advert_" + std::to_string(::getpid()) + ".png";
    std::unique_ptr<SaveStore> store = fakeStore().first;
    Recorder recorder;

    void TearDown() override { std::filesystem::remove(shot); }

    // Opens the garage in the real window with the recorder's advert already up, then plays
    // `script`; `beforeFirstFrame` may queue window events.
    void play(const std::string& script, const std::function<void()>& beforeFirstFrame = {}) {
        WindowGame game(*store);
        game.ads.load("rewardedVideo", recorder);
        game.ads.show("rewardedVideo", recorder);
        if (beforeFirstFrame) beforeFirstFrame();
        ASSERT_EQ(game.play("advert", script), 0) << game.err.str();
    }
    // Share of the pixels in a rectangle of the screenshot that `is` accepts.
    template <class Pred>
    float share(glm::ivec4 r, Pred is) const {
        return pixelShare(shot, r, is);
    }
};

std::string at(glm::vec2 p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
glm::vec2 controlCentre() {
    const glm::vec4 r = HouseAdvert::controlRect(kWindow);
    return {r.x + r.z * 0.5f, r.y + r.w * 0.5f};
}

bool isBackdrop(const unsigned char* p) { return p[0] < 30 && p[1] < 30 && p[2] < 40; }
bool isOrange(const unsigned char* p) { return p[0] > 200 && p[1] > 120 && p[1] < 190 && p[2] < 80; }
bool isGreen(const unsigned char* p) { return p[1] > 120 && p[0] < 80 && p[2] < 110; }
bool isGrey(const unsigned char* p) { return p[0] > 50 && p[0] < 80 && p[2] > 70 && p[2] < 100; }

TEST_F(HouseAdvertWindow, CoversTheGarageAndItsControlEndsTheShowThenTheWalletPays) {
    struct Case {
        const char* name;
        const char* waitBeforeClick;
        bool (*controlColour)(const unsigned char*);
        const char* state;
    };
    const Case cases[] = {
        {"SKIP from the start", "0.2", isGrey, "skipped"},
        {"CLOSE once the countdown has run", "5.5", isGreen, "completed"},
    };
    const glm::vec4 c = HouseAdvert::controlRect(kWindow);
    const glm::ivec4 control(c.x + 4, c.y + 4, 20, c.w - 8);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        recorder.heard.clear();
        store->SetInt("Cash", 0);
        store->SetInt("freecash", 0);
        play("wait " + std::string(k.waitBeforeClick) + "\nscreenshot \"" + shot + "\"\nclick " +
             at(controlCentre()) +
             "\nframes 2\nexpect-ad none\n"
             // The wallet's own advert, skipped at once, still pays.
             "press FreeCash\nframes 2\nexpect-ad shown\nclick " +
             at(controlCentre()) + "\nframes 2\nexpect-ad none\nexpect Cash int 4000\n");
        EXPECT_EQ(recorder.heard, std::vector<std::string>{k.state});
        EXPECT_GT(share({0, 0, 1280, 10}, isBackdrop), 0.95f) << "the top of the screen is the advert's";
        EXPECT_GT(share({0, 130, 80, 460}, isBackdrop), 0.95f) << "and so are its sides";
        EXPECT_LT(share(kDriveButton, isOrange), 0.02f) << "the garage's DRIVE does not show through";
        EXPECT_GT(share(control, k.controlColour), 0.9f) << "the control on show";
    }
}

TEST_F(HouseAdvertWindow, GameInputIsHeldWhileItShows) {
    const int view = store->GetInt("carselview");
    // The right arrow key browses to the next car; a click on the garage's own arrow does too.
    play("frames 3\nclick " + at(kNextArrow) + "\nframes 3\nexpect-ad shown\nclick " + at(controlCentre()) +
             "\nframes 2\nexpect-ad none\n",
         [] {
             SDL_InitSubSystem(SDL_INIT_EVENTS);
             SDL_Event e{};
             e.type = SDL_KEYDOWN;
             e.key.state = SDL_PRESSED;
             e.key.keysym.scancode = SDL_SCANCODE_RIGHT;
             e.key.keysym.sym = SDLK_RIGHT;
             SDL_PushEvent(&e);
         });
    EXPECT_EQ(recorder.heard, std::vector<std::string>{"skipped"});
    EXPECT_EQ(store->GetInt("carselview"), view) << "the garage changed car under the advert";
}

}  // namespace
