/*
 * Checks what a car is given when the driving scene spawns it: tuning from the saved levels,
 * police equipment and the steering wheel picture. Each case builds a fresh Drive from a slot and
 * a set of saved keys, because the levels are applied once, at creation.
 */
#include <gtest/gtest.h>

#include <string>

#include "customisation/police_siren.h"
#include "platform/ui/widgets.h"
#include "state/car_slots.h"
#include "support/drive_harness.h"

using namespace gd;
using gd::test::Drive;
using gd::test::Keys;

namespace {

// The saved keys of one case and the values the spawned car must end up with.
struct TuningCase {
    Keys keys;
    float torque, brakes, sound;
};

}  // namespace

// The saved levels applied to a freshly spawned slot-5 car configured with torque 400, brake
// torque 2000 and engine volume 0.9.
TEST(Spawn, TuningLevelsComeFromTheValuesSavedAtCreation) {
    // ecu5 at 2 adds 28 to the torque of 400, and turbo5 at 3 adds 72 more, giving 500. Levels
    // outside the range, such as 4 or -1, change nothing, and neither do keys of slots 4 and 6.
    const TuningCase cases[] = {
        {{}, 400, 2000, 0.9f},
        {{{"ecu5", 2}}, 428, 2000, 0.9f},
        {{{"ecu5", 2}, {"turbo5", 3}}, 500, 2000, 0.9f},
        {{{"ecu5", 3}, {"turbo5", 1}}, 440, 2000, 0.9f},
        {{{"brakes5", 3}}, 400, 2160, 0.9f},
        {{{"exhaust5", 3}}, 400, 2000, 0.94f},
        {{{"ecu5", 4}, {"brakes5", -1}}, 400, 2000, 0.9f},
        {{{"ecu4", 2}, {"turbo6", 3}}, 400, 2000, 0.9f},
    };
    for (const TuningCase& c : cases) {
        SCOPED_TRACE(c.keys.empty() ? std::string("no levels") : c.keys[0].first);
        // The base values are set on the slot's source car, before the spawned one takes its
        // tuning from them.
        Drive d(5, c.keys, [](LoadCarSelected& spawn) {
            auto* car = spawn.Veh[5].get()->getComponent<VehicleController>();
            car->maxEngineTorque = 400;
            car->brakeTorque = 2000;
            car->maxEngineSoundVolume = 0.9f;
        });
        VehicleController& car = d.car();
        // The untuned torque is kept apart and stays at 400 whatever the levels add.
        EXPECT_FLOAT_EQ(car.orgtorque, 400);
        EXPECT_FLOAT_EQ(car.maxEngineTorque, c.torque);
        EXPECT_FLOAT_EQ(car.brakeTorque, c.brakes);
        EXPECT_FLOAT_EQ(car.maxEngineSoundVolume, c.sound);
        EXPECT_EQ(car.fuelConsumptionRate, 0.0f);
        EXPECT_EQ(d.car().gameObject().name(), "Vehicle5");
        EXPECT_LT(glm::length(car.gameObject().position() - d.g.scene().find("SpawnPos")->position()), 0.2f);
    }
}

TEST(Spawn, PoliceModeSteeringPictureAndMissingSlot) {
    {
        Drive d(9, {{"Car9PoliceActive", 1}});
        EXPECT_TRUE(d.shown("Vehicle9/Girofar"));
        auto* siren = d.g.scene().first<PoliceSiren>();
        EXPECT_EQ(siren->sirenMode, CarSiren::SirenMode::On);
        d.g.frames(20);
        const float red = d.g.engine.types().find("PoliceSiren")->field("redIntensity")->get(*siren);
        // A quarter of a second after the first reading.
        d.g.frames(15);
        const float red2 = d.g.engine.types().find("PoliceSiren")->field("redIntensity")->get(*siren);
        EXPECT_NE(red, red2) << "the lights flash in turn";
        EXPECT_EQ(d.g.scene().find("UI_Steering")->getComponent<Image>()->picture, "M5F90_Steering");
    }
    {
        // The key belongs to slot 9, so the car of slot 2 must stay without its police lights.
        Drive d(2, {{"Car9PoliceActive", 1}});
        EXPECT_FALSE(d.shown("Vehicle2/Girofar"));
        EXPECT_EQ(d.g.scene().find("UI_Steering")->getComponent<Image>()->picture, "Duster_Steering");
    }
    // The slots just outside both ends of the range spawn no car, and the steering picture is then
    // Logan_Steering.
    for (int slot : {0, kSlots + 1}) {
        Drive d(slot);
        EXPECT_EQ(d.g.scene().first<VehicleController>(), nullptr);
        EXPECT_EQ(d.g.scene().find("UI_Steering")->getComponent<Image>()->picture, "Logan_Steering");
    }
}
