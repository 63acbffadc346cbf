// The car catalogue: everything the game knows about each car slot besides its saved state, one
// record per slot in car_catalogue.cpp.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "state/car_prices.h"
#include "state/car_slots.h"

namespace gd {

/// How a slot's car comes into the player's garage.
enum class Unlock {
    OwnedAtStart,  ///< no unlock flag at all
    Cash,          ///< bought for its price; "locked"k turns to 1
    CashOrAdvert,  ///< bought, or unlocked by watching one rewarded advert
    /// Owned from the start although it has an unlock flag: "locked"k reads as 1 while missing,
    /// and the car can be neither bought nor unlocked again.
    Gift,
};

/// The body shapes the procedural car models are built from.
enum class BodyStyle { SmallSaloon, SmallElectric, Hatchback, Estate, Saloon, CoupeSuv, Suv };

/// A car's own touches on its body style's shape; a zero keeps the style's value.
struct BodyTouches {
    float length = 0;       ///< m
    float roof = 0;         ///< roof height, m
    float wheelRadius = 0;  ///< m
    float rearGlass = 0;    ///< where the rear window meets the body (fraction of the length)
    float roofRear = 0;     ///< where the flat roof ends at the back (fraction of the length)
    bool spoiler = false;   ///< a boot wing, or a roof spoiler on an estate
    int spokes = 0;         ///< spokes of the rims
    bool lightBar = false;  ///< a red strip joining the tail lamps across the back
};

/// How a car looks: its model's shape, its paint and its steering-wheel picture.
struct CarLook {
    BodyStyle style;
    BodyTouches touches;
    glm::vec4 paint;     ///< the car's own body colour
    int steeringSpokes;  ///< spokes of the steering wheel drawn for the car
};

/// How a car drives: the values its vehicle controller is built with.
struct DriveData {
    float mass;         ///< kg
    float torque;       ///< maximum engine torque, N·m
    float torqueAtRPM;  ///< where the torque curve peaks
    float maxRPM;       ///< rev limiter
    int gears;          ///< forward gears
    float firstGear;    ///< ratio of first gear
    float topGear;      ///< ratio of the highest gear (the others are spaced between)
    float finalRatio;
    int drive;          ///< 0 front, 1 rear, 2 all wheels
    float maxspeed;     ///< km/h, the configured top speed
    float brakeTorque;  ///< N·m per wheel
    float dragArea;     ///< drag coefficient × frontal area, m²
    float grip;         ///< tyre friction
    bool turbo;         ///< whether the engine is turbocharged
    float soundVolume;  ///< maximum engine sound volume
};

/// What a car's engine sounds like.
enum class EngineVoice {
    Combustion,  ///< the four-cylinder note
    Electric,    ///< a motor's whine
};

/// One car slot.
struct CarRecord {
    int slot;
    const char* model;     ///< the model flag the accessories switch on ("Logan")
    const char* steering;  ///< the steering-wheel picture shown while driving
    const char* name;      ///< shown on the garage's information panel
    const char* blurb;     ///< one line under the name
    Unlock unlock;         ///< the price, where it is bought, is the wallet's: carPrice()
    CarLook look;
    DriveData drive;
    EngineVoice voice = EngineVoice::Combustion;
};

/// Slots 1 to kSlots (index 0 unused).
const PerSlot<CarRecord>& carCatalogue();
/// One slot's record.
inline const CarRecord& carRecord(int slot) { return carCatalogue()[static_cast<std::size_t>(slot)]; }

/// Whether slot `k` has a "locked"k unlock flag.
inline bool hasUnlockFlag(int k) { return isSlot(k) && carRecord(k).unlock != Unlock::OwnedAtStart; }
/// What "locked"k reads as while the save has no such key.
inline std::int32_t unlockFlagDefault(int k) {
    return isSlot(k) && carRecord(k).unlock == Unlock::Gift ? 1 : 0;
}
/// Whether buying (or an advert) can unlock slot `k`.
inline bool canBeUnlocked(int k) { return hasUnlockFlag(k) && carRecord(k).unlock != Unlock::Gift; }

}  // namespace gd
