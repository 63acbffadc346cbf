// The controls of a car slot's garage shop: the tuning panel's tabs, levels and police panel,
// and the appearance pages.
#pragma once

namespace gd {

class ColorChanger;
class GameObject;
class Scene;

/// Fills slot k's tuning panel (the panel exists, with the car's name) and wires its controls
/// into the shop; the panel also gets its own police-panel refresher for slot k's keys.
void addTuningControls(Scene& scene, GameObject& tuningPanel, ColorChanger& shop);

/// The appearance pages of slot k, as children of the shop's object (hidden until the PAINT
/// control opens them); returns the pages' panel. The horn previews get their clips when the
/// shop first shows (ShopStartUp).
GameObject& addAppearancePages(Scene& scene, GameObject& shopObject, ColorChanger& shop);

}  // namespace gd
