// The player's car heard on the real gameplay map: the engine note through the gears, the tyres
// squealing in a slide and not while gripping, and collisions by their strength.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/sound_library.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "support/drive_harness.h"

using namespace gd;
using gd::test::Drive;

namespace {

AudioSource& carSource(Drive& d, int slot, const char* name) {
    return *d.g.scene().find("Vehicle" + std::to_string(slot) + "/" + name)->getComponent<AudioSource>();
}

// Half a second: the note waits a little for the engine to fall onto a new gear.
constexpr int kSettledFrames = 30;

struct NoteSample {
    float rpm, pitch, volume;
    bool shifting;
    int framesInGear;  // since the last shift ended
};

}  // namespace

TEST(CarSound, EngineNoteIdlesRisesWithRpmAndDropsAsAGearGoesIn) {
    Drive d(1);
    auto& note = carSource(d, 1, "EngineSound");
    d.g.frames(30);
    EXPECT_NEAR(note.pitch, d.car().minEngineRPM / kEngineLoopRpm, 1e-3f) << "idles at idle rpm";
    const float idleVolume = note.volume;

    d.g.engine.input().actions["gas"] = 1.0f;
    std::vector<NoteSample> run;
    for (int i = 0; i < 60 * 12; ++i) {
        d.g.frames(1);
        run.push_back(
            {d.car().engineRPM, note.pitch, note.volume, d.car().changingGear, d.car().currentGear});
    }
    EXPECT_GT(run.back().volume, idleVolume) << "full load is louder than idle";
    int upshifts = 0;
    for (std::size_t i = 1; i + 1 < run.size(); ++i) {
        const NoteSample &before = run[i - 1], &now = run[i];
        if (now.shifting && !before.shifting) {
            ++upshifts;
            // The note falls towards the next gear within the shift, the load lifts with it.
            const auto end =
                std::find_if(run.begin() + long(i), run.end(), [](auto& s) { return !s.shifting; });
            const auto lowest = std::min_element(run.begin() + long(i), end,
                                                 [](auto& a, auto& b) { return a.pitch < b.pitch; });
            EXPECT_LT(lowest->pitch, before.pitch * 0.85f) << "upshift " << upshifts;
            EXPECT_LT(lowest->volume, before.volume) << "upshift " << upshifts;
        }
        // Once the engine has settled into a gear the note sounds at its rpm, rising with it.
        if (now.framesInGear > kSettledFrames && i > kSettledFrames) {
            EXPECT_NEAR(now.pitch * kEngineLoopRpm, now.rpm, now.rpm * 0.02f) << "frame " << i;
            EXPECT_GE(now.pitch, before.pitch * 0.999f) << "frame " << i;
        }
    }
    EXPECT_GE(upshifts, 3);
}

TEST(CarSound, TyresAreSilentWhileGrippingAndSquealInASlide) {
    Drive d(1);
    auto& squeal = carSource(d, 1, "SkidSound");
    auto& in = d.g.engine.input().actions;
    in["gas"] = 1.0f;
    float gripping = 0.0f;
    // Pulling away, through the gears and a gentle bend at speed: the tyres hold.
    for (int i = 0; i < 60 * 8; ++i) {
        if (i > 60 * 6) in["right"] = 0.05f;
        d.g.frames(1);
        gripping = std::max(gripping, squeal.isPlaying() ? squeal.volume : 0.0f);
    }
    EXPECT_EQ(gripping, 0.0f);
    // Handbrake and full lock at speed: the rear lets go.
    in.erase("gas");
    in["handbrake"] = 1.0f;
    in["right"] = 1.0f;
    float sliding = 0.0f;
    for (int i = 0; i < 60; ++i) {
        d.g.frames(1);
        sliding = std::max(sliding, squeal.isPlaying() ? squeal.volume : 0.0f);
    }
    EXPECT_GT(sliding, 0.4f);
}

// A wall across the road just ahead of the car's nose, which then rolls into it at `kmh`.
struct WallRun {
    Drive d{1};
    AudioSource& crash = carSource(d, 1, "CrashSound");
    explicit WallRun(float kmh) {
        GameObject& car = d.car().gameObject();
        GameObject& wall = d.g.scene().createObject("Wall");
        wall.setPosition(car.position() + car.forward() * kWallAhead + glm::vec3(0, 1, 0));
        wall.setRotation(car.rotation());
        wall.addComponent<BoxCollider>().setSize({kWallWidth, 2, 1});
        d.g.frames(1);
        car.getComponent<RigidBody>()->setVelocity(car.forward() * (kmh / 3.6f));
    }
    static constexpr float kWallAhead = 3.5f, kWallWidth = 30.0f;
};

TEST(CarSound, ACollisionSoundsByItsStrengthOnceAndNotForATouch) {
    float quieter = 0.0f;
    for (float kmh : {3.0f, 12.0f, 25.0f, 50.0f}) {
        SCOPED_TRACE(kmh);
        WallRun r(kmh);
        bool startedPlaying = false;
        for (int i = 0; i < 60 * 3; ++i) {
            r.d.g.frames(1);
            startedPlaying = startedPlaying || r.crash.isPlaying();
        }
        const bool touch = kmh < 5.0f;
        EXPECT_EQ(r.d.car().crashesPlayed, touch ? 0 : 1);
        EXPECT_EQ(startedPlaying, !touch);
        if (touch) continue;
        EXPECT_NEAR(r.d.car().lastImpactKnock, kmh / 3.6f, kmh / 3.6f * 0.2f)
            << "the knock is the speed lost";
        EXPECT_GT(r.crash.volume, quieter);
        quieter = r.crash.volume;
    }
}
