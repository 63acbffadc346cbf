#include "platform/store/latency_histogram.h"

#include <algorithm>
#include <cmath>

namespace gd {

namespace {

constexpr double kLowestMs = 1e-3;

}  // namespace

int LatencyHistogram::bucketOf(double ms) {
    if (ms <= kLowestMs) return 0;
    const double index = std::floor(std::log2(ms / kLowestMs) * kPerDoubling);
    return static_cast<int>(std::min(index, static_cast<double>(kBuckets - 1)));
}

double LatencyHistogram::middleOf(int bucket) { return kLowestMs * std::exp2((bucket + 0.5) / kPerDoubling); }

void LatencyHistogram::add(double ms) {
    if (std::isnan(ms)) ms = 0.0;  // a broken clock reading must not poison the least and greatest
    ++m_counts[static_cast<std::size_t>(bucketOf(ms))];
    m_min = m_count == 0 ? ms : std::min(m_min, ms);
    m_max = m_count == 0 ? ms : std::max(m_max, ms);
    ++m_count;
}

double LatencyHistogram::quantile(double q) const {
    if (m_count == 0) return 0.0;
    // The same rank a sorted list of every sample would be read at: floor(q * (n - 1)).
    const auto rank = static_cast<std::uint64_t>(std::clamp(q, 0.0, 1.0) * static_cast<double>(m_count - 1));
    if (rank == 0) return m_min;
    if (rank == m_count - 1) return m_max;
    std::uint64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += m_counts[static_cast<std::size_t>(b)];
        if (seen > rank) return std::clamp(middleOf(b), m_min, m_max);
    }
    return m_max;
}

}  // namespace gd
