#include "platform/audio/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"

namespace gd {

void EngineSound::apply(AudioSource& source, float rpm, float load, double dt) {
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
    source.pitch = pitchFor(std::max(m_rpm, 1.0f));
    source.volume = idleVolume + (fullVolume - idleVolume) * std::min(1.0f, 0.6f * m_load + 0.4f * rev);
    source.brightness = 0.45f + 0.55f * std::max(m_load, 0.5f * rev);
}

}  // namespace gd
