/*
 * Drives a simulated car through whole engine frames and checks its speed rules, gearbox, driving
 * aids, fuel, damage, on-screen controls, lamps and recovery. A test may set configure or wall,
 * then calls build(), which loads a fresh track and lets the car settle. After that it presses
 * named input actions with hold() or lets time pass with frames(), and reads the car's public
 * state. Frames are 1/60 s long, so frame counts stand for time: 60 * 8 is eight seconds. The
 * vehicle manager belongs to the active scene, so its settings can be changed only after build().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/render_types.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_manager.h"

using namespace gd;

namespace {

// The package's car as a game would derive it, with nothing added.
class TestCar final : public ComponentT<TestCar, CarController> {};

// A flat plane, an optional wall, and one player car facing +Z at the origin.
struct Track : ::testing::Test {
    Engine engine;
    TestCar* car = nullptr;
    // Runs as the last step of building the car, so it can override the values set there. It has
    // to be set before build().
    std::function<void(TestCar&)> configure;
    bool wall = false;

    // May be called again within one test: it registers scene 0 anew and loads it, and car then
    // points to the new car. Pointers into the earlier scene must not be used afterwards.
    void build() {
        engine.scenes().add(0, "Track", [this](Scene& s) {
            s.createObject("Ground").addComponent<PlaneCollider>();
            if (wall) {
                GameObject& w = s.createObject("Wall");
                // The wall's near face is at z 39.5 and the car's nose starts at 2.2, which leaves
                // about 37 m to gather speed.
                w.setLocalPosition({0, 1, 40});
                w.addComponent<BoxCollider>().setSize({20, 2, 1});
            }
            GameObject& c = s.createObject("Car");
            c.setTag("Player");
            auto& box = c.addComponent<BoxCollider>();
            // With its centre at y 0.8 the box spans x ±0.9, y 0.3..1.3 and z ±2.2. The shell's
            // eight mesh points below are the corners of that same volume, so the visible body and
            // the collider agree.
            box.setSize({1.8f, 1.0f, 4.4f});
            box.setCenter({0, 0.8f, 0});
            auto& body = c.addComponent<RigidBody>();
            body.setMass(1500);
            body.setCenterOfMass({0, 0.5f, 0});
            GameObject& shell = s.createObject("Body", &c);
            auto& r = shell.addComponent<MeshRenderer>();
            // A new mesh for each build, so dents from one run cannot reach the next.
            r.mesh = std::make_shared<Mesh>();
            for (float x : {-0.9f, 0.9f})
                for (float y : {0.3f, 1.3f})
                    for (float z : {-2.2f, 2.2f}) r.mesh->positions.push_back({x, y, z});
            car = &c.addComponent<TestCar>();
            car->damageBody = ObjectRef(shell);
            // How far a spring gives under a quarter of the car's weight. The mass does not
            // appear, so the stiffness is taken as per kilogram of the car.
            const float sag = 9.81f / (4 * car->suspensionStiffness);
            for (int i = 0; i < 4; ++i) {
                auto& w = car->wheels[static_cast<std::size_t>(i)];
                w.front = i < 2;
                // The order is front left, front right, rear left, rear right, with +x on the
                // right. The mounting height is lowered by the sag, so that once the springs carry
                // the car, the wheel centres are one radius above the ground and the car's origin
                // is at ground level.
                w.position = {i % 2 == 0 ? -0.78f : 0.78f, car->wheelRadius - sag, i < 2 ? 1.35f : -1.35f};
            }
            car->maxEngineTorque = 400;
            car->playerCar = true;
            car->runEngineAtAwake = true;
            if (configure) configure(*car);
        });
        engine.loadSceneNow(0);
        frames(30);  // settle on the springs
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }
    void hold(std::initializer_list<std::pair<const char*, float>> actions, int n,
              const std::function<void()>& each = {}) {
        // Values are written once, before the first frame, so a callback that changes an action
        // keeps its change for the rest of the hold. Afterwards the actions are erased, but the
        // car notices the release only when another frame runs: two holds of the same action in a
        // row look like one long press.
        for (auto& [a, v] : actions) engine.input().actions[a] = v;
        for (int i = 0; i < n; ++i) {
            engine.frame(1.0 / 60);
            if (each) each();
        }
        for (auto& [a, v] : actions) engine.input().actions.erase(a);
    }
    VehicleManager& manager() { return engine.activeScene()->service<VehicleManager>(); }
    glm::vec3 pos() const { return car->gameObject().position(); }
    // Signed, so it is negative when the car rolls backwards, while car->speed is the length of
    // the velocity and has no sign.
    float forwardKmh() const { return glm::dot(car->body()->velocity(), car->gameObject().forward()) * 3.6f; }
};

}  // namespace

TEST_F(Track, TopSpeedRuleAndRevLimiterHold) {
    configure = [](TestCar& c) { c.maxspeed = 60; };
    build();
    EXPECT_TRUE(manager().activePlayerVehicle() == car);
    EXPECT_TRUE(manager().playerCarUsable());
    // Peaks are gathered after every frame, because an overshoot between two checks would be
    // missed by reading the final values.
    float fastest = 0, highestRpm = 0;
    hold({{"gas", 1}}, 60 * 12, [&] {
        fastest = std::max(fastest, car->speed);
        highestRpm = std::max(highestRpm, car->engineRPM);
    });
    EXPECT_GT(fastest, 58.0f);
    EXPECT_LT(fastest, 62.0f) << "no engine torque above maxspeed";
    EXPECT_LE(highestRpm, car->maxEngineRPM + 150.0f);
    EXPECT_NEAR(car->speed, std::sqrt(glm::dot(car->body()->velocity(), car->body()->velocity())) * 3.6f,
                0.5f);

    // With the engine off nothing drives the car, whatever the pedal says.
    car->KillEngine();
    // Coasts for eight seconds first, then compares two seconds of full pedal with the speed
    // reached. Any drive from the dead engine would show as a gain.
    frames(60 * 8);
    const float coasting = car->speed;
    hold({{"gas", 1}}, 120);
    EXPECT_LE(car->speed, coasting);
}

TEST_F(Track, AutomaticGearboxShiftsUpWithADelayAndNeverDrivesMeanwhile) {
    build();
    // changingSteps counts the frames of the current shift and returns to 0 outside one, so the
    // value 1 marks the first frame, where the reference speed is taken.
    int shifts = 0, changingSteps = 0, lastGear = car->currentGear;
    bool droveWhileShifting = false;
    float speedAtShiftStart = 0;
    hold({{"gas", 1}}, 60 * 10, [&] {
        if (car->changingGear) {
            ++changingSteps;
            if (changingSteps == 1) speedAtShiftStart = car->speed;
            // Drag and rolling resistance only: the car must not gain speed during a shift.
            if (car->speed > speedAtShiftStart + 0.05f) droveWhileShifting = true;
            EXPECT_FALSE(car->NGear);
        } else {
            changingSteps = 0;
        }
        if (car->currentGear != lastGear) {
            // Gears must rise one at a time; a skipped gear or a shift down under full throttle
            // fails here.
            EXPECT_EQ(car->currentGear, lastGear + 1);
            lastGear = car->currentGear;
            ++shifts;
        }
    });
    EXPECT_GE(shifts, 3);
    EXPECT_FALSE(droveWhileShifting);
    EXPECT_EQ(car->direction, 1);
    EXPECT_GT(car->speed, 120.0f);
}

TEST_F(Track, ReverseIsReachedFromBothGearboxes) {
    for (bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "manual");
        // The old car goes away when build() loads the scene again, so the pointer is cleared
        // until the new one is set.
        car = nullptr;
        build();
        manager().settings.useAutomaticGear = automatic;
        if (automatic) {
            hold({{"brake", 1}}, 60);  // holding the brake at a standstill selects reverse
            EXPECT_EQ(car->direction, -1);
            // No frame runs between the two holds, so the car sees the brake held for three
            // seconds without a break.
            hold({{"brake", 1}}, 120);  // and the brake pedal then drives backwards
        } else {
            // The lever is held for 30 frames but moves one step, from first to neutral, because a
            // shift needs a fresh press. The second press goes on to reverse, where the gas pedal
            // drives backwards.
            hold({{"shiftdown", 1}}, 30);
            EXPECT_EQ(car->direction, 0);
            EXPECT_TRUE(car->NGear);
            frames(1);  // let go of the lever before the next shift
            hold({{"shiftdown", 1}}, 30);
            EXPECT_EQ(car->direction, -1);
            hold({{"gas", 1}}, 120);
        }
        EXPECT_LT(forwardKmh(), -8.0f);
        EXPECT_LT(pos().z, -1.0f);
    }
}

// Full braking with the wheel turned from 100 km/h: anti-lock brakes keep the car steerable.
TEST_F(Track, AntiLockBrakesActAndKeepTheCarSteering) {
    // Indexed by the flag: [0] is the run without the aid and [1] the run with it.
    float sideways[2] = {0, 0};
    for (bool abs : {false, true}) {
        car = nullptr;
        configure = [abs](TestCar& c) {
            c.ABS = abs;
            // Stability control is off in both runs, so the difference in path comes from the
            // anti-lock brakes alone.
            c.ESP = false;
        };
        build();
        hold({{"gas", 1}}, 60 * 15, [&] {
            // Above 100 km/h the pedal is let go for what remains of the 15 seconds, so the car
            // coasts and the manoeuvre starts without engine drive.
            if (car->speed > 100) engine.input().actions["gas"] = 0;
        });
        const float x0 = pos().x;
        bool acted = false;
        // The aid may act in some frames and not in others, so one sighting during the 2.5 seconds
        // is enough. Without ABS there must be none.
        hold({{"brake", 1}, {"right", 1}}, 150, [&] { acted = acted || car->ABSAct; });
        EXPECT_EQ(acted, abs);
        sideways[abs] = std::fabs(pos().x - x0);
        EXPECT_LT(car->speed, 30.0f) << "both stop hard";
    }
    EXPECT_GT(sideways[1], sideways[0] * 1.5f) << "locked wheels slide straight on";
}

// A sudden yaw at speed (a knock from the side): stability control damps the spin.
TEST_F(Track, StabilityControlActsAndCalmsASpin) {
    float heading[2] = {0, 0};
    for (bool esp : {false, true}) {
        car = nullptr;
        configure = [esp](TestCar& c) { c.ESP = esp; };
        build();
        hold({{"gas", 1}}, 60 * 15, [&] {
            if (car->speed > 100) engine.input().actions["gas"] = 0;
        });
        // 1.6 rad/s about the vertical axis is roughly 92 degrees per second.
        car->body()->setAngularVelocity({0, 1.6f, 0});
        bool acted = false;
        frames(1);
        for (int i = 0; i < 90; ++i) {
            frames(1);
            acted = acted || car->ESPAct;
        }
        EXPECT_EQ(acted, esp);
        const glm::vec3 f = car->gameObject().forward();
        // Angle away from the starting direction +Z, whichever way the car turned. It lies in
        // 0..180, so a turn of 270 degrees would read as 90.
        heading[esp] = std::fabs(glm::degrees(std::atan2(f.x, f.z)));
    }
    EXPECT_LT(heading[1], heading[0] * 0.6f) << "without help the car turns much further round";
}

TEST_F(Track, EngineStartsOneSecondLaterAndFuelFollowsTheConsumptionRule) {
    configure = [](TestCar& c) {
        c.fuelConsumptionRate = 2.0f;
        c.fuelTank = 40.0f;
    };
    build();
    car->KillEngine();
    EXPECT_FALSE(car->engineRunning);
    EXPECT_EQ(car->fuelInput, 0.0f);
    // A second for the stopped engine to run down before the tank is read, so that the comparison
    // covers a time with no use at all.
    frames(60);
    const float tankOff = car->fuelTank;
    frames(30);
    EXPECT_EQ(car->fuelTank, tankOff) << "a stopped engine uses nothing";

    car->StartEngine();
    // Counted at the call, not when the engine catches. The start at load is not included, or this
    // would be 2.
    EXPECT_EQ(car->startsPlayed, 1);
    // 59 frames are just short of a second and the 60th completes it, so this pins the delay to
    // the frame.
    frames(59);
    EXPECT_FALSE(car->engineRunning);
    frames(1);
    EXPECT_TRUE(car->engineRunning);
    EXPECT_EQ(car->fuelInput, 1.0f);
    car->StartEngine();
    EXPECT_EQ(car->startsPlayed, 1) << "nothing if the engine already runs";

    // Each step takes rpm / 10000 × rate × step length.
    double expected = car->fuelTank;
    // At 3000 rpm and a rate of 2, one frame takes 3000 / 10000 x 2 / 60 = 0.01 from the tank. The
    // sum starts from the present level, since the engine is already running.
    hold({{"gas", 1}}, 120, [&] { expected -= car->engineRPM / 10000.0 * 2.0 / 60.0; });
    EXPECT_NEAR(car->fuelTank, expected, 1e-3);
    EXPECT_LT(car->fuelTank, tankOff);
}

TEST_F(Track, ImpactsDentTheBodyAndRepairRestoresIt) {
    wall = true;
    build();
    auto* mesh = car->damageBody.get()->getComponent<MeshRenderer>();
    // Keeps the original mesh alive for comparing pointers, while before is a copy of its points.
    // Together they show whether the car swapped the mesh or wrote into the shared one.
    const auto shared = mesh->mesh;
    const auto before = shared->positions;
    // A push and a stop by code change the velocity as much as a crash, but are none.
    car->body()->setVelocity({0, 0, 12});
    frames(1);
    // Teleports the car to its own place: nothing moves, but the velocity given above is gone.
    car->body()->teleport(pos(), car->gameObject().rotation());
    frames(2);
    EXPECT_EQ(car->damage, 0.0f);
    // Eight seconds of full gas take the car into the wall, and the second after it lets the
    // impact play out.
    hold({{"gas", 1}}, 60 * 8);
    frames(60);
    EXPECT_GT(car->damage, 0.0f);
    EXPECT_NE(mesh->mesh, shared) << "dents go into the car's own copy of the mesh";
    EXPECT_EQ(shared->positions, before);
    EXPECT_NE(mesh->mesh->positions, before);
    // A request that the car carries out in its next step and then clears itself. The points must
    // come back exactly, not nearly.
    car->repairNow = true;
    frames(1);
    EXPECT_FALSE(car->repairNow);
    EXPECT_EQ(car->damage, 0.0f);
    EXPECT_EQ(mesh->mesh->positions, before);
}

TEST_F(Track, OnScreenPedalsAndSteeringWheelDriveTheCar) {
    build();
    Scene& s = *engine.activeScene();
    GameObject& gas = s.createObject("GasBut");
    // The button type keeps its default, which this test relies on being the gas pedal. The
    // handlers are called directly, so no canvas, layout or pointer events take part.
    auto& pedal = gas.addComponent<DrivingButton>();
    GameObject& wheelObj = s.createObject("UI_Steering");
    auto& wheel = wheelObj.addComponent<DrivingButton>();
    wheel.buttonType = DrivingButton::ButtonType::SteeringWheel;
    pedal.onPointerDown();
    wheel.onBeginDrag({100, 100});
    wheel.onDrag({250, 250}, {150, 150});  // a quarter turn to the right
    frames(120);
    EXPECT_TRUE(pedal.pressing);
    EXPECT_GT(car->speed, 20.0f);
    EXPECT_GT(car->steerInput, 0.2f);
    // The car starts out facing +Z, so a positive x means that it really turned right.
    EXPECT_GT(pos().x, 0.5f);
    pedal.onPointerUp();
    wheel.onEndDrag({250, 250});
    frames(60);
    EXPECT_EQ(car->gasInput, 0.0f);
    EXPECT_EQ(wheel.steer, 0.0f) << "the wheel springs back";
}

TEST_F(Track, TheSteeringWheelPictureTurnsWithTheCarsSteeringFromAnyDevice) {
    build();
    GameObject& wheelObj = engine.activeScene()->createObject("UI_Steering");
    auto& picture = wheelObj.addComponent<UiRect>();  // rotation in degrees, counter-clockwise
    auto& wheel = wheelObj.addComponent<DrivingButton>();
    wheel.buttonType = DrivingButton::ButtonType::SteeringWheel;
    struct Case {
        const char* device;
        const char* action;
        float amount;
        float rotation;  // the picture once settled
    };
    // The picture turns by 270 degrees at full lock, against the sign of the steering because its
    // angle is counter-clockwise: full right gives -270, half left gives 0.5 x 270 = 135.
    const Case cases[] = {
        {"keyboard right", "right", 1.0f, -270.0f},
        {"pad stick half left", "left", 0.5f, 135.0f},
    };
    for (const auto& c : cases) {
        hold({{c.action, c.amount}}, 60);
        EXPECT_NEAR(picture.rotationDegrees, c.rotation, 1.0f) << c.device;
        EXPECT_EQ(wheel.steer, 0.0f) << c.device << ": the picture does not steer back";
        frames(60);
        EXPECT_NEAR(picture.rotationDegrees, 0.0f, 1e-3f) << c.device << ": back to the centre";
    }
    // The on-screen right arrow, pressed by a finger.
    auto& arrow = engine.activeScene()->createObject("RightBut").addComponent<DrivingButton>();
    arrow.buttonType = DrivingButton::ButtonType::Right;
    arrow.onPointerDown();
    frames(60);
    EXPECT_NEAR(picture.rotationDegrees, -270.0f, 1.0f) << "touch arrow";
    arrow.onPointerUp();
    frames(60);
    // A drag still turns the picture at once, under the finger.
    wheel.onBeginDrag({100, 100});
    wheel.onDrag({250, 250}, {150, 150});
    // One frame is enough here, where the key and stick cases are given 60 to settle.
    frames(1);
    EXPECT_NEAR(picture.rotationDegrees, -wheel.angle, 1e-3f);
    EXPECT_LT(picture.rotationDegrees, 0.0f) << "a drag to the right turns it clockwise";
    wheel.onEndDrag({250, 250});
}

TEST_F(Track, LampsFollowTheCar) {
    build();
    Scene& s = *engine.activeScene();
    auto lamp = [&](const char* name) -> ObjectRef {
        GameObject& o = s.createObject(name, &car->gameObject());
        // Lamps start hidden, so an active one afterwards was switched on by the car.
        o.hide();
        return ObjectRef(o);
    };
    car->brakeLights = lamp("Brake");
    car->reverseLights = lamp("Reverse");
    car->indicatorLeft = lamp("Left");
    car->headLights = lamp("Head");
    car->highBeams = lamp("High");
    hold({{"brake", 1}}, 60);  // brakes, then reverse at a standstill
    // Once in reverse the brake pedal drives the car, so the brake lamps may be off by now; either
    // state is accepted.
    EXPECT_TRUE(car->brakeLights.get()->activeSelf() || car->direction == -1);
    EXPECT_TRUE(car->reverseLights.get()->activeSelf());
    hold({{"lights", 1}}, 2);
    EXPECT_TRUE(car->lowBeamHeadLightsOn);
    EXPECT_TRUE(car->headLights.get()->activeSelf());
    EXPECT_FALSE(car->highBeams.get()->activeSelf());
    // A frame with the switch released, so that the next hold counts as a new press and moves on
    // from low to high beam.
    frames(1);
    hold({{"lights", 1}}, 2);
    EXPECT_TRUE(car->highBeamHeadLightsOn);
    EXPECT_TRUE(car->highBeams.get()->activeSelf());
    car->setIndicators(CarController::IndicatorsOn::Left);
    int lit = 0;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        // Adds 1 for each frame with the lamp on: a half-and-half blink over 120 frames gives
        // about 60, and 2 either way allows for where the blink starts.
        lit += car->indicatorLeft.get()->activeSelf();
    }
    EXPECT_NEAR(lit, 60, 2) << "the indicator blinks half of the time";
}

TEST_F(Track, ControllerTypeChangesReachSubscribersUntilTheyLeave) {
    build();
    int calls = 0;
    const int token = manager().subscribeControllerChanged([&] { ++calls; });
    manager().setControllerType(VehicleSettings::ControllerType::Mobile);
    EXPECT_EQ(calls, 1);
    // Pins the number behind Mobile, so reordering the enum fails here.
    EXPECT_EQ(static_cast<int>(manager().settings.controllerType), 1);
    manager().unsubscribeControllerChanged(token);
    manager().setControllerType(VehicleSettings::ControllerType::PS4);
    EXPECT_EQ(calls, 1);

    // The registry forgets a car that is gone.
    car->canControl = false;
    EXPECT_FALSE(manager().playerCarUsable());
    engine.activeScene()->destroy(car->gameObject());
    // The check waits a frame for the removal to take effect. The car pointer must not be used
    // from here on.
    frames(1);
    EXPECT_EQ(manager().activePlayerVehicle(), nullptr);
}

TEST_F(Track, ACarWhoseStateTurnsNonFiniteComesBackOnItsWheelsWhereItLastWas) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Each way a non-finite value reaches the car: its body's speed, its place, its own state.
    const struct {
        const char* what;
        std::function<void(TestCar&)> spoil;
    } cases[] = {
        {"NaN velocity",
         [&](TestCar& c) {
             c.body()->setVelocity({nan, 0, nan});
         }},
        {"infinite place",
         [&](TestCar& c) {
             c.body()->teleport({inf, 0, 0}, c.gameObject().rotation());
         }},
        {"NaN engine speed", [&](TestCar& c) { c.engineRPM = nan; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        // Moves the car away from the start first, so that its last place differs from the origin.
        hold({{"gas", 1}}, 60);
        const glm::vec3 was = pos();
        c.spoil(*car);
        hold({{"gas", 1}}, 30);
        EXPECT_TRUE(std::isfinite(car->engineRPM));
        EXPECT_TRUE(std::isfinite(car->speed));
        // Also fails if the position is still NaN, since a comparison with NaN is false.
        EXPECT_LT(glm::length(pos() - was), 12.0f) << "back where it last was, not thrown away";
        // A value of 0.9 allows a tilt of about 26 degrees from upright.
        EXPECT_GT(glm::dot(car->gameObject().up(), glm::vec3(0, 1, 0)), 0.9f) << "on its wheels";
        hold({{"gas", 1}}, 60);
        EXPECT_GT(forwardKmh(), 5.0f) << "and it drives on";
    }
}
