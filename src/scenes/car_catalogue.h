#pragma once

#include <array>
#include <string>

#include <glm/glm.hpp>

#include "state/car_slots.h"

namespace gd {

/// The body shapes the procedural car models are built from.
enum class BodyStyle { SmallSaloon, SmallElectric, Hatchback, Estate, Saloon, CoupeSuv, Suv };

/// What the game knows about one car slot besides its saved state.
struct CarInfo {
    int slot;
    const char* model;     ///< the model flag the accessories switch on ("Logan")
    const char* steering;  ///< the steering-wheel picture shown while driving
    const char* name;      ///< shown on the garage's information panel
    const char* blurb;     ///< one line under the name
    BodyStyle style;
    glm::vec4 paint;  ///< the car's own body colour
};

/// How a slot's car drives: the configured values its car template is built with.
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
    float wheelRadius;  ///< m
    float soundVolume;  ///< maximum engine sound volume
};

/// The drive values of slot 1..13.
const DriveData& driveData(int slot);

/// Slots 1 to 13 (index 0 unused).
const PerSlot<CarInfo>& carCatalogue();
/// One slot's entry (1..13).
inline const CarInfo& carInfo(int slot) { return carCatalogue()[static_cast<std::size_t>(slot)]; }

}  // namespace gd
