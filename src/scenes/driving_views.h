// The driving screen's views: the rear-view mirror, photo mode, the minimap and the pause menu.
#pragma once

namespace gd {

class Scene;

/// Adds them to the gameplay scene once its HUD, car templates and enter/exit notice exist.
void addDrivingViews(Scene& scene);

}  // namespace gd
