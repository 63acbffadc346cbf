#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace gd {

class Engine;
class MixerCore;

/// What to ask the sound card for; SDL may grant another rate or buffer size.
struct AudioDeviceOptions {
    int sampleRate = 48000;  ///< frames per second
    int bufferFrames = 512;  ///< frames per callback: ~11 ms at 48 kHz
};

/// The sound card: SDL audio fed from the active scene's AudioMixer. The driver is SDL's choice
/// ($SDL_AUDIODRIVER; "dummy" for headless runs). A device that will not open leaves the game
/// silent, never stopped.
class AudioDevice {
  public:
    /// Closed until open().
    AudioDevice();
    /// Closes the device.
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Opens and starts the device; on failure logs one line and returns false (update() still works).
    bool open(Engine& engine, const AudioDeviceOptions& options = {});
    /// Once a frame on the main thread, after Engine::frame: steps the active scene's mixer and
    /// points the output at it (following scene loads).
    void update();
    /// Silences the output without closing it (window lost focus); sounds resume where they were.
    void setPaused(bool paused);
    /// Stops the output; safe to call twice.
    void close();

    /// Whether sound is going out.
    bool isOpen() const { return m_device != 0; }
    /// The rate the device runs at, 0 when closed.
    int sampleRate() const { return m_rate; }
    /// Frames the device has pulled since it opened.
    std::uint64_t framesPulled() const { return m_pulled.load(std::memory_order_relaxed); }

  private:
    static void callback(void* self, std::uint8_t* stream, int bytes);

    Engine* m_engine = nullptr;
    std::uint32_t m_device = 0;
    int m_rate = 0;
    bool m_subsystem = false;
    bool m_paused = false;
    std::shared_ptr<MixerCore> m_current;  // kept alive here so the callback never outlives what it renders
    MixerCore* m_render = nullptr;         // read by the callback; changed only under the device lock
    std::atomic<std::uint64_t> m_pulled{0};
};

}  // namespace gd
