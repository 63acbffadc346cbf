/*
 * Mixes a fixed pool of voices into interleaved stereo. Control calls start, update and stop
 * voices while the audio thread renders them block by block, with m_mutex guarding the voices on
 * both sides. A voice that ends or is stopped becomes done, at once or after a fade, and its slot
 * can then be reused by start() or released by collect(). Clips leaving a slot pass through
 * m_retired, so they are let go after the lock is released.
 */
#include "platform/audio/mixer_core.h"

#include <algorithm>
#include <cmath>

namespace gd {

namespace {

constexpr std::uint32_t kSlotBits = 8;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;

// Packs the slot into the low 8 bits and its generation above. Slot 2 in generation 5 gives 5 *
// 256 + 3 = 1283. The + 1 keeps an id from being 0, which means no voice, and limits the pool to
// 255 slots.
VoiceId makeId(int slot, std::uint32_t generation) {
    return (generation << kSlotBits) | static_cast<std::uint32_t>(slot + 1);
}

double clampPitch(double p) {
    // Zero or negative rates would stall or run backwards off the buffer.
    return std::isfinite(p) ? std::clamp(p, 0.05, 16.0) : 1.0;
}

/// Linear up to 0.8, then a soft knee that never passes 1: several loud sounds at once
/// (engine, horn, siren) squash instead of clipping harshly.
float limit(float s) {
    constexpr float kKnee = 0.8f, kRoom = 1.0f - kKnee;
    const float a = std::abs(s);
    if (a <= kKnee) return s;
    // The curve meets the straight part with the same slope, so the knee is not heard as a step.
    // An input of 1.0 gives 0.8 + 0.2 * tanh(1), about 0.95.
    return std::copysign(kKnee + kRoom * std::tanh((a - kKnee) / kRoom), s);
}

}  // namespace

MixerCore::MixerCore() : m_voices(kMaxVoices), m_clips(kMaxVoices), m_scratch(2 * kBlockFrames) {
    // Room for a clip from every slot, so retiring them under the lock does not allocate while the
    // audio thread may be waiting.
    m_retired.reserve(kMaxVoices);
}

MixerCore::Voice* MixerCore::find(VoiceId id) {
    const std::uint32_t slot = (id & kSlotMask);
    if (slot == 0 || slot > static_cast<std::uint32_t>(kMaxVoices)) return nullptr;
    Voice& v = m_voices[slot - 1];
    // A slot reused since the id was given out has another generation, so a stale id finds nothing
    // and cannot touch the newer sound.
    return v.used && v.generation == (id >> kSlotBits) ? &v : nullptr;
}

const MixerCore::Voice* MixerCore::find(VoiceId id) const { return const_cast<MixerCore*>(this)->find(id); }

void MixerCore::releaseRetired() {
    // Clips are freed here, on the main thread and outside the lock, never in the audio callback.
    m_retired.clear();
}

// Returns 0 for a missing or empty clip, and also when every slot is still sounding: no playing
// voice is cut off to make room.
VoiceId MixerCore::start(ClipPtr clip, const VoiceParams& params) {
    if (!clip || clip->frames() == 0 || clip->sampleRate() <= 0) return 0;
    VoiceId id = 0;
    {
        std::lock_guard lock(m_mutex);
        for (int i = 0; i < kMaxVoices; ++i) {
            Voice& v = m_voices[i];
            if (v.used && !v.done) continue;
            if (m_clips[i]) m_retired.push_back(std::move(m_clips[i]));
            // Keeps the 24 bits that survive the shift in makeId(); a wider count would stop
            // matching in find().
            const std::uint32_t generation = (v.generation + 1) & (~0u >> kSlotBits);
            v = Voice{};
            v.used = true;
            v.generation = generation;
            v.fresh = true;
            // A raw pointer into the clip's samples, valid because m_clips[i] holds the clip as
            // long as the slot uses it. It is read before the clip is moved below.
            v.data = clip->samples().data();
            v.frames = clip->frames();
            v.clipRate = clip->sampleRate();
            v.target = params;
            v.target.pitch = clampPitch(params.pitch);
            m_clips[i] = std::move(clip);
            id = makeId(i, generation);
            break;
        }
    }
    releaseRetired();
    return id;
}

void MixerCore::updateLocked(VoiceId id, const VoiceParams& params) {
    Voice* v = find(id);
    // A fading voice takes no more updates: one that set held would make renderBlock() skip it and
    // freeze the fade.
    if (!v || v->releasing) return;
    v->target = params;
    v->target.pitch = clampPitch(params.pitch);
}

void MixerCore::update(VoiceId id, const VoiceParams& params) {
    std::lock_guard lock(m_mutex);
    updateLocked(id, params);
}

void MixerCore::stopLocked(Voice& v) {
    // A fade needs rendering to finish. If nobody consumes the core, or the voice is held, it
    // would never end and would keep its slot, so it is done at once.
    if (m_consumed && !v.done && !v.target.held)
        v.releasing = true;
    else
        v.done = true;
}

void MixerCore::stop(VoiceId id) {
    std::lock_guard lock(m_mutex);
    if (Voice* v = find(id)) stopLocked(*v);
}

bool MixerCore::playing(VoiceId id) const {
    std::lock_guard lock(m_mutex);
    const Voice* v = find(id);
    // A voice fading out already counts as stopped, though it still occupies its slot.
    return v && !v->done && !v->releasing;
}

void MixerCore::Batch::update(VoiceId voice, const VoiceParams& params) {
    m_core.updateLocked(voice, params);
}

bool MixerCore::Batch::playing(VoiceId voice) const {
    const Voice* v = m_core.find(voice);
    return v && !v->done && !v->releasing;
}

void MixerCore::collect() {
    {
        std::lock_guard lock(m_mutex);
        for (int i = 0; i < kMaxVoices; ++i) {
            Voice& v = m_voices[i];
            if (!v.used || !v.done) continue;
            v.used = false;
            if (m_clips[i]) m_retired.push_back(std::move(m_clips[i]));
        }
    }
    releaseRetired();
}

void MixerCore::clear() {
    {
        std::lock_guard lock(m_mutex);
        for (int i = 0; i < kMaxVoices; ++i) {
            // Cuts sounds without a fade. The generation stays, so the next start() in this slot
            // counts on from it and old ids do not match.
            m_voices[i].used = false;
            if (m_clips[i]) m_retired.push_back(std::move(m_clips[i]));
        }
    }
    releaseRetired();
}

int MixerCore::activeVoices() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.used; }));
}

void MixerCore::setMasterGain(float gain) {
    std::lock_guard lock(m_mutex);
    m_master = std::isfinite(gain) ? std::max(0.0f, gain) : 1.0f;
}

void MixerCore::setConsumed(bool consumed) {
    std::lock_guard lock(m_mutex);
    m_consumed = consumed;
}

// Adds one voice to out, with m_mutex held by the caller. frames must be above zero, as the glide
// steps divide by it.
void MixerCore::renderVoice(Voice& v, float* out, int frames, int outputRate) {
    const float targetLeft = v.releasing ? 0.0f : v.target.gainLeft;
    const float targetRight = v.releasing ? 0.0f : v.target.gainRight;
    // A new voice begins at its target gains instead of gliding up from zero, which would blunt
    // the clip's attack.
    if (v.fresh) {
        v.gainLeft = targetLeft;
        v.gainRight = targetRight;
        v.pitch = v.target.pitch;
        v.fresh = false;
    }
    // Gains and rate glide across the block, so per-frame steps (rpm, pan, a stop) never click.
    float gl = v.gainLeft, gr = v.gainRight;
    const float dl = (targetLeft - gl) / frames, dr = (targetRight - gr) / frames;
    double rate = v.pitch;
    const double dRate = (v.target.pitch - rate) / frames;
    // Clip samples to advance per output frame at pitch 1: a 24000 Hz clip on a 48000 Hz output
    // moves by 0.5.
    const double scale = double(v.clipRate) / outputRate;
    // Each step of 1/7 doubles the cutoff below: 0.5 gives 150 * 2^3.5, about 1.7 kHz.
    const float b = std::clamp(v.target.brightness, 0.0f, 1.0f);
    // One-pole low-pass from ~150 Hz (b = 0) to wide open; b = 1 bypasses it entirely.
    const float a =
        b >= 1.0f ? 1.0f : 1.0f - std::exp(-2.0f * 3.14159265f * 150.0f * std::exp2(7.0f * b) / outputRate);
    const double n = double(v.frames);
    const float* data = v.data;
    double pos = v.pos;
    float y = v.filtered;
    for (int i = 0; i < frames; ++i) {
        gl += dl;
        gr += dr;
        rate += dRate;
        const auto idx = static_cast<std::size_t>(pos);
        const float frac = static_cast<float>(pos - double(idx));
        const float s0 = data[idx];
        // The last sample blends into the first when looping, so the seam does not click, and into
        // silence otherwise.
        const float s1 = idx + 1 < v.frames ? data[idx + 1] : (v.target.loop ? data[0] : 0.0f);
        const float x = s0 + (s1 - s0) * frac;
        if (a < 1.0f)
            y += a * (x - y);
        else
            y = x;
        out[2 * i] += y * gl;
        out[2 * i + 1] += y * gr;
        pos += rate * scale;
        if (pos >= n) {
            if (!v.target.loop) {
                v.done = true;
                break;
            }
            // A short clip at a high rate can step past its end by more than one length, which a
            // single subtraction would not bring back.
            pos = std::fmod(pos, n);
        }
    }
    v.pos = pos;
    v.filtered = y;
    // Stores the exact targets, so rounding in the glide does not build up from block to block.
    v.gainLeft = targetLeft;
    v.gainRight = targetRight;
    v.pitch = v.target.pitch;
    // The gains reached zero within this block, so a stop fades for one block at most.
    if (v.releasing) v.done = true;
}

void MixerCore::renderBlock(float* out, int frames, int outputRate) {
    std::fill(out, out + 2 * frames, 0.0f);
    float peak = 0.0f;
    {
        std::lock_guard lock(m_mutex);
        for (Voice& v : m_voices)
            if (v.used && !v.done && !v.target.held) renderVoice(v, out, frames, outputRate);
        for (int i = 0; i < 2 * frames; ++i) {
            // The limiter works on the sum of all voices after the master gain, so the peak
            // recorded below is what is really sent out.
            const float s = limit(out[i] * m_master);
            out[i] = s;
            peak = std::max(peak, std::abs(s));
        }
    }
    m_renderedFrames.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
    float old = m_peak.load(std::memory_order_relaxed);
    // Raises the stored peak without a lock. A failed exchange reloads old, and the loop ends once
    // the stored value is at least as high.
    while (peak > old && !m_peak.compare_exchange_weak(old, peak, std::memory_order_relaxed)) {
    }
}

// Splitting into blocks frees the lock between them, so control calls wait for one block at most
// and their changes can take effect partway through a large buffer. A rate of zero or less leaves
// out untouched.
void MixerCore::render(float* out, int frames, int outputRate) {
    if (outputRate <= 0) return;
    for (int done = 0; done < frames;) {
        const int n = std::min(kBlockFrames, frames - done);
        renderBlock(out + 2 * done, n, outputRate);
        done += n;
    }
}

// Mixes through the shared m_scratch, so only one thread at a time may use this overload.
void MixerCore::render(std::int16_t* out, int frames, int outputRate) {
    if (outputRate <= 0) return;
    for (int done = 0; done < frames;) {
        const int n = std::min(kBlockFrames, frames - done);
        renderBlock(m_scratch.data(), n, outputRate);
        // limit() kept the samples within -1 to 1, so full scale lands on 32767 and fits 16 bits.
        for (int i = 0; i < 2 * n; ++i)
            out[2 * done + i] = static_cast<std::int16_t>(std::lround(m_scratch[i] * 32767.0f));
        done += n;
    }
}

}  // namespace gd
