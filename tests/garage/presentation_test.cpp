/*
 * Drives the small garage components one at a time on a bare Engine whose scenes are built in
 * code, so no game data is loaded. The camera tests share a fixture that registers one builder
 * under three scene indices; loading a scene runs the builder, which refills the fixture's
 * pointers. Input is written straight into the engine's input state, then a frame is run and the
 * camera is read back. The wheel, rotation and link tests build their own engine and check a yaw
 * angle or the addresses handed to a replaced opener.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>

#include "garage/camera_zoom.h"
#include "garage/menu_wheels.h"
#include "garage/open_links.h"
#include "garage/rotate.h"
#include "platform/core/engine.h"
#include "platform/os/open_url.h"
#include "platform/render/render_types.h"
#include "platform/vehicle/driving_controls.h"

using namespace gd;

namespace {

constexpr int kGarage = 0, kGameplay = 1, kOther = 2;

// A camera at 50 degrees with a zoom of 30..75 and a held-or-not gas pedal, in a scene of each name.
struct Zoom : ::testing::Test {
    Engine engine;
    Camera* cam = nullptr;
    CameraZoom* zoom = nullptr;
    DrivingButton* gas = nullptr;
    // Registers the builders without loading a scene, so the component pointers stay null until
    // load() is called. A test that loads again must read them afresh afterwards.
    void SetUp() override {
        for (auto [index, name] :
             {std::pair{kGarage, "CarSelection"}, {kGameplay, "Gameplay"}, {kOther, "Credits"}})
            engine.scenes().add(index, name, [this](Scene& s) {
                GameObject& camObj = s.createObject("Cam");
                camObj.setPosition({0, 2, -5});
                cam = &camObj.addComponent<Camera>();
                cam->fieldOfView = 50;
                GameObject& pedal = s.createObject("GasBut");
                gas = &pedal.addComponent<DrivingButton>();
                zoom = &s.createObject("Zoom").addComponent<CameraZoom>();
                zoom->Cam = ObjectRef(camObj);
                zoom->GasBut = ObjectRef(pedal);
                zoom->zoomOutMin = 30;
                zoom->zoomOutMax = 75;
            });
    }
    // One frame; then the per-frame edges clear, as the window's input step does.
    void frame() {
        engine.frame(1.0 / 60);
        engine.input().beginFrame();
    }
    // Runs a frame after loading, so the values a test sets next land on components that have
    // already had their first frame.
    void load(int index) {
        engine.loadSceneNow(index);
        frame();
    }
    // One frame with two fingers that spread from `before` to `after` pixels apart.
    void pinch(float before, float after) {
        // Half the change in distance goes to each finger. For pinch(100, 300) that is 100: the
        // fingers end at x 860 - 50 = 810 and 1110, and taking back their moves of -100 and +100
        // gives 910 and 1010, which are 100 apart.
        const float move = (after - before) / 2;
        engine.input().touches = {{1, {960 - after / 2, 540}, {-move, 0}},
                                  {2, {960 + after / 2, 540}, {move, 0}}};
        engine.frame(1.0 / 60);
        // Lifts both fingers, so that a later scroll or plain frame is not read as another pinch.
        engine.input().touches.clear();
    }
    void scroll(float amount) {
        engine.input().scrollWheel = amount;
        frame();
    }
};

}  // namespace

TEST_F(Zoom, PinchAndScrollNarrowTheViewWithinTheLimits) {
    load(kGarage);
    pinch(100, 300);  // 200 pixels apart: one degree
    EXPECT_NEAR(cam->fieldOfView, 49, 1e-4);
    pinch(300, 100);
    EXPECT_NEAR(cam->fieldOfView, 50, 1e-4);
    // One unit of scroll is one degree: 50 - 4 = 46. The next two steps overshoot on purpose, to
    // 46 - 100 and 30 + 100, and must stop at the limits of 30 and 75.
    scroll(4);
    EXPECT_NEAR(cam->fieldOfView, 46, 1e-4);
    scroll(100);
    EXPECT_EQ(cam->fieldOfView, 30) << "below the minimum gives the minimum";
    scroll(-100);
    EXPECT_EQ(cam->fieldOfView, 75) << "above the maximum gives the maximum";
    cam->fieldOfView = 120;  // set by someone else: the next frame clamps it
    frame();
    EXPECT_EQ(cam->fieldOfView, 75);
}

TEST_F(Zoom, OnlyTheTwoGameScenesZoomAndAHeldPedalStopsItWhileDriving) {
    struct Case {
        int scene;
        bool gasHeld;
        float fov;
    };
    // Where zooming works, the pinch takes one degree and the scroll three, so 50 becomes 46. The
    // held pedal matters in the gameplay scene but not in the garage.
    const Case cases[] = {
        {kGarage, false, 46},  {kGarage, true, 46}, {kGameplay, false, 46},
        {kGameplay, true, 50}, {kOther, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.scene) + (c.gasHeld ? " gas held" : ""));
        // Loading again for each case puts the view back to 50 degrees; the pedal is set
        // afterwards because the load replaces it.
        load(c.scene);
        gas->pressing = c.gasHeld;
        pinch(100, 300);
        scroll(3);
        EXPECT_NEAR(cam->fieldOfView, c.fov, 1e-4);
    }
}

TEST_F(Zoom, DraggingPansOnlyACameraThatIsNoVehicleCamera) {
    for (bool vehiclecam : {true, false}) {
        SCOPED_TRACE(vehiclecam ? "vehicle camera" : "free camera");
        load(kGarage);
        zoom->vehiclecam = vehiclecam;
        const glm::vec3 before = cam->gameObject().position();
        engine.input().pointer = {900, 500};
        engine.input().pointerHeld = true;
        // The press marks where the drag starts. The frame then clears the pressed edge while the
        // button stays held, so the second frame sees a drag of 100 pixels to the right.
        engine.input().pointerPressed = true;
        frame();
        engine.input().pointer = {1000, 500};
        frame();
        // Released by hand, since the input state belongs to the engine and would carry the held
        // button into the next case.
        engine.input().pointerHeld = false;
        const glm::vec3 moved = cam->gameObject().position() - before;
        if (vehiclecam) {
            EXPECT_EQ(moved, glm::vec3(0));
        } else {
            // The finger went right, so the camera went left to keep the touched point under it.
            EXPECT_LT(moved.x, 0);
            EXPECT_NEAR(moved.y, 0, 1e-4);
        }
    }
}

namespace {

// World yaw in degrees, as the engine composes rotations (yaw, then pitch, then roll).
float yawOf(const GameObject& o) {
    float yaw = 0, pitch = 0, roll = 0;
    // The YXZ order has to match the engine's composition, or pitch and roll would leak into the
    // yaw. The result lies within -180..180 degrees.
    glm::extractEulerAngleYXZ(glm::mat4_cast(o.rotation()), yaw, pitch, roll);
    return glm::degrees(yaw);
}

}  // namespace

TEST(MenuWheels, TheLastSetFlagGivesTheYawAsHeightPlusOffsetInTheGarageOnly) {
    struct Case {
        int scene;
        bool leftwheel, rightwheel, rightwheelabc;
        float yaw;
    };
    // The wheel's height of 0.35 is added to 10, 180 or 20 degrees. When two flags are set, the
    // later one in the order of the fields wins: left and right together give 180.35, not 10.35.
    const Case cases[] = {
        {kGarage, true, false, false, 10.35f},
        {kGarage, true, true, false, 180.35f - 360},  // read back within -180..180
        {kGarage, true, false, true, 20.35f},
        {kGameplay, true, false, false, 30},  // left as built
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.yaw));
        Engine engine;
        GameObject* wheel = nullptr;
        engine.scenes().add(kGarage, "CarSelection", [](Scene&) {});
        engine.scenes().add(kGameplay, "Gameplay", [](Scene&) {});
        engine.loadSceneNow(c.scene);
        Scene& s = *engine.activeScene();
        GameObject& car = s.createTemplate("Car");
        GameObject& w = s.createObject("Wheel", &car);
        w.setLocalPosition({0.8f, 0.35f, 1.2f});
        w.setLocalEulerDegrees({0, 30, 0});
        // The flags go on the template's wheel and must reach the copy made below. No frame runs
        // after that, so the yaw has to be in place when instantiate returns.
        auto& mw = w.addComponent<MenuWheels>();
        mw.leftwheel = c.leftwheel;
        mw.rightwheel = c.rightwheel;
        mw.rightwheelabc = c.rightwheelabc;
        wheel = s.instantiate(car, {0, 0, 0}, glm::quat(1, 0, 0, 0)).findChild("Wheel");
        ASSERT_NE(wheel, nullptr);
        EXPECT_NEAR(yawOf(*wheel), c.yaw, 1e-3);
    }
}

TEST(Rotate, TurnsByFixedAnglesEveryFrameWhateverTheFrameTime) {
    Engine engine;
    Rotate* spin = nullptr;
    engine.scenes().add(0, "CarSelection",
                        [&](Scene& s) { spin = &s.createObject("Sign").addComponent<Rotate>(); });
    engine.loadSceneNow(0);
    engine.frame(1.0 / 60);
    const float start = yawOf(spin->gameObject());
    engine.frame(1.0 / 60);
    // A frame six times as long must turn the sign no further: 2 + 2 = 4 degrees. The flag set
    // next makes its frame turn 2.1, hence 6.1 in total.
    engine.frame(1.0 / 10);
    EXPECT_NEAR(yawOf(spin->gameObject()) - start, 4, 1e-3) << "2 degrees a frame, not a rate";
    spin->blade = true;
    engine.frame(1.0 / 60);
    EXPECT_NEAR(yawOf(spin->gameObject()) - start, 6.1f, 1e-3);
}

TEST(OpenLinks, EachOperationOpensItsOwnWebAddressThroughTheOpener) {
    Engine engine;
    std::vector<std::string> opened;
    // Replaces the real opener with one that records the address and reports success, so no
    // browser starts.
    engine.shared<LinkOpener>().open = [&](const std::string& url, std::string&) {
        opened.push_back(url);
        return true;
    };
    engine.types().add<OpenLinks>("OpenLinks");
    OpenLinks* links = nullptr;
    engine.scenes().add(0, "CarSelection",
                        [&](Scene& s) { links = &s.createObject("Links").addComponent<OpenLinks>(); });
    engine.loadSceneNow(0);
    const TypeDesc* type = engine.types().find("OpenLinks");
    ASSERT_NE(type, nullptr);
    // Looks the operations up by name in the type description, the same route a name stored in
    // data would take, instead of calling the methods directly.
    for (const char* op : {"OpenPrivacyPolicy", "OpenMoreGames", "OpenFB", "OpenInstagram", "OpenYouTube"}) {
        ASSERT_NE(type->op(op), nullptr) << op;
        (*type->op(op))(*links);
    }
    ASSERT_EQ(opened.size(), 5u);
    for (std::size_t i = 0; i < opened.size(); ++i) {
        SCOPED_TRACE(opened[i]);
        EXPECT_TRUE(isOpenableUrl(opened[i])) << "the build settings must be http or https addresses";
        // Compares each address with those before it, which covers every pair once.
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(opened[i], opened[j]);
    }
}
