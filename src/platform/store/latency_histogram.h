// Durations counted in log-spaced buckets: the store's writer runs for the whole session, and its
// figures must not grow with it.
#pragma once

#include <array>
#include <cstdint>

namespace gd {

/// Counts durations in milliseconds, from 1 us to about two minutes, in buckets 2^(1/16) wide;
/// shorter and longer ones land in the end buckets. Quantiles come back within about 2 % of the
/// exact ones (the middle of their bucket); the least and the greatest are exact.
class LatencyHistogram {
  public:
    void add(double ms);
    /// Samples added so far.
    std::uint64_t count() const { return m_count; }
    /// The sample a fraction `q` (0 to 1) of the way through them in order, as the middle of its
    /// bucket; 0 when there are none.
    double quantile(double q) const;
    double min() const { return m_count ? m_min : 0.0; }
    double max() const { return m_count ? m_max : 0.0; }

  private:
    static constexpr int kPerDoubling = 16;
    static constexpr int kDoublings = 27;  // 1 us * 2^27 = 134 s
    static constexpr int kBuckets = kPerDoubling * kDoublings;

    static int bucketOf(double ms);
    static double middleOf(int bucket);

    std::array<std::uint64_t, kBuckets> m_counts{};
    std::uint64_t m_count = 0;
    double m_min = 0.0;
    double m_max = 0.0;
};

}  // namespace gd
