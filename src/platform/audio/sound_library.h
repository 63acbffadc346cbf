#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace gd {

/// The engine loop's fundamental is a four-cylinder's firing rate at this rpm (50 Hz):
/// a source playing it at `pitch = rpm / kEngineLoopRpm` sounds at that rpm.
inline constexpr float kEngineLoopRpm = 1500.0f;
/// The electric motor's whine is recorded at this rpm (a 200 Hz tone): played at
/// `pitch = rpm / kMotorWhineRpm` it sounds at that rpm.
inline constexpr float kMotorWhineRpm = 3000.0f;

/// Every sound the game makes, synthesised at start-up so the game ships no audio files.
/// Clips are deterministic: the same sample rate always gives the same samples.
struct SoundLibrary {
    ClipPtr engineLoop;   ///< loop: harmonic, slightly rough engine note at kEngineLoopRpm
    ClipPtr motorWhine;   ///< loop: an electric motor's whine and gear hum at kMotorWhineRpm
    ClipPtr engineStart;  ///< one-shot: starter whirr, then the engine catches and settles to idle
    ClipPtr reverseBeep;  ///< loop: reversing beeper, half a second on, half off
    /// Loops while the horn is held: single high, dual-tone classic, low truck, two-note musical, beep-beep.
    std::array<ClipPtr, 5> horns;
    ClipPtr siren;       ///< loop: police wail
    ClipPtr waterSpray;  ///< loop: car-wash jets
    ClipPtr crash;       ///< one-shot: impact
    ClipPtr skid;        ///< loop: tyre skid
    ClipPtr uiClick;     ///< one-shot: button click

    /// Synthesises the whole library (a few tens of milliseconds).
    static SoundLibrary create(int sampleRate = 44100);
    /// A clip by its name ("engine_loop", "horn_truck"...), or null.
    ClipPtr find(std::string_view name) const;
    /// Every clip, in declaration order.
    std::vector<ClipPtr> all() const;
};

}  // namespace gd
