#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/render_types.h"
#include "scenes/gameplay_scene.h"
#include "support/drive_harness.h"
#include "world/road_geometry.h"

using namespace gd;
using gd::test::distanceFromRoad;
using gd::test::Drive;

namespace {

constexpr float kY = kGroundHeight;
constexpr int kThreeSecondsOfFrames = 180;  // frames
constexpr float kWallThickness = 1.0f;

glm::quat yawed(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// Drives the car at `kmh` from `from` along `yaw` for three seconds, the throttle held.
void driveInto(Drive& d, const glm::vec3& from, float yaw, float kmh) {
    d.car().body()->teleport(from, yawed(yaw));
    d.g.frames(2);
    ASSERT_EQ(d.g.script("push Player " + std::to_string(kmh)), 0) << d.g.err.str();
    d.hold("gas", kThreeSecondsOfFrames);
}

float yawAlong(const glm::vec3& way) { return glm::degrees(std::atan2(way.x, way.z)); }

struct Map : ::testing::Test {
    Drive d{1};

    GameObject& car() { return d.car().gameObject(); }
    std::vector<GameObject*> solidsUnder(const char* group) {
        return d.g.scene().find(std::string(group) + "/Solids")->children();
    }
};

// The town's first building west of the back straight, a tree and the hospital: the car driven
// at each stops at its face, dented.
TEST_F(Map, BuildingsTreesAndTheHospitalStopTheCarAndDentIt) {
    struct Case {
        const char* what;
        glm::vec3 from, face;  // the car's start, and the point of the face it drives at
    };
    std::vector<Case> cases;
    for (GameObject* o : solidsUnder("Town"))
        if (auto* box = o->getComponent<BoxCollider>(); box && o->position().x < 440.0f) {
            const glm::vec3 face = o->position() + glm::vec3(box->size().x * 0.5f, 0, 0);
            // Close in front: the street lamps stand at the kerb behind the car.
            cases.push_back({"a town building", {face.x + 2.6f, kY, face.z}, {face.x, kY, face.z}});
            break;
        }
    GameObject* tree = solidsUnder("Nature").front();
    const glm::vec3 trunk(tree->position().x, kY, tree->position().z);
    cases.push_back({"a tree", trunk - glm::vec3(7, 0, 0), trunk});
    // The hospital's wall towards the road, 35 m west of the straight.
    cases.push_back({"the hospital", {-5, kY, -1080}, {-35, kY, -1080}});
    ASSERT_EQ(cases.size(), 3u);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drive fresh(1);  // an undented car each time
        const glm::vec3 way = glm::normalize(c.face - c.from);
        driveInto(fresh, c.from, yawAlong(way), 30.0f);
        EXPECT_LT(glm::dot(fresh.car().gameObject().position() - c.face, way), 0.0f)
            << "the car went through";
        EXPECT_GT(fresh.car().damage, 0.0f);
    }
}

// Flat out at each of the four walls from just inside: the car stays in the world.
TEST_F(Map, TheWallAtTheWorldsEdgeHoldsACarDrivenAtIt) {
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("wall " + std::to_string(n));
        const GameObject& wall = *d.g.scene().find("WorldEdge/Wall" + std::to_string(n));
        const glm::vec3 size = wall.getComponent<BoxCollider>()->size();
        // Out of the world: across the wall's thin side, away from the map's middle.
        glm::vec3 out = size.x < size.z ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
        if (glm::dot(out, wall.position()) < 0) out = -out;
        const glm::vec3 face =
            glm::vec3(wall.position().x, kY, wall.position().z) - out * (kWallThickness * 0.5f);
        driveInto(d, face - out * 12.0f, yawAlong(out), 120.0f);
        EXPECT_LT(glm::dot(car().position() - face, out), 0.0f);
        EXPECT_GT(glm::dot(car().position() - face, out), -12.0f) << "something else stopped the car";
    }
}

// R, with the car on its roof, in a field, beyond the wall or across the road: back on the
// nearest road's centre line, upright, facing along it the way nearer its heading.
TEST_F(Map, ResetPutsTheCarOnTheNearestRoadFacingAlongIt) {
    struct Case {
        const char* where;
        glm::vec3 at;
        float yaw;
        bool onItsRoof;
        glm::vec3 road, along;
    };
    const Case cases[] = {
        {"a field by the straight", {-30, kY + 1, -500}, 170, true, {0, kY, -500}, {0, 0, -1}},
        {"beyond the east wall", {1300, kY + 1, 400}, 10, false, {1000, kY, 400}, {0, 0, 1}},
        {"a town pavement, across the road", {449, kY + 1, 150}, 120, true, {440, kY, 150}, {0, 0, -1}},
        {"inside the loop", {380, kY + 1, -450}, -80, false, {440, kY, -450}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const glm::quat roof = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 0, 1));
        d.car().body()->teleport(c.at, c.onItsRoof ? yawed(c.yaw) * roof : yawed(c.yaw));
        d.g.frames(60);
        d.hold("reset", 2);
        d.g.frames(90);
        const glm::vec3 p = car().position();
        EXPECT_LT(glm::length(glm::vec2(p.x - c.road.x, p.z - c.road.z)), 0.5f);
        EXPECT_GT(glm::dot(car().forward(), c.along), 0.98f);
        EXPECT_GT(car().up().y, 0.95f) << "on its wheels";
    }
}

// Everything solid stands off the asphalt, and the map's meshes are cut by area so that
// culling drops what is out of sight.
TEST_F(Map, SolidsStandOffTheRoadsAndTheMapIsDrawnInAreas) {
    const GameObject& road = *d.g.scene().find("Road");
    int solids = 0;
    for (const char* group : {"Road", "Town", "Nature"})
        for (GameObject* o : solidsUnder(group)) {
            ++solids;
            EXPECT_GT(distanceFromRoad(road, o->position()), 0.0f)
                << group << " solid at " << o->position().x << ", " << o->position().z;
        }
    EXPECT_GT(solids, 500);
    constexpr float kLargestArea = 700.0f;  // metres across, seen from above
    for (const char* group : {"Road", "Town", "Nature", "WorldEdge"})
        for (const GameObject* o : d.g.scene().find(group)->children()) {
            const auto* r = o->getComponent<MeshRenderer>();
            if (!r || o->name().rfind("Wall", 0) == 0) continue;
            glm::vec3 lo(1e9f), hi(-1e9f);
            for (const glm::vec3& v : r->mesh->positions) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            EXPECT_LT(std::max(hi.x - lo.x, hi.z - lo.z), kLargestArea) << group << "/" << o->name();
        }
}

// Trees and buildings stand in merged meshes, too big for the flattened shadows: each tree has a
// soft dark disc on the ground centred on its trunk, each building a band round its foot, all
// facing the sky (one facing down would be culled unseen).
TEST_F(Map, TreesAndBuildingsHaveSoftShadesOnTheGround) {
    std::vector<glm::vec2> treeCentres;
    int buildingShades = 0;
    for (auto [group, kind] : {std::pair{"Nature", "TreeShade"}, {"Town", "BuildingShade"}})
        for (const GameObject* o : d.g.scene().find(group)->children()) {
            if (o->name().rfind(kind, 0) != 0) continue;
            const auto* r = o->getComponent<MeshRenderer>();
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(r->materials.at(0)->transparent);
            const Mesh& m = *r->mesh;
            for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                const glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                                c = m.positions[m.indices[i + 2]];
                EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << o->name() << " triangle " << i / 3;
            }
            if (std::string(kind) == "BuildingShade") {
                ++buildingShades;
                continue;
            }
            for (std::size_t v = 0; v < m.positions.size(); ++v)
                if (m.colors[v].a > 0.0f) treeCentres.emplace_back(m.positions[v].x, m.positions[v].z);
        }
    EXPECT_GT(buildingShades, 0);
    const std::vector<GameObject*> trunks = solidsUnder("Nature");
    ASSERT_EQ(treeCentres.size(), trunks.size());
    for (const GameObject* t : trunks) {
        const glm::vec2 at(t->position().x, t->position().z);
        const bool under = std::any_of(treeCentres.begin(), treeCentres.end(),
                                       [&](const glm::vec2& c) { return glm::distance(c, at) < 0.01f; });
        EXPECT_TRUE(under) << "no shade under the tree at " << at.x << ", " << at.y;
    }
}

// The hospital and the service points are marked on the minimap while they are near.
TEST_F(Map, TheMinimapMarksThePlacesNearTheCar) {
    ASSERT_EQ(d.g.script("teleport Player -5 -40 -1080 0\nframes 30\nexpect-shown MapHospital\n"
                         "expect-hidden MapFuelStation\nteleport Player -10 -40 -870 0\nframes 30\n"
                         "expect-shown MapFuelStation\nexpect-shown MapCarWash\nexpect-hidden MapHospital\n"
                         "teleport Player 10 -40 -990 0\nframes 30\nexpect-shown MapRepairPoint"),
              0)
        << d.g.err.str();
}

}  // namespace
