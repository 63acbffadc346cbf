// The driving screen's dashboard: gauges, lamps, the speed over the car and its two settings.
#pragma once

namespace gd {

class Scene;

/// Builds the dashboard into the gameplay HUD's `Gauges` group, the world-space speed text, the
/// touch steering buttons beside the wheel, and the speed-unit and control-scheme option rows.
/// Runs after the HUD's groups and the options panel exist.
void addDrivingDashboard(Scene& scene);

}  // namespace gd
