// The dirt timer's model flags and the car wash's hold on the car, on the real gameplay scene.
#include <gtest/gtest.h>

#include <string>

#include "cars/car_catalogue.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/render_types.h"
#include "scenes/gameplay_scene.h"
#include "support/drive_harness.h"
#include "world/car_gets_dirty.h"
#include "world/service_points.h"

using namespace gd;
using gd::test::Drive;

namespace {

constexpr int kFramesTo300s = 300 * 60;
constexpr int kWashFrames = 6 * 60;

// The seven materials in the order the timer clears them, and their flags beside them.
struct Model {
    // Pointers to members let one row read or write the same pair on whichever CarGetsDirty it is
    // applied to with .*, so the table serves every car.
    std::shared_ptr<Material> CarGetsDirty::*material;
    bool CarGetsDirty::*flag;
};
constexpr Model kModels[] = {
    {&CarGetsDirty::T1mat, &CarGetsDirty::T1},
    {&CarGetsDirty::T5mat, &CarGetsDirty::T5},
    {&CarGetsDirty::Sprintermat, &CarGetsDirty::sprinter},
    {&CarGetsDirty::IvecoDailymat, &CarGetsDirty::ivecodaily},
    {&CarGetsDirty::FordTransitmat, &CarGetsDirty::fordtransit},
    {&CarGetsDirty::UAZmat, &CarGetsDirty::UAZ},
    {&CarGetsDirty::AmarokMat, &CarGetsDirty::Amarok},
};

// Which materials show the dirt, as a string of 0 and 1 in the order above.
std::string dirtyMaterials(const CarGetsDirty& d) {
    // Each row gives one character, so the string position is the row index: "0100000" means that
    // the second row, T5, alone shows the Dirt texture.
    std::string out;
    for (const Model& m : kModels) out += (d.*m.material)->mainTexture == d.Dirt ? '1' : '0';
    return out;
}

CarGetsDirty& dirtOn(LoadCarSelected& spawner, int slot) {
    // The slot number indexes Veh directly, with no shift to zero. The component is dereferenced
    // unchecked, so the slot must hold a car that carries one.
    return *spawner.Veh[static_cast<std::size_t>(slot)].get()->getComponent<CarGetsDirty>();
}

TEST(CarGetsDirty, EveryCarCarriesOneModelFlagAndDrawsThatModelsMaterialOverItsBody) {
    // The checks run inside the callback because it hands over the spawner, whose Veh reaches the
    // car of every slot and not just the one being driven.
    Drive d(1, {}, [](LoadCarSelected& spawner) {
        for (int k = 1; k <= kSlots; ++k) {
            SCOPED_TRACE(carRecord(k).name);
            const CarGetsDirty& dirt = dirtOn(spawner, k);
            int flags = 0;
            for (const Model& m : kModels)
                if (dirt.*m.flag) {
                    ++flags;
                    const GameObject* body =
                        spawner.Veh[static_cast<std::size_t>(k)].get()->findChild("Body");
                    EXPECT_EQ(body->getComponent<MeshRenderer>()->overlay, dirt.*m.material);
                }
            // The overlay check above is skipped for a car with no flag, so this count is what
            // catches a missing flag as well as a second one.
            EXPECT_EQ(flags, 1);
        }
    });
}

TEST(CarGetsDirty, OnlyTheFirstFlagInOrderGetsDirtyAndEveryMaterialStartsAndWashesClean) {
    struct Case {
        const char* name;
        std::vector<bool CarGetsDirty::*> flags;
        const char* dirtyAfter300s;
    };
    // The third case names its flags in reverse on purpose: the order of kModels decides, so
    // ivecodaily at index 3 wins over fordtransit at index 4 and gives "0001000".
    const Case cases[] = {
        {"no flag", {}, "0000000"},
        {"T5 and Amarok", {&CarGetsDirty::T5, &CarGetsDirty::Amarok}, "0100000"},
        {"ivecodaily before fordtransit", {&CarGetsDirty::fordtransit, &CarGetsDirty::ivecodaily}, "0001000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drive d(1, {}, [&c](LoadCarSelected& spawner) {
            CarGetsDirty& dirt = dirtOn(spawner, 1);
            for (const Model& m : kModels) {
                // The car already carries a flag of its own, which must go first or it would
                // compete with the flags of the case.
                dirt.*m.flag = false;
                // Left dirty by an earlier drive: the new car must start clean all the same.
                (dirt.*m.material)->mainTexture = dirt.Dirt;
            }
            for (auto flag : c.flags) dirt.*flag = true;
        });
        // Looked up in the running scene after the drive is built; the reference used in the
        // callback belongs to the spawner's entry.
        CarGetsDirty& dirt = *d.g.scene().first<CarGetsDirty>();
        EXPECT_EQ(dirtyMaterials(dirt), "0000000");
        d.g.frames(kFramesTo300s);
        EXPECT_EQ(dirtyMaterials(dirt), c.dirtyAfter300s);
        // All seven are dirtied, including those the timer left alone, so that Reset has to clean
        // more than the flagged material.
        for (const Model& m : kModels) (dirt.*m.material)->mainTexture = dirt.Dirt;
        dirt.Reset();
        EXPECT_EQ(dirtyMaterials(dirt), "0000000");
    }
}

TEST(CarWash, HoldsThePlayersCarNotTheFirstBodyInTheSceneAndCleansAtTheEnd) {
    Drive d(3);
    Scene& scene = d.g.scene();
    RigidBody& car = *scene.findWithTag("Player")->getComponent<RigidBody>();
    RigidBody& first = *scene.first<RigidBody>();
    // If the car were the first body, a wash that simply took the first one would pass unnoticed.
    ASSERT_NE(&first, &car) << "the fixture needs another body before the car";
    const bool firstWasKinematic = first.isKinematic();
    CarGetsDirty& dirt = *scene.first<CarGetsDirty>();
    d.g.frames(kFramesTo300s);
    // The third row must be dirty before the wash, or the final check for clean materials would
    // prove nothing.
    ASSERT_EQ(dirtyMaterials(dirt), "0010000");

    scene.first<CarWash>()->WashIT();
    EXPECT_TRUE(car.isKinematic());
    EXPECT_TRUE(scene.find("CarWash/Water")->activeInHierarchy());
    // The end is bracketed: after 358 of the 360 frames the dirt must still show, and three more,
    // 361 in all, must have finished the wash.
    d.g.frames(kWashFrames - 2);
    EXPECT_EQ(dirtyMaterials(dirt), "0010000") << "dirty until the water stops";
    d.g.frames(3);
    EXPECT_FALSE(car.isKinematic());
    EXPECT_FALSE(scene.find("CarWash/Water")->activeInHierarchy());
    EXPECT_EQ(first.isKinematic(), firstWasKinematic) << "the other body is left alone";
    EXPECT_EQ(dirtyMaterials(dirt), "0000000");
}

}  // namespace
