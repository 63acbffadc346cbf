#pragma once

namespace gd {

class Engine;
struct SqliteOptions;

/// Registers every component type scripts and controls can name.
void registerGameTypes(Engine& engine);
/// Registers the two scenes: 0 "CarSelection" (the garage) and 1 "Gameplay".
void registerGameScenes(Engine& engine);
/// How the game's save file is written: the writer's timings and which keys may wait.
SqliteOptions gameSaveOptions();

}  // namespace gd
