#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "hud/views.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/render_types.h"
#include "platform/ui/widgets.h"
#include "support/drive_harness.h"

using namespace gd;
using gd::test::Drive;

namespace {
// A bare map camera with the component's own settings, after the scene's first frames.
struct MapFixture {
    Drive d{1};
    FollowGPS* gps = nullptr;
    MapFixture() {
        GameObject& o = d.g.scene().createObject("TestMap");
        o.addComponent<Camera>();
        gps = &o.addComponent<FollowGPS>();
    }
    GameObject& car() { return *d.g.scene().findWithTag("Player"); }
    GameObject& cam() { return gps->gameObject(); }
};
}  // namespace

// On level ground the pitch reads 90 after the first frame, the easing clamps to 1, and the
// camera sits `distance` towards the world's -z, looking straight down with the heading up.
TEST(FollowGPS, LooksStraightDownFromDistanceTowardMinusZWithTheHeadingUp) {
    MapFixture f;
    EXPECT_EQ(f.gps->distance, 10.0f);
    EXPECT_EQ(f.gps->height, 5.0f);
    EXPECT_EQ(f.gps->heightDamping, 0.0f);
    f.d.g.frames(3);
    const glm::vec3 car = f.car().position();
    const glm::vec3 at = f.cam().position();
    EXPECT_NEAR(glm::dot(f.cam().forward(), glm::vec3(0, -1, 0)), 1.0f, 1e-4f);
    EXPECT_NEAR(at.x, car.x, 0.05f);
    EXPECT_NEAR(at.z, car.z - 10.0f, 0.05f);
    // The car points along the picture's up.
    EXPECT_GT(glm::dot(f.cam().up(), f.car().forward()), 0.999f);
    EXPECT_EQ(f.d.g.script("expect-field FollowGPS pitch ~= 90\n"), 0) << f.d.g.err.str();

    // Turned round, the car still points up; with distance 0 the camera is right above it.
    f.gps->distance = 0.0f;
    f.car().getComponent<RigidBody>()->teleport(f.car().position(),
                                                glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    f.d.g.frames(3);
    EXPECT_GT(glm::dot(f.cam().up(), f.car().forward()), 0.999f);
    EXPECT_NEAR(f.cam().position().x, f.car().position().x, 0.05f);
    EXPECT_NEAR(f.cam().position().z, f.car().position().z, 0.05f);
}

// Height eases at heightDamping per second; without damping it stays where the scene put it.
TEST(FollowGPS, HeightEasesByItsDamping) {
    MapFixture f;
    f.cam().setLocalPosition({0, 40, 0});
    f.d.g.frames(2);
    EXPECT_NEAR(f.cam().position().y, 40.0f, 1e-4f);
    f.gps->heightDamping = 6.0f;  // × 1/60 s: a tenth of the way each frame
    const float wanted = f.car().position().y + f.gps->height;
    f.d.g.frames(1);
    EXPECT_NEAR(f.cam().position().y, 40.0f + (wanted - 40.0f) * 0.1f, 0.01f);
}

// The minimap's arrow sits over the car at its centre; a speed camera's icon shows only while
// the camera is within the map's reach.
TEST(Minimap, ArrowAtTheCentreAndIconsOnlyWithinReach) {
    Drive d(1);
    d.g.frames(3);
    auto* arrow = d.g.scene().find("MapPlayer");
    ASSERT_TRUE(arrow && arrow->activeInHierarchy());
    EXPECT_LT(glm::length(arrow->getComponent<UiRect>()->position), 2.0f);
    GameObject* icon = d.g.scene().find("MapSpeedCam80");
    GameObject* pole = d.g.scene().find("SpeedCam80");
    if (!pole) pole = d.g.scene().find("SpeedCamPole1");
    ASSERT_TRUE(icon && pole);
    const glm::vec3 p = pole->position();
    auto* body = d.g.scene().findWithTag("Player")->getComponent<RigidBody>();
    body->teleport(p - glm::vec3(0, 0, 30), glm::quat(1, 0, 0, 0));
    d.g.frames(3);
    EXPECT_TRUE(icon->activeInHierarchy());
    EXPECT_GT(icon->getComponent<UiRect>()->position.y, 0.0f) << "ahead of the car is up";
    body->teleport(p - glm::vec3(0, 0, 400), glm::quat(1, 0, 0, 0));
    d.g.frames(3);
    EXPECT_FALSE(icon->activeInHierarchy());
}
