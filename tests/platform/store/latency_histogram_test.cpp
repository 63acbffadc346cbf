// The writer's timing figures: bounded memory, quantiles close to the exact ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/store/latency_histogram.h"
#include "platform/store/sqlite_backend.h"

using gd::LatencyHistogram;

namespace {

// Nothing in the figures lives on the heap, so a session of any length keeps them the same size.
static_assert(std::is_trivially_copyable_v<gd::SqliteStats>);

// The exact quantile read the way bench_store read its sorted samples.
double exact(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

struct Distribution {
    std::string name;
    std::function<double(std::mt19937&)> draw;
};

void PrintTo(const Distribution& d, std::ostream* out) { *out << d.name; }

class HistogramQuantiles : public ::testing::TestWithParam<Distribution> {};

TEST_P(HistogramQuantiles, StayWithinTwoAndAHalfPerCentOfTheExactOnes) {
    std::mt19937 random(7);
    LatencyHistogram h;
    std::vector<double> all;
    for (int i = 0; i < 200'000; ++i) {
        const double ms = GetParam().draw(random);
        h.add(ms);
        all.push_back(ms);
    }
    EXPECT_EQ(h.count(), all.size());
    for (const double q : {0.5, 0.9, 0.99, 0.999}) {
        const double want = exact(all, q);
        EXPECT_NEAR(h.quantile(q), want, want * 0.025) << "q " << q;
    }
    EXPECT_EQ(h.min(), exact(all, 0.0));
    EXPECT_EQ(h.max(), exact(all, 1.0));
    EXPECT_EQ(h.quantile(1.0), h.max());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, HistogramQuantiles,
    ::testing::Values(
        // Commits: tens of microseconds with a long tail.
        Distribution{"LogNormal",
                     [](std::mt19937& r) { return std::lognormal_distribution<double>(-3.5, 0.6)(r); }},
        // Mostly quick, one in a hundred stuck behind a 5-15 ms checkpoint.
        Distribution{"RareStalls",
                     [](std::mt19937& r) {
                         return std::uniform_int_distribution<int>(0, 99)(r) == 0
                                    ? std::uniform_real_distribution<double>(5.0, 15.0)(r)
                                    : std::uniform_real_distribution<double>(0.01, 0.05)(r);
                     }},
        // Deferred writes: exposure of up to 5 s.
        Distribution{"Seconds",
                     [](std::mt19937& r) { return std::uniform_real_distribution<double>(10, 5000)(r); }},
        Distribution{"AllEqual", [](std::mt19937&) { return 0.25; }}),
    [](const auto& info) { return info.param.name; });

TEST(Histogram, SamplesOutsideItsRangeAreCountedAndTheEndsStayExact) {
    LatencyHistogram h;
    EXPECT_EQ(h.quantile(0.5), 0.0) << "empty";
    EXPECT_EQ(h.max(), 0.0);
    for (const double ms : {0.0, -1.0, 1e-7, 3.0e6, std::nan("")}) h.add(ms);
    EXPECT_EQ(h.count(), 5u);
    EXPECT_EQ(h.min(), -1.0);
    EXPECT_EQ(h.max(), 3.0e6);
    for (const double q : {0.0, 0.5, 0.99, 1.0}) {
        EXPECT_GE(h.quantile(q), h.min()) << q;
        EXPECT_LE(h.quantile(q), h.max()) << q;
    }
    EXPECT_EQ(h.quantile(0.0), -1.0);
}

}  // namespace
