#pragma once

#include "platform/audio/sound_library.h"

namespace gd {

class AudioSource;

/// Drives a car's engine-loop source from rpm and load: the pitch follows rpm, smoothed so a gear
/// change sweeps instead of jumping; load makes the note louder and brighter.
class EngineSound {
  public:
    float idleRpm = 800.0f;          ///< rpm at which the note is quietest
    float maxRpm = 7500.0f;          ///< rpm of the loudest note
    float idleVolume = 0.45f;        ///< volume at idle without load
    float fullVolume = 1.0f;         ///< volume at full load and maxRpm
    float response = 0.08f;          ///< seconds to cover about two thirds of an rpm or load change
    float clipRpm = kEngineLoopRpm;  ///< rpm the clip sounds at when played at pitch 1
    float loadVolumeShare = 0.6f;    ///< how much of the volume range load (not rpm) opens
    float idleBrightness = 0.45f;    ///< brightness with no load at idle; full load opens it to 1

    /// What the source should play this frame.
    struct Levels {
        float pitch = 1.0f;
        float volume = 0.0f;
        float brightness = 1.0f;
    };

    /// Advances the smoothing by `dt` towards `rpm` and `load` (0..1) and returns the levels.
    Levels step(float rpm, float load, double dt);
    /// step(), then sets the source's pitch, volume and brightness; call once a frame with its dt.
    void apply(AudioSource& source, float rpm, float load, double dt);
    /// Forgets the smoothing: the next step starts at the engine's rpm (the engine was off).
    void reset() { m_rpm = -1.0f; }
    /// The smoothed rpm the note is playing at.
    float rpm() const { return m_rpm; }
    /// The smoothed load the note is playing at.
    float load() const { return m_load; }
    /// The pitch at which the clip sounds like `rpm`.
    float pitchFor(float rpm) const { return rpm / clipRpm; }

  private:
    float m_rpm = -1.0f;  // negative until the first call, which jumps straight to the engine's rpm
    float m_load = 0.0f;
};

}  // namespace gd
