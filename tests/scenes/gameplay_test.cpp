#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/sound_library.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/vehicle_manager.h"
#include "scenes/gameplay_scene.h"
#include "support/drive_harness.h"

using namespace gd;
using gd::test::Drive;

TEST(Driving, FullThrottleForTenSecondsGivesAPlausibleSpeedAndNoFuelIsUsed) {
    Drive d(1);
    const float tank = d.car().fuelTank;
    d.hold("gas", 600);
    EXPECT_GT(d.car().speed, 80.0f);
    EXPECT_LT(d.car().speed, 140.0f);
    EXPECT_GT(d.car().engineRPM, 1000.0f);
    EXPECT_EQ(d.car().fuelTank, tank);
    EXPECT_EQ(d.car().fuelConsumptionRate, 0.0f);

    // The engine's source plays at the car's level, pitched by rpm; the engine off silences it.
    auto& engineSound = *d.g.scene().find("Vehicle1/EngineSound")->getComponent<AudioSource>();
    EXPECT_TRUE(engineSound.isPlaying());
    EXPECT_LE(engineSound.volume, d.car().maxEngineSoundVolume);
    EXPECT_GT(engineSound.volume, 0.0f);
    EXPECT_NEAR(engineSound.pitch, d.car().engineRPM / kEngineLoopRpm, 0.05f);
    d.car().SetEngine(false);
    d.g.frames(1);
    EXPECT_FALSE(engineSound.isPlaying());
    d.car().SetEngine(true);
    EXPECT_TRUE(d.g.scene().find("Vehicle1/EngineStartSound")->getComponent<AudioSource>()->isPlaying());
    d.g.frames(61);
    EXPECT_TRUE(d.car().engineRunning);
    EXPECT_TRUE(engineSound.isPlaying());
}

// Flat out from the spawn point to the end of the long straight.
TEST(Driving, TopSpeedsOnTheLongStraightSpanTheRange) {
    const std::pair<int, std::pair<float, float>> cases[] = {
        {2, {140, 152}}, {1, {160, 178}}, {9, {250, 308}}, {12, {250, 303}}};
    for (auto [slot, range] : cases) {
        Drive d(slot);
        d.g.engine.input().actions["gas"] = 1.0f;
        float top = 0;
        while (d.car().gameObject().position().z < kStraightEnd - 20.0f && d.g.engine.time().time < 120) {
            d.g.frames(1);
            top = std::max(top, d.car().speed);
        }
        EXPECT_GE(top, range.first) << "slot " << slot;
        EXPECT_LE(top, range.second) << "slot " << slot;
        EXPECT_LT(std::fabs(d.car().gameObject().position().x), 8.0f)
            << "slot " << slot << " keeps to the road";
    }
}

TEST(Driving, CruiseControlHoldsEightyForThirtySecondsThenGivesTheTopSpeedBack) {
    Drive d(4);
    d.g.engine.input().actions["gas"] = 1.0f;
    while (d.car().speed < 80.0f) d.g.frames(1);
    d.g.engine.input().actions.erase("gas");
    d.car().ActivateCruiseControl();
    EXPECT_TRUE(d.car().permanentGas);
    float lo = 1e9f, hi = 0;
    for (int i = 0; i < 60 * 30; ++i) {
        d.g.frames(1);
        lo = std::min(lo, d.car().speed);
        hi = std::max(hi, d.car().speed);
    }
    EXPECT_GE(lo, 78.0f);
    EXPECT_LE(hi, 82.0f);
    d.car().DisableCruiseControl();
    EXPECT_FALSE(d.car().permanentGas);
    EXPECT_EQ(d.car().maxspeed, d.car().oldspeedmax);
    EXPECT_EQ(d.car().oldspeedmax, 232.0f);
}

TEST(Driving, CruiseControlAtAStandstillKeepsTheCarAllButStill) {
    Drive d(3);
    d.g.frames(30);
    d.car().ActivateCruiseControl();
    d.g.frames(300);
    EXPECT_LT(d.car().speed, 3.0f);
}

// The rear view goes on one physics step after the shift into reverse completes, stays on, and
// goes off at the end of the shift out of reverse.
TEST(Driving, ReverseCameraFollowsTheGearbox) {
    Drive d(6);
    d.g.frames(30);
    VehicleController& car = d.car();
    auto rearShown = [&] { return d.shown("BackCam_RenderTex") && d.shown("Vehicle6/Back_Cam"); };
    auto rearHidden = [&] { return !d.shown("BackCam_RenderTex") && !d.shown("Vehicle6/Back_Cam"); };
    EXPECT_TRUE(rearHidden());

    auto shiftWith = [&](const char* pedal) {
        d.g.engine.input().actions[pedal] = 1.0f;
        int guard = 0;
        while (!car.changingGear && guard++ < 60) d.g.frames(1);
        while (car.changingGear && guard++ < 120) d.g.frames(1);
    };
    shiftWith("brake");
    EXPECT_EQ(car.direction, -1);
    EXPECT_EQ(car.cammars, 0.0f);
    EXPECT_TRUE(rearHidden()) << "off at the end of the shift";
    d.g.frames(1);
    EXPECT_EQ(car.cammars, 2.0f);
    EXPECT_TRUE(rearShown()) << "on at the next physics step";
    d.g.frames(30);
    EXPECT_EQ(car.cammars, 2.0f);
    EXPECT_TRUE(rearShown());
    EXPECT_FALSE(car.reversingSoundOn);
    EXPECT_EQ(car.reversingSoundVolume, 0.0f);
    EXPECT_EQ(car.reversingSoundPitch, 0.0f);
    d.g.engine.input().actions.erase("brake");
    d.g.frames(60);
    shiftWith("gas");
    d.g.engine.input().actions.erase("gas");
    EXPECT_EQ(car.direction, 1);
    EXPECT_EQ(car.cammars, 0.0f);
    EXPECT_TRUE(rearHidden());
    d.g.frames(10);
    EXPECT_TRUE(rearHidden());
}

// The car never beeps in reverse: not even for the step in which reverse engages, and its
// source never plays.
TEST(Driving, ReversingMakesNoSoundOnAnyFrame) {
    Drive d(6);
    d.g.frames(30);
    VehicleController& car = d.car();
    auto& beeper = *car.reversingSound.get()->getComponent<AudioSource>();
    d.g.engine.input().actions["brake"] = 1.0f;
    bool reversed = false;
    for (int frame = 0; frame < 120; ++frame) {
        d.g.frames(1);
        reversed = reversed || car.direction == -1;
        ASSERT_FALSE(car.reversingSoundOn) << "frame " << frame;
        ASSERT_FALSE(beeper.isPlaying()) << "frame " << frame;
    }
    EXPECT_TRUE(reversed);
}

// Backing up at full pedal for twenty seconds settles at the reverse limit, well below what
// the reverse ratio would let the engine reach.
TEST(Driving, ReverseIsLimitedToARealCarsSpeed) {
    for (int slot : {1, 11}) {
        SCOPED_TRACE(slot);
        Drive d(slot);
        d.g.frames(30);
        d.hold("brake", 1200);  // at a standstill the brake selects reverse, then drives backwards
        EXPECT_EQ(d.car().direction, -1);
        EXPECT_GT(d.car().speed, kMaxReverseKmh - 5.0f);
        EXPECT_LT(d.car().speed, kMaxReverseKmh + 2.0f);
    }
}

TEST(Driving, EnterExitCanvasFollowsTheSpeedAfterOneSecond) {
    Drive d(1);
    VehicleController& car = d.car();
    EXPECT_FALSE(car.enterExitCanvasReady);
    EXPECT_EQ(car.EnterExitCanvas.get(), d.g.scene().findWithTag("EnterExitCanvas"));
    d.g.frames(60);
    EXPECT_TRUE(car.enterExitCanvasReady);
    // Frozen time: the physics steps stop writing the speed, so the rule sees exactly these.
    d.g.engine.time().timeScale = 0;
    const std::pair<float, bool> cases[] = {{5.0f, true}, {5.01f, false}, {0.0f, true}, {120.0f, false}};
    for (auto [kmh, shown] : cases) {
        car.speed = kmh;
        d.g.frames(1);
        EXPECT_EQ(d.shown("EnterExitCanvas"), shown) << kmh << " km/h";
    }
    // Getting out of the car does not exist yet: the canvas is a notice, with no control on it.
    ASSERT_NE(car.EnterExitCanvas.get(), nullptr);
    std::vector<GameObject*> below{car.EnterExitCanvas.get()};
    while (!below.empty()) {
        GameObject* o = below.back();
        below.pop_back();
        EXPECT_EQ(o->getComponent<Button>(), nullptr) << o->name();
        for (GameObject* c : o->children()) below.push_back(c);
    }
}

// A drive recorded in one run and replayed in a fresh one ends in the same state, bit for bit.
TEST(Determinism, ReplayedDriveReproducesTheRecordedState) {
    DriveRecording recording;
    std::uint64_t recorded = 0;
    {
        Drive d(5);
        d.g.frames(30);
        auto& mgr = d.g.scene().service<VehicleManager>();
        mgr.startRecording();
        auto& in = d.g.engine.input().actions;
        for (int i = 0; i < 900; ++i) {
            in["gas"] = i < 500 ? 1.0f : 0.0f;
            in["brake"] = i >= 600 && i < 700 ? 0.7f : 0.0f;
            in["right"] = (i / 90) % 3 == 1 ? 0.6f : 0.0f;
            in["left"] = (i / 90) % 3 == 2 ? 0.8f : 0.0f;
            d.g.frames(1);
        }
        in.clear();
        mgr.stop();
        recording = mgr.recording();
        recorded = d.car().stateHash();
        EXPECT_GT(d.car().gameObject().position().z - (-1190.0f), 100.0f);
    }
    ASSERT_EQ(recording.steps.size(), 900u);
    for (int variant = 0; variant < 2; ++variant) {
        Drive d(5);
        d.g.frames(30);
        auto& mgr = d.g.scene().service<VehicleManager>();
        DriveRecording r = recording;
        if (variant == 1) r.steps[400].steer = 0.5f;  // one step differs
        mgr.startReplay(r);
        EXPECT_EQ(mgr.recordState(), VehicleManager::RecordState::Play);
        d.g.frames(900);
        if (variant == 0)
            EXPECT_EQ(d.car().stateHash(), recorded);
        else
            EXPECT_NE(d.car().stateHash(), recorded);
        d.g.frames(1);
        EXPECT_EQ(mgr.recordState(), VehicleManager::RecordState::Neutral);
    }
}

TEST(Driving, ResetPutsAnUpturnedCarBackOnItsWheels) {
    Drive d(3);
    GameObject& car = d.car().gameObject();
    const glm::vec3 where = car.position();
    car.getComponent<RigidBody>()->teleport(where + glm::vec3(0, 1, 0),
                                            glm::angleAxis(glm::radians(170.0f), glm::vec3(0, 0, 1)));
    d.g.frames(120);
    ASSERT_LT(car.up().y, 0.0f) << "the car should lie on its roof";
    ASSERT_EQ(d.g.script("tap reset\nwait 2"), 0) << d.g.err.str();
    EXPECT_GT(car.up().y, 0.99f);
    EXPECT_LT(glm::length(car.position() - where), 2.0f);
    d.hold("gas", 120);
    EXPECT_GT(d.car().speed, 20.0f) << "and it drives on";
}
