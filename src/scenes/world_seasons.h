#pragma once

namespace gd {

class Scene;

/// The seasons and the day on the gameplay map: the season switch over the map's five shared
/// materials with its options row and winter lock, the day-night clock on the sun, and the car's
/// lights at night. Needs the map, the sun and the options panel built first.
void addSeasonsAndDay(Scene& scene);

}  // namespace gd
