/*
 * Each update brings the wail and the two lamps into line with the siren mode: the sound is
 * started or stopped only when it disagrees, then the lamps either alternate on a running clock or
 * fade towards dark. Lamps and wail sit on other objects that are looked up again on every update,
 * so a missing object or component is simply passed over.
 */
#include "platform/vehicle/car_siren.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/render/render_types.h"

namespace gd {

namespace {
Light* lightOn(const ObjectRef& r) {
    GameObject* o = r.get();
    return o ? o->getComponent<Light>() : nullptr;
}
}  // namespace

void CarSiren::onCloned(const CloneMap& map) {
    redLight = map.map(redLight);
    blueLight = map.map(blueLight);
    sirenSound = map.map(sirenSound);
}

void CarSiren::update() {
    const float dt = static_cast<float>(time().deltaTime);
    Light* red = lightOn(redLight);
    Light* blue = lightOn(blueLight);
    sirenSoundOn = sirenMode == SirenMode::On;
    if (GameObject* o = sirenSound.get())
        if (auto* src = o->getComponent<AudioSource>()) {
            if (sirenSoundOn && !src->isPlaying())
                src->play();
            else if (!sirenSoundOn && src->isPlaying())
                src->stop();
        }
    if (sirenMode == SirenMode::On) {
        m_clock += dt;
        // A full cycle is two intervals. At the default 0.25 s, a clock of 0.6 leaves 0.1 and
        // lights red; 0.8 leaves 0.3 and lights blue.
        const bool redPhase = std::fmod(m_clock, 2.0f * flashInterval) < flashInterval;
        if (red) red->intensity = redPhase ? flashIntensity : 0.0f;
        if (blue) blue->intensity = redPhase ? 0.0f : flashIntensity;
    } else {
        // Resetting the clock makes the next switch-on start from the beginning of the red phase.
        m_clock = 0.0f;
        for (Light* l : {red, blue})
            if (l) l->intensity = std::max(0.0f, l->intensity - fadeSpeed * dt);
    }
}

}  // namespace gd
