// The thirteen procedural car models: wheels that turn free in their arches, lamps and the plate
// where the car's lights and text are hung, a body that fills its collider, and paintjobs that
// land on the side they were painted for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "cars/car_catalogue.h"
#include "cars/car_model.h"

namespace gd {
namespace {

constexpr float kTyreHalfWidth = 0.12f;
// The renderer is a software rasteriser: a car past this many triangles costs the frame budget.
constexpr std::size_t kTriangleBudget = 4000;

struct Bounds {
    glm::vec3 lo{1e9f}, hi{-1e9f};
    void add(const Mesh& m) {
        for (const glm::vec3& p : m.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    bool contains(const glm::vec3& p, float margin) const {
        return glm::all(glm::greaterThanEqual(p, lo - margin)) &&
               glm::all(glm::lessThanEqual(p, hi + margin));
    }
};

Bounds boundsOf(const Mesh& m) {
    Bounds b;
    b.add(m);
    return b;
}

std::size_t trianglesOf(const CarModel& m) {
    std::size_t n = 0;
    for (const auto* mesh : {&m.body, &m.glass, &m.trim, &m.chrome, &m.headlights, &m.taillights, &m.plate})
        n += (*mesh)->triangles();
    return n + 4 * (m.tyre->triangles() + m.rim->triangles());
}

// A body panel inside a tyre's sweep would rub through the tyre as it turns and steers.
TEST(CarModel, EveryBodyPanelClearsItsWheelsSweep) {
    for (int k = 1; k <= kSlots; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        const CarModel m = buildCarModel(carRecord(k).look);
        int inside = 0;
        for (const glm::vec3& wheel : m.wheels)
            for (const glm::vec3& p : m.body->positions) {
                const glm::vec2 d(p.y - wheel.y, p.z - wheel.z);
                if (std::fabs(p.x - wheel.x) < kTyreHalfWidth && glm::length(d) < m.wheelRadius + 0.01f)
                    ++inside;
            }
        EXPECT_EQ(inside, 0);
        // The arch is round over the tyre, not a slot cut up to the belt: body stands right above it.
        const glm::vec3 front = m.wheels[0];
        float lowestAbove = 1e9f;
        for (const glm::vec3& p : m.body->positions)
            if (std::fabs(p.z - front.z) < 0.05f && std::fabs(p.x - front.x) < kTyreHalfWidth &&
                p.y > front.y)
                lowestAbove = std::min(lowestAbove, p.y);
        EXPECT_LT(lowestAbove - front.y, m.wheelRadius + 0.1f);
    }
}

// The template hangs the lamps' lights and glows at these places and the plate's text on its
// face; off the lens, a lit lamp would glow beside a dark one.
TEST(CarModel, LampsAndPlateSitWhereTheCarHangsTheirLights) {
    for (int k = 1; k <= kSlots; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        const CarModel m = buildCarModel(carRecord(k).look);
        const Bounds head = boundsOf(*m.headlights), tail = boundsOf(*m.taillights),
                     plate = boundsOf(*m.plate);
        const float half = m.size.z * 0.5f;
        struct Case {
            glm::vec3 at;
            const Bounds& lens;
            float side, end;
        };
        for (const Case& c : {Case{m.headlightLeft, head, -1, 1}, Case{m.headlightRight, head, 1, 1},
                              Case{m.taillightLeft, tail, -1, -1}, Case{m.taillightRight, tail, 1, -1}}) {
            EXPECT_TRUE(c.lens.contains(c.at, 0.06f)) << c.at.x << " " << c.at.y << " " << c.at.z;
            EXPECT_GT(c.at.x * c.side, 0.2f);
            EXPECT_GT(c.at.z * c.end, half - 0.1f);
        }
        EXPECT_GT(m.headlightSize.x, 0.1f);
        EXPECT_GT(m.taillightSize.y, 0.05f);
        EXPECT_TRUE(plate.contains(m.rearPlate, 0.02f));
        EXPECT_LT(m.rearPlate.y + 0.06f,
                  m.taillightLeft.y + m.taillightSize.y * 0.5f);  // under the lamps' tops
        EXPECT_GT(m.rearPlate.y - 0.06f, boundsOf(*m.body).lo.y);
    }
}

// The collider is sized from the model: a body much smaller than its box floats in crashes, a
// larger one sinks into walls. The roof light and the cameras must sit on the body they ride.
TEST(CarModel, TheBodyFillsTheSizeTheColliderIsBuiltFrom) {
    for (int k = 1; k <= kSlots; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        const CarModel m = buildCarModel(carRecord(k).look);
        Bounds b;
        b.add(*m.body);
        b.add(*m.glass);
        EXPECT_NEAR(b.hi.y, m.size.y, 0.05f);
        EXPECT_NEAR(b.hi.z - b.lo.z, m.size.z, 0.05f);
        EXPECT_LT(b.hi.x, m.size.x * 0.5f + 0.25f);  // mirrors included
        EXPECT_NEAR(m.roofTop.y, b.hi.y, 0.05f);
        EXPECT_LT(std::fabs(m.roofTop.z), m.size.z * 0.25f);
        EXPECT_TRUE(b.contains(m.driverEye, 0.0f));
        EXPECT_TRUE(b.contains(m.cabinCentre, 0.0f));
        EXPECT_LE(trianglesOf(m), kTriangleBudget);
    }
}

// A paintjob is one picture over the whole body: both flanks must read it from the same rows
// (v under 0.5 on the left, mirrored on the right), or a flame on the left door lands on the roof.
TEST(CarModel, PaintjobsWrapTheBodyMirroredSideToSide) {
    for (int k = 1; k <= kSlots; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        const CarModel m = buildCarModel(carRecord(k).look);
        const Mesh& body = *m.body;
        ASSERT_EQ(body.uvs.size(), body.positions.size());
        int wrongSide = 0, outside = 0;
        for (std::size_t i = 0; i < body.positions.size(); ++i) {
            const glm::vec2 uv = body.uvs[i];
            if (uv.x < 0 || uv.x > 1 || uv.y < 0 || uv.y > 1) ++outside;
            const float x = body.positions[i].x;
            if (std::fabs(x) > 0.05f && (x < 0) != (uv.y < 0.5f)) ++wrongSide;
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(wrongSide, 0);
    }
}

// Cars sharing a body style must still differ in something a player sees: size, wheels, lamps or
// the boot; and the names shown are the game's own, one per car, never the model flags.
TEST(CarModel, NoTwoCarsLookOrAreNamedAlike) {
    std::set<std::tuple<float, float, float, float, std::size_t, std::size_t, std::size_t>> looks;
    std::set<std::string> names;
    for (int k = 1; k <= kSlots; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        const CarRecord& car = carRecord(k);
        const CarModel m = buildCarModel(car.look);
        looks.insert({m.size.x, m.size.y, m.size.z, m.wheelRadius, m.rim->triangles(),
                      m.taillights->triangles(), m.body->triangles()});
        names.insert(car.name);
        EXPECT_STRNE(car.name, car.model);
    }
    EXPECT_EQ(looks.size(), static_cast<std::size_t>(kSlots));
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kSlots));
}

}  // namespace
}  // namespace gd
