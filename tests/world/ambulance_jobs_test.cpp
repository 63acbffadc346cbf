/*
 * Plays the ambulance jobs in the headless game, partly through scripts that drive the car and
 * press controls, partly by calling the trigger and button handlers directly. A started job puts a
 * patient beside the road; the pick-up hides the patient and shows the drop-off, and finishing
 * clears the job for the next one. The tests read the outcome from which named objects are shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "platform/physics/collider.h"
#include "platform/render/render_types.h"
#include "platform/store/save_store.h"
#include "support/drive_harness.h"
#include "world/ambulance_jobs.h"
#include "world/road_geometry.h"

using namespace gd;
using gd::test::distanceFromRoad;
using gd::test::Drive;

namespace {

constexpr int kThreeSeconds = 180;  // frames
// How far off the asphalt a patient may stand and still be beside the road.
constexpr float kBesideTheRoad = 4.0f;

// The test framework builds this fixture anew for each test, so a job or saved number left by one
// test never reaches the next.
struct Jobs : ::testing::Test {
    Drive d{1};

    GameObject& object(const std::string& name) { return *d.g.scene().find(name); }
    bool shown(const std::string& name) { return d.shown(name); }
    Pickjob& jobs() { return *d.g.scene().first<Pickjob>(); }
    int run(const std::string& script) { return d.g.script(script); }
};

TEST_F(Jobs, EveryPatientWaitsBesideTheRoadAndACarComingAlongItReachesThePickUp) {
    const GameObject& road = object("Road");
    for (int n = 1; n <= Pickjob::kJobs; ++n) {
        SCOPED_TRACE("job " + std::to_string(n));
        ASSERT_EQ(run("call Pickjob GetMission" + std::to_string(n) + "\nframes 1"), 0) << d.g.err.str();
        const GameObject& patient = object("Patient");
        // The distance is exactly 0 on the asphalt, so the two checks below keep the patient in
        // the strip between the road's edge and 4 m from it.
        const float off = distanceFromRoad(road, patient.position());
        EXPECT_GT(off, 0.0f) << "standing on the asphalt";
        EXPECT_LT(off, kBesideTheRoad);
        // From 10 m back along the road, a car rolling at walking pace is offered the pick-up.
        ASSERT_EQ(run("teleport Player Patient 10\nframes 30\nexpect-hidden PickPatientBut\n"
                      "push Player 20\nwait 1.5\nexpect-shown PickPatientBut\nexpect-shown MapPatient\n"
                      "press PickIt\nframes 1\nexpect-hidden Patient\nexpect-hidden MapPatient\n"
                      "expect-shown DropPatient\ncall Pickjob FinishMission1\nframes 1"),
                  0)
            << d.g.err.str();
    }
}

TEST_F(Jobs, OnlyThePlayersCarOpensThePanelOrThePickUpButAnythingLeavingClosesThePanels) {
    GameObject& other = d.g.scene().createObject("Crate");
    auto& crate = other.addComponent<BoxCollider>();
    auto& offer = *object("HospitalPick").getComponent<ShowJobs>();
    // The handler is called by hand with the crate's collider, so the refusal depends on who
    // enters and not on the physics.
    offer.onTriggerEnter(crate);
    EXPECT_FALSE(shown("MissionsPanel1"));
    EXPECT_FALSE(shown("MissionsPanel2"));

    ASSERT_EQ(run("teleport Player HospitalPick\nframes 5\nexpect-shown MissionsPanel1"), 0) << d.g.err.str();
    // The crate never opened the panel, yet its leaving closes the one the player's car opened:
    // the exit does not ask who left.
    offer.onTriggerExit(crate);
    EXPECT_FALSE(shown("MissionsPanel1"));

    jobs().startJob(4);
    d.g.frames(1);
    object("PickPatient").getComponent<PickPatient>()->onTriggerEnter(crate);
    EXPECT_FALSE(shown("PickPatientBut"));
}

TEST_F(Jobs, APickUpWithoutAChosenJobOnlyShowsTheTextAndTheButtonStays) {
    for (const int mission : {0, 11, -1}) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        // Starting a real job first puts the patient in place; only then is the saved number
        // overwritten with one that names no job.
        jobs().startJob(2);
        d.g.store->SetInt("mission", mission);
        auto& ui = *d.g.scene().first<PickPatient_UI>();
        ui.ShowButton();
        ui.PickIt();
        EXPECT_TRUE(shown("GoToHospitalText"));
        EXPECT_TRUE(shown("PickPatientBut"));
        EXPECT_TRUE(shown("Patient"));
        EXPECT_FALSE(shown("DropPatient"));
        // One frame more than the three seconds, so the text's time has run out.
        d.g.frames(kThreeSeconds + 1);
        EXPECT_FALSE(shown("GoToHospitalText"));
        // Ends the job and hides the button, so the next number starts from the same state.
        jobs().FinishMission1();
        ui.HideButton();
        d.g.frames(1);
    }
}

}  // namespace
