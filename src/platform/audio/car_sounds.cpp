/*
 * Turns tyre slide and collision strength into volume, pitch and start or stop calls on an
 * AudioSource. SkidSound smooths its level frame by frame and runs the source while that level is
 * above zero. ImpactSound maps a knock to a volume and restarts the source unless the last crash
 * was too recent. Both keep state between calls, so each sound needs its own instance.
 */
#include "platform/audio/car_sounds.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"

namespace gd {

namespace {
// Below this level the squeal is inaudible: the source is stopped rather than mixed at nothing.
constexpr float kSilentLevel = 1e-3f;

// Share of the remaining gap to close in dt, independent of frame rate: dt equal to seconds gives
// 1 - 1/e, about 0.63.
float smoothing(double dt, float seconds) {
    return static_cast<float>(1.0 - std::exp(-dt / std::max(1e-3f, seconds)));
}
}  // namespace

void SkidSound::apply(AudioSource& source, float slide, double dt) {
    const float span = std::max(1e-3f, fullAt - threshold);
    const float target = std::clamp((slide - threshold) / span, 0.0f, 1.0f);
    if (dt > 0.0) m_level += (target - m_level) * smoothing(dt, target > m_level ? attack : release);
    // Exponential decay only creeps towards zero, so the tail is cut here to let the source stop.
    if (m_level < kSilentLevel && target == 0.0f) m_level = 0.0f;
    source.volume = maxVolume * m_level;
    source.pitch = 1.0f + pitchRise * m_level;
    const bool sounding = m_level > 0.0f;
    if (sounding && !source.isPlaying())
        source.play();
    else if (!sounding && source.isPlaying())
        source.stop();
}

float ImpactSound::volumeFor(float knock) const {
    // Written as a negated comparison so that a NaN knock is also silent.
    if (!(knock >= minKnock)) return 0.0f;
    const float t = std::clamp((knock - minKnock) / std::max(1e-3f, fullKnock - minKnock), 0.0f, 1.0f);
    // With the defaults a knock of 5.25 gives t = 3.75 / 7.5 = 0.5 and a volume of 0.625.
    return minVolume + (maxVolume - minVolume) * t;
}

bool ImpactSound::hit(AudioSource& source, float knock, double now) {
    const float volume = volumeFor(knock);
    if (volume <= 0.0f) return false;
    if (m_played && now - m_lastAt < holdOff) return false;
    m_played = true;
    m_lastAt = now;
    source.volume = volume;
    source.pitch = 1.0f - pitchDrop * (volume - minVolume) / std::max(1e-3f, maxVolume - minVolume);
    source.play();
    return true;
}

}  // namespace gd
