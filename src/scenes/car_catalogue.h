#pragma once

#include <array>
#include <string>

#include <glm/glm.hpp>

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

/// Slots 1 to 13 (index 0 unused).
const std::array<CarInfo, 14>& carCatalogue();
/// One slot's entry (1..13).
inline const CarInfo& carInfo(int slot) { return carCatalogue()[static_cast<std::size_t>(slot)]; }

}  // namespace gd
