#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gd {

/// An immutable mono sound: float samples at one sample rate, shared by every source playing it.
class AudioClip {
  public:
    /// Takes the samples as they are; `loopable` says the end runs seamlessly into the start.
    AudioClip(std::string name, int sampleRate, std::vector<float> samples, bool loopable = false);

    /// A clip whose samples come from `fn(t)` for t in seconds, evaluated once here.
    static std::shared_ptr<const AudioClip> generate(std::string name, int sampleRate, double seconds,
                                                     const std::function<float(double)>& fn,
                                                     bool loopable = false);

    /// For lookups and log lines.
    const std::string& name() const { return m_name; }
    /// Samples per second of this clip (the mixer resamples to the device).
    int sampleRate() const { return m_sampleRate; }
    /// Mono samples in [-1, 1].
    const std::vector<float>& samples() const { return m_samples; }
    /// Number of samples.
    std::size_t frames() const { return m_samples.size(); }
    /// Length at pitch 1.
    double seconds() const { return m_sampleRate > 0 ? double(m_samples.size()) / m_sampleRate : 0.0; }
    /// Made to loop: the last sample leads into the first without a click.
    bool loopable() const { return m_loopable; }

  private:
    std::string m_name;
    int m_sampleRate;
    std::vector<float> m_samples;
    bool m_loopable;
};

/// Shared handle to a clip, as sources hold it.
using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace gd
