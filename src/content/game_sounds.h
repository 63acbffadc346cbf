#pragma once

namespace gd {

struct SoundLibrary;

/// The game's synthesised clips: constant data like the car catalogue, made once and shared by
/// every scene load (the garage's horn previews, the cars' engines and horns).
const SoundLibrary& gameSounds();

}  // namespace gd
