#include <gtest/gtest.h>

#include <SDL.h>

#include "customisation/color_changer.h"
#include "customisation/vehicle_controller.h"
#include "garage/car_select_menu.h"
#include "platform/ads/ads_service.h"
#include "platform/physics/rigid_body.h"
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

// Share of the picture's middle whose pixels differ by more than `visible` in a channel.
float changedShare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, glm::ivec2 size,
                   int visible) {
    int hit = 0, all = 0;
    for (int y = size.y * 3 / 10; y < size.y * 7 / 10; ++y)
        for (int x = size.x * 3 / 10; x < size.x * 7 / 10; ++x, ++all) {
            const std::size_t i = (static_cast<std::size_t>(y) * size.x + x) * 4;
            for (std::size_t c = 0; c < 3; ++c)
                if (std::abs(int{a[i + c]} - int{b[i + c]}) > visible) {
                    ++hit;
                    break;
                }
        }
    return static_cast<float>(hit) / static_cast<float>(all);
}

// What the shop changes shows on the displayed car: each paintjob is its own picture, and a
// matte finish loses the glossy paint's highlights and reflections.
TEST_F(GarageWindow, PaintjobsAndTheFinishChangeTheDisplayedCarsPixels) {
    openGarage();
    auto* shop = engine.activeScene()->find("ColorChanger1")->getComponent<ColorChanger>();
    ASSERT_TRUE(shop && shop->CarMat);
    Material& paint = *shop->CarMat;
    paint.color = shop->colors[static_cast<std::size_t>(ShopColor::White)];
    frames(2);
    std::vector<std::vector<std::uint8_t>> looks = {pixels};
    for (int k = 1; k <= kPaintjobs; ++k) {
        const auto& picture = shop->Paintjob[static_cast<std::size_t>(k)];
        EXPECT_TRUE(picture->rgba.empty()) << "paintjob " << k << " is painted when first drawn, not before";
        paint.setTexture("_MainTex", picture);
        frames(2);
        EXPECT_TRUE(picture->rgba.empty()) << "and its pixels are freed once it is on the GPU";
        looks.push_back(pixels);
    }
    for (std::size_t a = 0; a < looks.size(); ++a)
        for (std::size_t b = a + 1; b < looks.size(); ++b)
            EXPECT_GT(changedShare(looks[a], looks[b], size, 40), 0.05f) << "look " << a << " against " << b;

    paint.setTexture("_MainTex", nullptr);
    paint.color = shop->colors[static_cast<std::size_t>(ShopColor::Blue)];
    paint.setFloat("_Glossiness", 1.0f);
    frames(2);
    const std::vector<std::uint8_t> glossy = pixels;
    paint.setFloat("_Glossiness", 0.0f);
    frames(2);
    // Highlights and the showroom's reflection are softer than a new picture: a smaller step counts.
    EXPECT_GT(changedShare(glossy, pixels, size, 20), 0.1f) << "the finish barely shows";
}

// The upload frees a drawn mesh's vertices, but a dent edits the body's in place: a car dropped
// after it has been on screen lands dented with its body whole.
TEST_F(GarageWindow, ACarDentedAfterItWasDrawnKeepsItsBody) {
    openGarage();
    store.SetInt("carsel", 1);
    engine.loadSceneNow(1);
    frames(30);
    auto* car = engine.activeScene()->first<VehicleController>();
    ASSERT_TRUE(car && car->damageBody.get());
    auto* rb = car->gameObject().getComponent<RigidBody>();
    ASSERT_NE(rb, nullptr);
    rb->teleport(car->gameObject().position() + glm::vec3(0, 12, 0), car->gameObject().rotation());
    frames(180);
    ASSERT_GT(car->damage, 0.0f);
    const auto& body = car->damageBody.get()->getComponent<MeshRenderer>()->mesh;
    EXPECT_GT(body->triangles(), 100u) << "the dented copy lost the body's vertices";
    EXPECT_GT(view->stats().drawCalls, 0);
}

}  // namespace
