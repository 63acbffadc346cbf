/*
 * Links a scene's sound sources to voices in a MixerCore. A source registers with the mixer when
 * enabled, or on an earlier play(), and keeps a voice id, where 0 means none. The mixer holds raw
 * pointers to its sources and they point back, so each side's destructor breaks the link. step()
 * reads the listener and the player's volumes once, then sends each playing source's settings to
 * its voice and forgets voices that have ended.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace gd {

void AudioListener::describe(TypeBuilder<AudioListener>& t) { t.field("volume", &AudioListener::volume); }

AudioSource::~AudioSource() {
    if (m_rt.mixer) m_rt.mixer->remove(*this);
}

void AudioSource::play() {
    if (!m_rt.mixer) {
        // Another component's awake may play this source before its own onEnable has run.
        if (!isActiveAndEnabled()) return;
        scene().service<AudioMixer>().add(*this);
    }
    // The old voice is stopped rather than rewound: it may still be fading while the new one
    // starts in another slot.
    if (m_rt.voice) m_rt.mixer->core().stop(m_rt.voice);
    m_rt.voice = 0;
    m_rt.paused = false;
    m_rt.mixer->startVoice(*this);
}

void AudioSource::stop() {
    if (m_rt.mixer && m_rt.voice) m_rt.mixer->core().stop(m_rt.voice);
    m_rt.voice = 0;
    m_rt.paused = false;
}

void AudioSource::pause() {
    // Only sets a flag; the voice is held once the next step() passes it on through paramsFor().
    if (m_rt.voice) m_rt.paused = true;
}

void AudioSource::unPause() { m_rt.paused = false; }

bool AudioSource::isPlaying() const {
    return m_rt.mixer && m_rt.voice && !m_rt.paused && m_rt.mixer->core().playing(m_rt.voice);
}

void AudioSource::onEnable() {
    scene().service<AudioMixer>().add(*this);
    // An earlier play() may already have started the clip, which should not begin again here.
    if (playOnAwake && !m_rt.voice) play();
}

void AudioSource::onDisable() {
    // stop() also clears the paused flag, which remove() leaves alone.
    stop();
    if (m_rt.mixer) m_rt.mixer->remove(*this);
}

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.op("Play", [](AudioSource& s) { s.play(); });
    t.op("Stop", [](AudioSource& s) { s.stop(); });
    t.op("Pause", [](AudioSource& s) { s.pause(); });
    t.op("UnPause", [](AudioSource& s) { s.unPause(); });
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.field("spatialBlend", &AudioSource::spatialBlend);
    t.value("isPlaying", [](const AudioSource& s) { return s.isPlaying() ? 1.0 : 0.0; });
}

struct AudioMixer::Ears {
    bool present = false;
    glm::vec3 position{0.0f};
    glm::quat toLocal{1.0f, 0.0f, 0.0f, 0.0f};
    float volume = 1.0f;
    SoundVolumes player;
    bool gamePaused = false;
};

AudioMixer::AudioMixer(Scene& scene) : m_scene(scene), m_core(std::make_shared<MixerCore>()) {}

AudioMixer::~AudioMixer() {
    // Sources outliving the mixer must not call back into it.
    for (AudioSource* s : m_sources) s->m_rt.reset();
    // A device may still share the core after this, so emptying it leaves only silence to render.
    m_core->clear();
}

void AudioMixer::add(AudioSource& s) {
    // play() can register a source before onEnable() does; a second entry would make step() handle
    // it twice.
    if (s.m_rt.mixer == this) return;
    s.m_rt.mixer = this;
    m_sources.push_back(&s);
}

void AudioMixer::remove(AudioSource& s) {
    if (s.m_rt.voice) m_core->stop(s.m_rt.voice);
    s.m_rt.voice = 0;
    s.m_rt.mixer = nullptr;
    std::erase(m_sources, &s);
}

AudioMixer::Ears AudioMixer::ears() const {
    Ears e;
    // Only a time scale of exactly 0 counts as paused; slow motion leaves the sounds running.
    e.gamePaused = m_scene.engine().time().timeScale == 0.0;
    e.player = m_scene.engine().shared<SoundVolumes>();
    if (auto* l = m_scene.first<AudioListener>()) {
        e.present = true;
        e.position = l->gameObject().position();
        // The inverse rotation turns a world offset into the listener's own axes, where x tells
        // left from right.
        e.toLocal = glm::inverse(l->gameObject().rotation());
        e.volume = std::clamp(l->volume, 0.0f, 1.0f);
    }
    return e;
}

VoiceParams AudioMixer::paramsFor(const AudioSource& s, const Ears& ears) const {
    VoiceParams p;
    const float volume =
        std::clamp(s.volume, 0.0f, 1.0f) * ears.volume * std::clamp(ears.player.of(s.group), 0.0f, 1.0f);
    float left = 1.0f, right = 1.0f;
    const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    // Without a listener there is nowhere to place a sound: it plays flat.
    if (ears.present && blend > 0.0f) {
        const glm::vec3 rel = ears.toLocal * (s.gameObject().position() - ears.position);
        const float d = glm::length(rel);
        const float nearest = std::max(s.minDistance, 1e-3f);
        // The inner max keeps the clamp bounds in order even if maxDistance is below minDistance.
        // With 1 and 500, a source 4 away gets 1 / 4 = 0.25, and beyond 500 it stays at 0.002.
        const float fade = nearest / std::clamp(d, nearest, std::max(nearest, s.maxDistance));
        // Not a hard pan: a sound to one side still reaches the far ear a little.
        const float pan = d > 1e-4f ? 0.85f * std::clamp(rel.x / d, -1.0f, 1.0f) : 0.0f;
        // The near ear is capped at 1, so panning only takes away from the far one. Fully spatial,
        // directly to the right with fade 0.25: pan is 0.85, left 0.25 * 0.15 = 0.0375, right
        // 0.25.
        left = (1.0f - blend) + blend * fade * std::min(1.0f, 1.0f - pan);
        right = (1.0f - blend) + blend * fade * std::min(1.0f, 1.0f + pan);
    }
    p.gainLeft = volume * left;
    p.gainRight = volume * right;
    p.pitch = s.pitch;
    p.brightness = s.brightness;
    p.loop = s.loop;
    p.held = s.m_rt.paused || (ears.gamePaused && !s.ignorePause);
    return p;
}

void AudioMixer::startVoice(AudioSource& s) {
    if (!s.clip) return;
    // The parameters are worked out now, so the first rendered block already has the right gain
    // and placement. start() may return 0, which leaves the source without a voice.
    s.m_rt.voice = m_core->start(s.clip, paramsFor(s, ears()));
}

void AudioMixer::step() {
    const Ears e = ears();
    m_core->batch([&](MixerCore::Batch& b) {
        for (AudioSource* s : m_sources) {
            if (!s->m_rt.voice) continue;
            if (!b.playing(s->m_rt.voice)) {
                // The voice ended by itself; clearing the id makes later steps skip this source
                // until it plays again.
                s->m_rt.voice = 0;
                s->m_rt.paused = false;
                continue;
            }
            b.update(s->m_rt.voice, paramsFor(*s, e));
        }
    });
    m_core->collect();
}

void AudioMixer::shutdown() {
    // Resets the links directly, as remove() would erase from the list being walked.
    for (AudioSource* s : m_sources) s->m_rt.reset();
    m_sources.clear();
    m_core->clear();
}

void registerAudioTypes(TypeRegistry& types) {
    types.add<AudioSource>("AudioSource");
    types.add<AudioListener>("AudioListener");
}

}  // namespace gd
