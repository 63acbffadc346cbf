#pragma once

namespace gd {

class Scene;

/// Builds "Gameplay": the map (ground at −40, a 2.5 km straight closed into a loop), the spawn
/// point and car templates, the chase camera and the driving HUD.
void buildGameplayScene(Scene& scene);

/// Height of the map's ground; the odometer counts only at −39 and below.
inline constexpr float kGroundHeight = -40.0f;
/// The long straight runs along +Z at x = 0 between these ends.
inline constexpr float kStraightStart = -1250.0f;
inline constexpr float kStraightEnd = 1250.0f;

}  // namespace gd
