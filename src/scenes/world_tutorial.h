#pragma once

namespace gd {

class Scene;

/// The first run's tutorial card, the zoom of the driving camera and the map's ball. Call it
/// once the HUD, the pedals, the main camera and the map exist.
void addTutorialZoomAndBall(Scene& scene);

}  // namespace gd
