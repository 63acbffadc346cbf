#pragma once

namespace gd {

class GameObject;
class Scene;

/// The template of car slot `slot` (1..13), named "Vehicle<slot>" and tagged "Player"; copies
/// of it are the displayed garage car and the player's car.
GameObject& buildCarTemplate(Scene& scene, int slot);

}  // namespace gd
