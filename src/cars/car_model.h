#pragma once

#include <array>
#include <memory>

#include <glm/glm.hpp>

#include "cars/car_catalogue.h"
#include "platform/render/render_types.h"

namespace gd {

/// The procedural model of one car: meshes in the car's own space (origin on the ground under
/// the middle of the car, +Z forward) and the places where the car's parts go.
struct CarModel {
    std::shared_ptr<Mesh> body;        ///< painted panels ("Body<slot>" material)
    std::shared_ptr<Mesh> glass;       ///< windows ("Windows<slot>" material)
    std::shared_ptr<Mesh> trim;        ///< black plastics: grille, intakes, wheel wells, door lines
    std::shared_ptr<Mesh> chrome;      ///< bright metal: grille slats, door handles
    std::shared_ptr<Mesh> headlights;  ///< lamp lenses at the front (lit by the headlight material)
    std::shared_ptr<Mesh> taillights;  ///< lamp lenses at the back
    std::shared_ptr<Mesh> plate;       ///< the rear number plate's white panel
    std::shared_ptr<Mesh> tyre;        ///< one tyre, centred on its axle, axle along X
    std::shared_ptr<Mesh> rim;         ///< one rim, same frame as the tyre
    std::array<glm::vec3, 4> wheels;   ///< axle centres: front left, front right, rear left, rear right
    float wheelRadius = 0.33f;
    glm::vec3 size{1.8f, 1.45f, 4.4f};  ///< width, height, length
    glm::vec3 headlightLeft{0}, headlightRight{0}, taillightLeft{0}, taillightRight{0};  ///< lens centres
    glm::vec2 headlightSize{0}, taillightSize{0};  ///< one lens's width and height
    glm::vec3 rearPlate{0};                        ///< centre of the plate's face, facing -Z
    glm::vec3 roofTop{0};                          ///< middle of the roof, where a police light bar sits
    glm::vec3 driverEye{0};                        ///< the hood camera's place
    glm::vec3 rearCamera{0};                       ///< the reversing camera's place, looking back
    glm::vec3 cabinCentre{0};                      ///< where the cabin light hangs
};

/// Builds a car's model from its look: the shape follows the body style, so a person tells a
/// small electric car from an estate or an SUV at a glance.
CarModel buildCarModel(const CarLook& look);

}  // namespace gd
