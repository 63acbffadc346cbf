#include <gtest/gtest.h>

#include <SDL.h>

#include "garage/car_select_menu.h"
#include "platform/ads/ads_service.h"
#include "platform/render/render_types.h"
#include "platform/store/save_store.h"
#include "platform/ui/ui_input.h"
#include "render_fixture.h"
#include "scenes/game_scenes.h"

using namespace gd;
using namespace gd::test;

namespace {

// The real garage in a window: what the camera shows and what a click does.
struct GarageWindow : WindowTest {
    SaveStore store;
    std::unique_ptr<AdsService> ads;
    std::unique_ptr<UiInput> input;

    void openGarage() {
        ads = std::make_unique<AdsService>(engine.mainLoop(), AdsService::makeProvider("local"));
        engine.setStore(&store);
        engine.setAds(ads.get());
        engine.log().setSink([](std::string_view) {});
        registerGameTypes(engine);
        registerGameScenes(engine);  // replaces the fixture's scene 0 with the garage
        openWindow();
        input = std::make_unique<UiInput>(engine);
        engine.hooks().input = [this] { input->poll(window->drawableSize(), window->drawableSize()); };
        engine.loadSceneNow(0);
        frames(30);
    }
    // Share of the pixels in a region (fractions of the picture) that `is` accepts.
    template <class Pred>
    float share(float x0, float y0, float x1, float y1, Pred is) const {
        int hit = 0, all = 0;
        for (float y = y0; y < y1; y += 0.02f)
            for (float x = x0; x < x1; x += 0.02f, ++all)
                if (is(at(x, y))) ++hit;
        return static_cast<float>(hit) / static_cast<float>(all);
    }
    void paint(const glm::vec4& c) {
        Scene& s = *engine.activeScene();
        s.find("Vehicle1/Body")->getComponent<MeshRenderer>()->materials[0]->color = c;
        frames(2);
    }
};

TEST_F(GarageWindow, TheDisplayedCarIsWhereTheCameraLooksAndWearsItsBodyMaterial) {
    openGarage();
    paint({0.9f, 0.05f, 0.05f, 1});
    const float middle = share(0.3f, 0.3f, 0.7f, 0.7f, isRed);
    EXPECT_GT(middle, 0.15f) << "the car fills the middle of the picture";
    EXPECT_LT(share(0.0f, 0.0f, 0.15f, 0.2f, isRed), 0.01f) << "and not the corners";
    paint({0.05f, 0.1f, 0.9f, 1});
    EXPECT_LT(share(0.3f, 0.3f, 0.7f, 0.7f, isRed), 0.01f);
    EXPECT_GT(share(0.3f, 0.3f, 0.7f, 0.7f, isBlue), middle * 0.5f)
        << "the same pixels follow the shared material";
}

// A left click at a fraction of the window, origin top-left.
void click(SDL_Window* w, glm::ivec2 size, glm::vec2 at) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(w);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int>(static_cast<float>(size.x) * at.x);
        e.button.y = static_cast<int>(static_cast<float>(size.y) * at.y);
        SDL_PushEvent(&e);
    }
}

// The arrow sits 110 reference pixels in from the right edge, half way up.
constexpr glm::vec2 kNextArrow(1.0f - 110.0f / 1920.0f, 0.5f);

TEST_F(GarageWindow, ClickingTheNextArrowShowsTheNextCar) {
    openGarage();
    auto* menu = engine.activeScene()->first<CarSelectMenu>();
    ASSERT_NE(menu, nullptr);
    click(window->sdl(), size, kNextArrow);
    frames(2);
    EXPECT_EQ(menu->CarSelView, 2);
    EXPECT_EQ(store.GetInt("carselview"), 2);
}

TEST_F(GarageWindow, ClicksOnTheBlackScreenAfterDriveDoNotReachTheArrowBeneath) {
    openGarage();
    auto* menu = engine.activeScene()->first<CarSelectMenu>();
    ASSERT_NE(menu, nullptr);
    click(window->sdl(), size, {0.5f, 1.0f - 110.0f / 1080.0f});  // DRIVE
    frames(2);
    ASSERT_TRUE(engine.activeScene()->find("BlackScreen")->activeInHierarchy());
    for (int i = 0; i < 2; ++i) {
        click(window->sdl(), size, kNextArrow);
        frames(2);
    }
    EXPECT_LE(menu->CarSelView, 1);
    EXPECT_EQ(store.GetInt("carselview"), 0);
}

}  // namespace
