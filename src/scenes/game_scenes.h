#pragma once

namespace gd {

class Engine;

/// Registers every component type scripts and controls can name.
void registerGameTypes(Engine& engine);
/// Registers the two scenes: 0 "CarSelection" (the garage) and 1 "Gameplay".
void registerGameScenes(Engine& engine);

}  // namespace gd
