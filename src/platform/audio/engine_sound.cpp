#include "platform/audio/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"

namespace gd {

namespace {
// Below this the mixer would stall the clip; an engine at 0 rpm is silent anyway.
constexpr float kLowestRpm = 1.0f;
// Rpm on its own never makes the note as bright as load does: a revving, unloaded engine is thinner.
constexpr float kRevBrightnessShare = 0.5f;
}  // namespace

EngineSound::Levels EngineSound::step(float rpm, float load, double dt) {
    const float target = std::max(0.0f, rpm);
    const float targetLoad = std::clamp(load, 0.0f, 1.0f);
    if (m_rpm < 0.0f) {
        m_rpm = target;
        m_load = targetLoad;
    } else if (dt > 0.0) {
        const auto k = static_cast<float>(1.0 - std::exp(-dt / std::max(1e-3f, response)));
        m_rpm += (target - m_rpm) * k;
        m_load += (targetLoad - m_load) * k;
    }
    const float span = std::max(1.0f, maxRpm - idleRpm);
    const float rev = std::clamp((m_rpm - idleRpm) / span, 0.0f, 1.0f);
    const float open = std::min(1.0f, loadVolumeShare * m_load + (1.0f - loadVolumeShare) * rev);
    Levels l;
    l.pitch = pitchFor(std::max(m_rpm, kLowestRpm));
    l.volume = idleVolume + (fullVolume - idleVolume) * open;
    l.brightness = idleBrightness + (1.0f - idleBrightness) * std::max(m_load, kRevBrightnessShare * rev);
    return l;
}

void EngineSound::apply(AudioSource& source, float rpm, float load, double dt) {
    const Levels l = step(rpm, load, dt);
    source.pitch = l.pitch;
    source.volume = l.volume;
    source.brightness = l.brightness;
}

}  // namespace gd
