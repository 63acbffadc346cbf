#pragma once

#include <memory>

#include <glm/glm.hpp>

namespace gd {

class Engine;
class GameObject;
class Scene;
struct Material;
struct SoundLibrary;
struct Texture;

/// What a car template is for.
enum class CarUse {
    Display,  ///< the garage's parked car: no driver, body frozen, controller off
    Drive     ///< the player's car in the gameplay scene
};

/// Slot k's painted materials, made once per engine so that both scenes of a run draw the car
/// with the same ones: a look chosen in the garage shows on the road.
struct CarMaterialSet {
    std::shared_ptr<Material> body;     ///< "Body<k>"
    std::shared_ptr<Material> rims;     ///< "Rims<k>"
    std::shared_ptr<Material> windows;  ///< "Windows<k>"
    /// The saved look has been put on them in this run (the garage's shop or the spawn did it).
    bool restored = false;
};
/// The set of slot `slot` (1..13) in this engine, made on first use.
CarMaterialSet& carMaterials(Engine& engine, int slot);

/// The glow of LED set k (1..5), as the car's strips and the shop's swatches show it.
glm::vec4 ledColor(int k);

/// The template of car slot `slot` (1..13), named "Vehicle<slot>" and tagged "Player"; copies
/// of it are the displayed garage car and the player's car. `rearView` is the picture the car's
/// rear camera draws into (the HUD's rear-view panel shows it); `sounds`, when given, gives the
/// car its engine, start, reversing, horn and siren sources.
GameObject& buildCarTemplate(Scene& scene, int slot, CarUse use = CarUse::Display,
                             std::shared_ptr<Texture> rearView = nullptr,
                             const SoundLibrary* sounds = nullptr);

}  // namespace gd
