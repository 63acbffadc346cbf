#pragma once

namespace gd {

class Scene;

/// The service points on the gameplay map: the fuel station's panel, the repair control at the
/// repair point, the car wash with its panel and water, and the dirt on every drivable car.
/// Call after the map, the car templates and the driving HUD exist.
void addServicePoints(Scene& scene);

}  // namespace gd
