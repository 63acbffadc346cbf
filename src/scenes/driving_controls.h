// The driver's controls on the driving screen: pedal style, gearbox, horn, cruise control and
// indicators, with their rows in the options panel.
#pragma once

namespace gd {

class Scene;
struct SoundLibrary;

/// Adds the driver's controls to the gameplay scene's HUD; `sounds` gives the horn clips. Needs
/// the on-screen pedals ("GasBut", "BrakeBut") and the options panel built first.
void addDriverControls(Scene& scene, const SoundLibrary& sounds);

}  // namespace gd
