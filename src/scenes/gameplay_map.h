#pragma once

#include "content/map_models.h"

namespace gd {

class Scene;

/// Dresses the gameplay map: the road loop with its markings, grass, the town along the back
/// straight, the hospital, car wash, fuel station and repair point near the start, speed-camera
/// poles, trees and bushes, and the ball. Returns the materials the seasons switch.
map::SeasonMaterials buildMapLook(Scene& scene, float groundHeight, float straightStart, float straightEnd,
                                  float loopRadius, float roadWidth);

}  // namespace gd
