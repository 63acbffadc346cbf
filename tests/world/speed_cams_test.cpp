/*
 * Checks what speed cameras pay for a given speed, how long their messages stay up, where they
 * stand, and how the teleport script command places the car. The payment tests set the car's speed
 * and raise the trigger by hand through one fixture, then read the result from the wallet, the
 * store and the labels. Raising a pass stops the clock, so a test that waits for a message to go
 * must start it again first.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/physics/collider.h"
#include "platform/ui/widgets.h"
#include "scenes/gameplay_scene.h"
#include "state/cash.h"
#include "support/drive_harness.h"
#include "world/speed_cams.h"

using namespace gd;
using gd::test::Drive;

namespace {

constexpr int kTwoSeconds = 120;  // frames

struct Cameras : ::testing::Test {
    // The test framework builds a new fixture for each test, so every test gets its own drive and
    // wallet.
    Drive d{1};

    GameObject& object(const std::string& name) { return *d.g.scene().find(name); }
    SpeedCams& camera(const std::string& name) { return *object(name).getComponent<SpeedCams>(); }
    Cash& wallet() { return *d.g.scene().first<Cash>(); }
    std::string popup() { return object("Cashtext").getComponent<Label>()->text; }
    bool shown(const std::string& name) { return object(name).activeInHierarchy(); }

    // The car judged at exactly `kmh`: time stands still, so no physics step rewrites the speed,
    // and the volume's entry is raised by hand (any collider entering judges the car).
    void pass(SpeedCams& cam, float kmh) {
        // The clock stays stopped after the call; the caller sets timeScale back to 1 before
        // counting time.
        d.g.engine.time().timeScale = 0.0;
        d.car().speed = kmh;
        cam.onTriggerEnter(*cam.gameObject().getComponent<BoxCollider>());
    }
    // Back to a quiet screen between cases.
    void reset() {
        // Sequences go first, so that none begun by an earlier case can still act on the labels of
        // the next.
        for (const char* name : {"SpeedCam80", "SpeedCam140", "SpeedCam200"}) camera(name).stopAllSequences();
        object("Cashtext").hide();
        object("TooSlowText").hide();
        // Hiding a label keeps its text, and popup() reads the text even when hidden, so a case
        // expecting no popup would see the last amount.
        object("Cashtext").getComponent<Label>()->text.clear();
    }
};

TEST_F(Cameras, EachBandPaysItsTierOrTheNextOrSaysTooSlowAndItsLimitsPayNothing) {
    struct Case {
        const char* camera;
        float kmh;
        const char* popup;  // empty: no popup
        int credited;
        bool tooSlow;
    };
    // Limits are exclusive on both sides. For SpeedCam80, 79.9 is too slow, 80.0 gives nothing at
    // all, 80.1 pays 300, 140.0 again gives nothing and 140.1 pays 400.
    const Case cases[] = {
        {"SpeedCam80", 0.0f, "", 0, true},
        {"SpeedCam80", 79.9f, "", 0, true},
        {"SpeedCam80", 80.0f, "", 0, false},
        {"SpeedCam80", 80.1f, "+300$", 300, false},
        {"SpeedCam80", 140.0f, "", 0, false},
        {"SpeedCam80", 140.1f, "+400$", 400, false},
        {"SpeedCam80", 250.1f, "+400$", 400, false},  // far beyond pays only the next tier
        {"SpeedCam140", 140.0f, "", 0, false},
        {"SpeedCam140", 140.1f, "+400$", 400, false},
        {"SpeedCam140", 200.1f, "+1000$", 1000, false},
        {"SpeedCam200", 199.0f, "", 0, true},
        {"SpeedCam200", 200.1f, "+1000$", 1000, false},
        {"SpeedCam200", 250.0f, "", 0, false},
        {"SpeedCam200", 250.1f, "+1400$", 1400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.camera) + " at " + std::to_string(c.kmh));
        reset();
        // The wallet is not emptied between cases, so each credit is measured as a difference.
        const std::int32_t before = wallet().Money;
        pass(camera(c.camera), c.kmh);
        EXPECT_EQ(wallet().Money - before, c.credited);
        EXPECT_EQ(d.g.store->GetInt("Cash"), wallet().Money) << "the credit is saved at once";
        EXPECT_EQ(popup(), c.popup);
        EXPECT_EQ(shown("Cashtext"), c.credited > 0);
        EXPECT_EQ(shown("TooSlowText"), c.tooSlow);
    }
}

TEST_F(Cameras, ThePopupAndTheNoticeGoAfterTwoSecondsAndEveryPassPaysAgain) {
    SpeedCams& cam = camera("SpeedCam80");
    pass(cam, 100.0f);
    pass(cam, 150.0f);  // a second pass at once: the label takes the later amount
    // Both passes are credited, 300 + 400, although the label shows only the second amount and not
    // the sum.
    EXPECT_EQ(wallet().Money, 700);
    EXPECT_EQ(popup(), "+400$");
    // The money label is refreshed by a frame, even with the clock stopped, and not by the pass
    // itself.
    d.g.frames(1);
    EXPECT_EQ(object("MoneyText").getComponent<Label>()->text, "700$");
    d.g.engine.time().timeScale = 1.0;
    // 118 frames must leave the popup up and two more, 120 in all, must take it down.
    d.g.frames(kTwoSeconds - 2);
    EXPECT_TRUE(shown("Cashtext"));
    d.g.frames(2);
    EXPECT_FALSE(shown("Cashtext"));

    pass(cam, 10.0f);
    EXPECT_TRUE(shown("TooSlowText"));
    d.g.engine.time().timeScale = 1.0;
    d.g.frames(kTwoSeconds);
    EXPECT_FALSE(shown("TooSlowText"));
}

TEST_F(Cameras, StandAtLeastAHundredMetresApartUpTheStraightFacingTheWayItIsDriven) {
    // Starting from the head of the straight holds the first camera to the same distance. The
    // difference is signed, so a camera placed behind the one before it fails too.
    float lastZ = kStraightStart;
    for (const char* name : {"SpeedCam80", "SpeedCam140", "SpeedCam200"}) {
        SCOPED_TRACE(name);
        const GameObject& cam = object(name);
        EXPECT_GE(cam.position().z - lastZ, 100.0f);
        EXPECT_NEAR(cam.forward().z, 1.0f, 1e-6f);
        lastZ = cam.position().z;
    }
}

TEST_F(Cameras, TeleportToAnObjectStandsTheCarBehindItFacingItsWayOnTheGround) {
    // A marker turned a quarter: "back" is along its own forward axis, not the map's.
    GameObject& marker = d.g.scene().createObject("Marker");
    marker.setPosition({30.0f, kGroundHeight + 5.0f, 100.0f});
    // A yaw of 90 degrees turns forward to +x, so 20 metres behind the marker is x = 30 - 20 = 10
    // with z still 100. Going back along the map's z would give x = 30, z = 80 instead.
    marker.setLocalEulerDegrees({0, 90, 0});
    ASSERT_EQ(d.g.script("teleport Player Marker 20\nframes 30"), 0) << d.g.err.str();
    const GameObject& car = d.car().gameObject();
    EXPECT_NEAR(car.position().x, 10.0f, 0.3f);
    EXPECT_NEAR(car.position().z, 100.0f, 0.3f);
    EXPECT_NEAR(car.position().y, kGroundHeight, 0.3f)
        << "settled on the ground, not dropped from the marker";
    EXPECT_NEAR(car.forward().x, 1.0f, 0.01f);
    // The car must also arrive almost at rest, not merely pass through the right place.
    EXPECT_LT(d.car().speed, 2.0f);
}

}  // namespace
