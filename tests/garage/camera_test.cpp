/*
 * Checks what becomes of the vehicle camera's yaw after a drag, once as the garage camera and once
 * as the driving camera. Each test loads a one-car scene in its own engine, and time passes only
 * through frames(), at 60 steps a second. The start-up reset must run out before a yaw is
 * measured.
 */
#include <gtest/gtest.h>

#include "customisation/vehicle_camera.h"
#include "platform/core/engine.h"

using namespace gd;

namespace {

// Drives its object along +Z at a fixed speed.
class Mover final : public ComponentT<Mover> {
  public:
    float kmh = 0.0f;
    void update() override {
        // Dividing by 3.6 turns km/h into metres per second, so 40 km/h moves the car about 0.185
        // units in a frame.
        gameObject().setPosition(gameObject().position() +
                                 glm::vec3(0, 0, kmh / 3.6f * static_cast<float>(time().deltaTime)));
    }
};

struct Orbit : ::testing::TestWithParam<bool> {
    Engine engine;
    VehicleCamera* cam = nullptr;
    Mover* car = nullptr;
    void SetUp() override {
        engine.scenes().add(0, "Gameplay", [this](Scene& s) {
            GameObject& c = s.createObject("Car");
            c.setTag("Player");
            car = &c.addComponent<Mover>();
            cam = &s.createObject("Cam").addComponent<VehicleCamera>();
            cam->MenuCam = GetParam();
        });
        engine.loadSceneNow(0);
    }
    void frames(int n, glm::vec2 drag = {0, 0}) {
        for (int i = 0; i < n; ++i) {
            engine.input().pointerHeld = drag != glm::vec2(0, 0);
            engine.input().pointerDelta = drag;
            engine.frame(1.0 / 60);
        }
        engine.input().pointerHeld = false;
        engine.input().pointerDelta = {0, 0};
    }
};

}  // namespace

TEST_P(Orbit, OnlyTheGarageCameraIgnoresYawWrapAndAutomaticReset) {
    const bool garage = GetParam();
    frames(30);  // let the garage camera's start-up reset run out
    car->kmh = 40;
    // Sixty equal steps add up to 250 degrees. A zero orbitXSpeed gives no drag instead of a
    // division by zero.
    frames(60, {cam->orbitXSpeed == 0 ? 0.0f : 250.0f / 60 / cam->orbitXSpeed, 0});  // +250 degrees
    const float afterDrag = cam->orbitX;
    if (garage)
        EXPECT_NEAR(afterDrag, -20 + 250, 1e-3) << "no wrap-around in the garage";
    else
        EXPECT_NEAR(afterDrag, 250 - 360, 1e-3) << "the package keeps the yaw within one turn";
    frames(115);  // under two seconds without orbiting
    EXPECT_EQ(cam->orbitX, afterDrag);
    // With the 115 frames before, this makes 125 idle frames, about 2.08 seconds, just past the
    // two-second limit.
    frames(10);
    if (garage)
        EXPECT_EQ(cam->orbitX, afterDrag) << "the garage camera never swings back by itself";
    else
        EXPECT_EQ(cam->orbitX, 0.0f) << "two idle seconds at 25 km/h or more swing the orbit back";
}

TEST_P(Orbit, SlowCarsKeepTheirOrbit) {
    frames(30);
    // Below the 25 km/h limit, so even the five idle seconds that follow must leave the yaw alone.
    car->kmh = 20;
    frames(20, {40, 0});
    const float yaw = cam->orbitX;
    frames(300);
    EXPECT_EQ(cam->orbitX, yaw);
}

INSTANTIATE_TEST_SUITE_P(GarageOrNot, Orbit, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "MenuCam" : "DrivingCam"; });
