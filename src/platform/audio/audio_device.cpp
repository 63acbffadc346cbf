/*
 * Runs the SDL output and feeds it from the core of the active scene's mixer. open() starts the
 * stream, update() swaps cores on the main thread, and callback() renders on SDL's audio thread
 * through the raw pointer m_render. m_current holds a share of that same core, so the pointer
 * stays valid between swaps. Pausing, swapping and closing also tell the core whether it is being
 * rendered, which decides if a stopped voice fades or ends at once.
 */
#include "platform/audio/audio_device.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"

namespace gd {

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(Engine& engine, const AudioDeviceOptions& options) {
    // Releases what an earlier open() acquired, so reopening does not leave a second device
    // running.
    close();
    m_engine = &engine;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine.log().debug(std::string("audio: no sound (") + SDL_GetError() + "), playing silent");
        return false;
    }
    m_subsystem = true;
    SDL_AudioSpec want{};
    want.freq = options.sampleRate > 0 ? options.sampleRate : 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(options.bufferFrames > 0 ? options.bufferFrames : 512);
    want.callback = &AudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Format and channels stay ours (SDL converts); the rate and buffer may be the card's.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (m_device == 0) {
        engine.log().debug(std::string("audio: no sound device (") + SDL_GetError() + "), playing silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
        return false;
    }
    m_rate = have.freq;
    m_paused = false;
    // SDL opens a device paused, so the count is reset before the unpause below lets the callback
    // add to it.
    m_pulled.store(0, std::memory_order_relaxed);
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void AudioDevice::update() {
    if (!m_engine) return;
    Scene* scene = m_engine->activeScene();
    AudioMixer* mixer = scene ? scene->findService<AudioMixer>() : nullptr;
    if (mixer) mixer->step();
    // Without a device this is null: the mixer still steps, but nothing claims to render its core.
    std::shared_ptr<MixerCore> next = mixer && m_device ? mixer->sharedCore() : nullptr;
    if (next == m_current) return;
    if (next) next->setConsumed(!m_paused);
    // Reached only with an open device, since otherwise next and m_current are both null. The lock
    // keeps the callback out while the pointer changes.
    SDL_LockAudioDevice(m_device);
    m_render = next.get();
    SDL_UnlockAudioDevice(m_device);
    if (m_current) m_current->setConsumed(false);
    // The old scene's core is freed here, on the main thread, now that the callback has let go.
    m_current = std::move(next);
}

void AudioDevice::setPaused(bool paused) {
    if (!m_device) return;
    m_paused = paused;
    SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
    // Nothing renders while paused, so stops must not wait for a fade.
    if (m_current) m_current->setConsumed(!paused);
}

void AudioDevice::close() {
    if (m_device) {
        SDL_CloseAudioDevice(m_device);  // waits for a running callback
        m_device = 0;
    }
    // Needs no lock, because the callback has ended by now. It must be cleared before m_current
    // lets go of the core.
    m_render = nullptr;
    if (m_current) m_current->setConsumed(false);
    m_current.reset();
    if (m_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
    }
    m_rate = 0;
}

void AudioDevice::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* d = static_cast<AudioDevice*>(self);
    // A frame is two floats, 8 bytes: a 4096-byte stream holds 512 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    if (d->m_render)
        d->m_render->render(reinterpret_cast<float*>(stream), frames, d->m_rate);
    else
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
    d->m_pulled.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
}

}  // namespace gd
