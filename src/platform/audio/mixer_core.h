#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace gd {

/// What the main thread asks of one playing voice, published once a frame.
struct VoiceParams {
    float gainLeft = 1.0f;    ///< linear gain into the left channel
    float gainRight = 1.0f;   ///< linear gain into the right channel
    double pitch = 1.0;       ///< playback rate; 2 is an octave up
    float brightness = 1.0f;  ///< 1 plays the clip as is, lower values muffle it (engine load)
    bool loop = false;        ///< wraps at the end instead of finishing
    bool held = false;        ///< keeps its place without sounding (paused source, paused game)
};

/// A started voice: slot and generation, so a voice id never reaches a later sound in its slot. 0 is none.
using VoiceId = std::uint32_t;

/// The voices and the render loop, without any device: the main thread starts, updates and
/// stops voices; whoever owns the output (the SDL callback, a test) renders frames.
/// A render holds the lock for one block (tens of microseconds) and the main thread's updates
/// take it briefly, so a render never sees a half-published frame and never allocates.
class MixerCore {
  public:
    /// Voices beyond this many are not started: a game this size never needs more.
    static constexpr int kMaxVoices = 64;
    /// Longest block rendered in one go; longer requests are split.
    static constexpr int kBlockFrames = 1024;

    /// All voices free; allocates everything rendering will need.
    MixerCore();
    MixerCore(const MixerCore&) = delete;
    MixerCore& operator=(const MixerCore&) = delete;

    // --- main thread ---
    /// A new voice playing `clip` from the start, or 0 when none is free or the clip is empty.
    VoiceId start(ClipPtr clip, const VoiceParams& params);
    /// New parameters for a running voice; gains and pitch glide there over the next block.
    void update(VoiceId voice, const VoiceParams& params);
    /// Ends a voice: faded out over the next block when a device is pulling, at once otherwise.
    void stop(VoiceId voice);
    /// Whether the voice is still sounding (a one-shot finishes at its clip's end).
    bool playing(VoiceId voice) const;
    /// The view of the voices inside batch().
    class Batch;
    /// Applies several updates under one lock: `fn(MixerCore::Batch&)`.
    template <class Fn>
    void batch(Fn&& fn);
    /// Frees finished voices and drops their clips (outside the render lock).
    void collect();
    /// Stops everything at once (scene unload).
    void clear();
    /// Voices started and not yet collected.
    int activeVoices() const;
    /// Scales everything rendered.
    void setMasterGain(float gain);

    /// Set by the device while its callback renders this core: stops then fade out instead of cutting.
    void setConsumed(bool consumed);

    // --- output thread ---
    /// Mixes `frames` interleaved stereo frames at `outputRate` into `out` (overwritten; soft-limited to ±1).
    void render(float* out, int frames, int outputRate);
    /// The same as signed 16-bit.
    void render(std::int16_t* out, int frames, int outputRate);

    /// Frames rendered so far (any thread).
    std::uint64_t renderedFrames() const { return m_renderedFrames.load(std::memory_order_relaxed); }
    /// Largest absolute sample rendered since the last call (any thread); a level meter for tests.
    float takePeak() { return m_peak.exchange(0.0f, std::memory_order_relaxed); }

  private:
    struct Voice {
        bool used = false;
        std::uint32_t generation = 0;
        bool releasing = false;  // fading to silence; becomes done after one block
        bool done = false;       // finished or faded: the main thread may reuse it
        bool fresh = false;      // no block rendered yet: start at the target gains, no glide
        const float* data = nullptr;
        std::size_t frames = 0;
        int clipRate = 0;
        VoiceParams target;
        double pos = 0.0;
        float gainLeft = 0.0f, gainRight = 0.0f;
        double pitch = 1.0;
        float filtered = 0.0f;  // one-pole low-pass state for `brightness`
    };

    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    void updateLocked(VoiceId id, const VoiceParams& params);
    void stopLocked(Voice& v);
    void releaseRetired();
    void renderBlock(float* out, int frames, int outputRate);
    void renderVoice(Voice& v, float* out, int frames, int outputRate);

    mutable std::mutex m_mutex;
    std::vector<Voice> m_voices;
    std::vector<ClipPtr> m_clips;    // keeps each voice's samples alive; touched by the main thread only
    std::vector<ClipPtr> m_retired;  // released outside the lock
    std::vector<float> m_scratch;    // for int16 output, so rendering never allocates
    float m_master = 1.0f;
    bool m_consumed = false;
    std::atomic<std::uint64_t> m_renderedFrames{0};
    std::atomic<float> m_peak{0.0f};
};

/// Updates applied together under the core's lock.
class MixerCore::Batch {
  public:
    /// As MixerCore::update.
    void update(VoiceId voice, const VoiceParams& params);
    /// Whether the voice still sounds.
    bool playing(VoiceId voice) const;

  private:
    friend class MixerCore;
    explicit Batch(MixerCore& core) : m_core(core) {}
    MixerCore& m_core;
};

template <class Fn>
void MixerCore::batch(Fn&& fn) {
    std::lock_guard lock(m_mutex);
    Batch b(*this);
    fn(b);
}

}  // namespace gd
