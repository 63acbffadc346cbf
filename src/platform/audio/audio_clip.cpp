/*
 * Builds sound clips, either from ready samples or by sampling a function of time once, up front.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace gd {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples, bool loopable)
    : m_name(std::move(name)),
      m_sampleRate(sampleRate),
      m_samples(std::move(samples)),
      m_loopable(loopable) {}

std::shared_ptr<const AudioClip> AudioClip::generate(std::string name, int sampleRate, double seconds,
                                                     const std::function<float(double)>& fn, bool loopable) {
    // Rounds to the nearest sample, so 0.25 s at 22050 Hz gives 5513; a negative length gives an
    // empty clip.
    const auto n = static_cast<std::size_t>(std::lround(std::max(0.0, seconds) * sampleRate));
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = fn(double(i) / sampleRate);
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, std::move(s), loopable);
}

}  // namespace gd
