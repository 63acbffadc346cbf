#pragma once

#include <memory>

namespace gd {

class GameObject;
class Scene;
struct SoundLibrary;
struct Texture;

/// What a car template is for.
enum class CarUse {
    Display,  ///< the garage's parked car: no driver, body frozen, controller off
    Drive     ///< the player's car in the gameplay scene
};

/// The template of car slot `slot` (1..13), named "Vehicle<slot>" and tagged "Player"; copies
/// of it are the displayed garage car and the player's car. `rearView` is the picture the car's
/// rear camera draws into (the HUD's rear-view panel shows it); `sounds`, when given, gives the
/// car its engine, start, reversing, horn and siren sources.
GameObject& buildCarTemplate(Scene& scene, int slot, CarUse use = CarUse::Display,
                             std::shared_ptr<Texture> rearView = nullptr,
                             const SoundLibrary* sounds = nullptr);

}  // namespace gd
