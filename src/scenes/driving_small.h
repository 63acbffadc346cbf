// The driving screen's small pieces: odometer, frame-time line, emoji, screenshot key.
#pragma once

namespace gd {

class Scene;

/// Adds them to the gameplay scene; the HUD's canvas, top row and options panel exist already.
void addSmallPieces(Scene& scene);

}  // namespace gd
