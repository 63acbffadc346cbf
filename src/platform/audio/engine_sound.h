#pragma once

#include "platform/audio/sound_library.h"

namespace gd {

class AudioSource;

/// Drives a car's engine-loop source from rpm and load: the pitch follows rpm, smoothed so a gear
/// change sweeps instead of jumping; load makes the note louder and brighter.
class EngineSound {
  public:
    float idleRpm = 800.0f;    ///< rpm at which the note is quietest
    float maxRpm = 7500.0f;    ///< rpm of the loudest note
    float idleVolume = 0.45f;  ///< volume at idle without load
    float fullVolume = 1.0f;   ///< volume at full load and maxRpm
    float response = 0.08f;    ///< seconds to cover about two thirds of an rpm or load change

    /// Sets the source's pitch, volume and brightness for this frame; call once a frame with its dt.
    void apply(AudioSource& source, float rpm, float load, double dt);
    /// The smoothed rpm the note is playing at.
    float rpm() const { return m_rpm; }
    /// The pitch at which the engine loop sounds like `rpm`.
    static float pitchFor(float rpm) { return rpm / kEngineLoopRpm; }

  private:
    float m_rpm = -1.0f;  // negative until the first call, which jumps straight to the engine's rpm
    float m_load = 0.0f;
};

}  // namespace gd
