/*
 * Checks the road network's nearest-road answers against a brute-force search over every segment,
 * at random places on a small hand-made map. The search shares no lookup code with the network, so
 * a road wrongly skipped there shows up as a larger distance. A network without roads is tested
 * apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "content/map_models.h"

using namespace gd;
using gd::map::Road;
using gd::map::RoadNetwork;

namespace {

// Every segment of every road looked at: what the network's boxes must agree with.
struct Exhaustive {
    float centre = std::numeric_limits<float>::max();
    float asphalt = std::numeric_limits<float>::max();
};

// Works in the x-z plane only, so height never counts towards a distance.
Exhaustive lookEverywhere(const RoadNetwork& net, const glm::vec3& at) {
    Exhaustive e;
    const glm::vec2 p(at.x, at.z);
    for (const Road& road : net.roads()) {
        float own = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i + 1 < road.centre.size(); ++i) {
            const glm::vec2 a(road.centre[i].x, road.centre[i].z),
                b(road.centre[i + 1].x, road.centre[i + 1].z);
            const glm::vec2 ab = b - a;
            const float len2 = glm::dot(ab, ab);
            // Repeated points make a segment of no length, and dividing by len2 would then give
            // NaN.
            if (len2 < 1e-8f) continue;
            const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
            own = std::min(own, glm::length(p - (a + t * ab)));
        }
        e.centre = std::min(e.centre, own);
        // Tracked apart from the centre because widths differ: 10 from a 12-wide road leaves 4 to
        // its asphalt, while 7 from a 5-wide one leaves 4.5, so the nearer centre line loses.
        e.asphalt = std::min(e.asphalt, own - road.width * 0.5f);
    }
    return e;
}

// A long winding road, a ring and a short narrow lane across both, with repeated points in it.
RoadNetwork sampleNetwork() {
    RoadNetwork net;
    Road winding;
    for (int i = 0; i <= 400; ++i)
        winding.centre.emplace_back(i * 3.0f - 600.0f, 0.0f, 80.0f * std::sin(i * 0.05f));
    net.add(winding);
    Road ring;
    ring.closed = true;
    ring.width = 12.0f;
    gd::map::addArc(ring.centre, {150.0f, 0.0f, -200.0f}, 90.0f, 0.0f, 6.2f, 2.0f);
    net.add(ring);
    Road lane;
    lane.width = 5.0f;
    lane.centre = {{0, 0, -400}, {0, 0, -400}, {10, 0, 0}, {-20, 0, 300}};
    net.add(lane);
    return net;
}

}  // namespace

TEST(RoadNetwork, FindsTheSameNearestRoadAsLookingAtEverySegment) {
    const RoadNetwork net = sampleNetwork();
    // The fixed seed gives the same places on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-800.0f, 800.0f);
    for (int n = 0; n < 3000; ++n) {
        const glm::vec3 at(coord(rng), 0.0f, coord(rng));
        const Exhaustive e = lookEverywhere(net, at);
        EXPECT_FLOAT_EQ(net.nearest(at).distance, e.centre) << at.x << ", " << at.z;
        EXPECT_FLOAT_EQ(net.offRoad(at), e.asphalt) << at.x << ", " << at.z;
        // A negative margin asks for a place that deep inside the edge; -3 can never hold on the
        // lane, whose half width is 2.5.
        for (const float margin : {-3.0f, 0.0f, 2.5f, 40.0f})
            EXPECT_EQ(net.asphaltWithin(at, margin), net.offRoad(at) < margin) << at.x << ", " << at.z;
    }
}

TEST(RoadNetwork, AnEmptyNetworkAnswersWithThePlaceItself) {
    const RoadNetwork net;
    const glm::vec3 at(3, 0, 4);
    EXPECT_EQ(net.nearest(at).point, at);
    // With no road the distance stays at the largest float, so even a huge margin finds no
    // asphalt.
    EXPECT_EQ(net.offRoad(at), std::numeric_limits<float>::max());
    EXPECT_FALSE(net.asphaltWithin(at, 1e6f));
}
