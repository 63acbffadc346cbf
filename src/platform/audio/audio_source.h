#pragma once

#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer_core.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace gd {

class AudioMixer;

/// The scene's ears: one on the camera. Spatial sources pan and fade relative to it.
class AudioListener final : public ComponentT<AudioListener> {
  public:
    float volume = 1.0f;  ///< scales everything the scene plays

    /// Script access: `volume`.
    static void describe(TypeBuilder<AudioListener>& t);
};

/// What a sound is, for the player's volume settings.
enum class SoundGroup { Effects, Engine };

/// The player's volumes (0..1), one set for the whole run: kept in `Engine::shared`, so every
/// scene's mixer reads the same.
struct SoundVolumes {
    float master = 1.0f;
    float engine = 1.0f;
    float effects = 1.0f;
    float of(SoundGroup g) const { return master * (g == SoundGroup::Engine ? engine : effects); }
};

/// Plays a clip, flat (spatialBlend 0) or placed at its object relative to the AudioListener.
class AudioSource final : public ComponentT<AudioSource> {
  public:
    ClipPtr clip;                ///< what play() plays; shared, never copied
    float volume = 1.0f;         ///< 0..1
    float pitch = 1.0f;          ///< playback rate: 2 is an octave up; changes glide
    bool loop = false;           ///< wrap at the clip's end instead of stopping
    bool playOnAwake = true;     ///< play whenever the source becomes enabled and active
    float spatialBlend = 0.0f;   ///< 0 flat, 1 fully placed in the world
    float minDistance = 1.0f;    ///< full volume up to here; beyond, volume falls as minDistance / distance
    float maxDistance = 500.0f;  ///< no further fall-off past this distance
    float brightness = 1.0f;     ///< 1 as recorded, lower muffles (engine load)
    bool ignorePause = false;    ///< keep sounding while the game is paused (time scale 0)
    SoundGroup group = SoundGroup::Effects;  ///< which of the player's volumes it follows

    /// A source with no clip.
    AudioSource() = default;
    /// Copies the settings, not the playing sound (instantiate).
    AudioSource(const AudioSource& o) = default;
    /// Leaves the mixer if still registered.
    ~AudioSource() override;

    /// Starts the clip from the beginning (restarts it if playing); ignored while the source is not live.
    void play();
    /// Stops and rewinds.
    void stop();
    /// Holds the sound where it is; unPause carries on from there.
    void pause();
    /// Resumes a paused sound.
    void unPause();
    /// Sounding or about to: false once stopped, paused or a one-shot reached its end.
    bool isPlaying() const;
    /// Paused by pause() (not by the game's pause).
    bool isPaused() const { return m_rt.paused; }

    /// Registers with the scene's mixer; plays if playOnAwake.
    void onEnable() override;
    /// Stops and leaves the mixer.
    void onDisable() override;

    /// Script access: Play, Stop, Pause, UnPause; volume, pitch, spatialBlend, isPlaying.
    static void describe(TypeBuilder<AudioSource>& t);

  private:
    friend class AudioMixer;
    // Life state of a copy starts empty: an instantiated source plays nothing of its template's.
    struct Runtime {
        AudioMixer* mixer = nullptr;
        VoiceId voice = 0;
        bool paused = false;
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) = delete;
        void reset() {
            mixer = nullptr;
            voice = 0;
            paused = false;
        }
    };
    Runtime m_rt;
};

/// Per-scene register of the live sources and owner of the voices they play. The main thread
/// calls step() once a frame (AudioDevice::update does); the device renders the core.
class AudioMixer final : public SceneService {
  public:
    /// Created by `scene.service<AudioMixer>()` on the first source.
    explicit AudioMixer(Scene& scene);
    /// Detaches any source still registered and silences the voices.
    ~AudioMixer() override;

    /// Publishes every source's volume, pitch and placement to its voice and notes finished sounds.
    void step();
    /// The voices, for rendering.
    MixerCore& core() { return *m_core; }
    /// Shared, so a device can keep rendering (silence) after the scene is gone.
    std::shared_ptr<MixerCore> sharedCore() const { return m_core; }
    /// Live sources registered here.
    std::size_t sourceCount() const { return m_sources.size(); }
    /// Stops every sound: the scene is unloading.
    void shutdown() override;

  private:
    friend class AudioSource;
    struct Ears;
    void add(AudioSource& s);
    void remove(AudioSource& s);
    void startVoice(AudioSource& s);
    Ears ears() const;
    VoiceParams paramsFor(const AudioSource& s, const Ears& ears) const;

    Scene& m_scene;
    std::shared_ptr<MixerCore> m_core;
    std::vector<AudioSource*> m_sources;
};

/// Registers AudioSource and AudioListener under those names for scripts and controls.
void registerAudioTypes(TypeRegistry& types);

}  // namespace gd
