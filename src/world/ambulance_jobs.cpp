/*
 * Runs a job as a relay between small components, most of which find the next one through the
 * scene. A panel choice reaches Pickjob::startJob, which places a copy of the job's template and
 * saves its number under "mission". The copy's pick-up volume has PickPatient_UI show its button,
 * and PickIt checks the saved number before calling back to PickPatient, which has Pickjob show
 * the drop-off marker. DropOffArea offers its control there, and FinishMission1 clears the copy
 * and brings the job point back.
 */
#include "world/ambulance_jobs.h"

#include <string>

#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/store/save_store.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/car_controller.h"

namespace gd {

namespace {

constexpr const char* kPatientTag = "Patient";
constexpr const char* kPatientIconTag = "PatientIcon";
constexpr const char* kMissionKey = "mission";
constexpr const char* kPanelKey = "misspanel";
// The panel flips only after this long, so that one entry shows exactly one panel.
constexpr double kPanelFlipSeconds = 0.5;
constexpr double kGoToHospitalSeconds = 3.0;
constexpr double kPayoutSeconds = 2.0;
constexpr const char* kPayoutText = "+1000$";  // what the wallet's Add2000 credits

}  // namespace

// --- the job point ---

void ShowJobs::onTriggerEnter(Collider& other) {
    if (other.tag() != kPlayerTag) return;
    if (store().GetInt(kPanelKey) == 0) {
        setShown(MissionsPanel1, true);
        startSequence(misspanelunu());
    }
    // Read again: the flip above waits, so a single entry never gets here with both panels.
    if (store().GetInt(kPanelKey) == 1) {
        setShown(MissionsPanel2, true);
        startSequence(misspanelzero());
    }
}

void ShowJobs::onTriggerExit(Collider&) { closePanels(); }

void ShowJobs::closePanels() {
    setShown(MissionsPanel1, false);
    setShown(MissionsPanel2, false);
}

Sequence ShowJobs::misspanelunu() {
    // closePanels does not stop this wait, so driving out within the half second closes the panel
    // but still leaves the other one for the next visit.
    co_await seconds(kPanelFlipSeconds);
    store().SetInt(kPanelKey, 1);
}

Sequence ShowJobs::misspanelzero() {
    co_await seconds(kPanelFlipSeconds);
    store().SetInt(kPanelKey, 0);
}

void ShowJobs::describe(TypeBuilder<ShowJobs>& t) {
    t.op("misspanelunu", [](ShowJobs& c) { c.startSequence(c.misspanelunu()); });
    t.op("misspanelzero", [](ShowJobs& c) { c.startSequence(c.misspanelzero()); });
}

// --- starting and ending a job ---

void Pickjob::startJob(int n) {
    if (n < 1 || n > kJobs) return;
    // Job 7 uses MissionObj[6]; an empty slot returns before anything has been closed, destroyed
    // or saved.
    const GameObject* mission = MissionObj[static_cast<std::size_t>(n - 1)].get();
    if (!mission) return;
    // The panel stays open under the car otherwise, and a second choice would leave this job's
    // patient on the map with no drop-off left to clear it.
    if (GameObject* point = HospitalPick.get())
        if (auto* jobs = point->getComponent<ShowJobs>()) jobs->closePanels();
    // obj is what leads to the previous copy, so that copy has to go before obj is overwritten.
    if (GameObject* old = obj.get()) scene().destroy(*old);
    // The template's own position and rotation decide where the patient appears.
    obj = ObjectRef(&scene().instantiate(*mission, mission->position(), mission->rotation()));
    setShown(HospitalPick, false);
    store().SetInt(kMissionKey, n);
}

void Pickjob::ActivateDropIcon() { setShown(DropPatient, true); }

// Works with no job running too: an empty obj skips the destroy, and the job point and marker are
// still put back to their idle state.
void Pickjob::FinishMission1() {
    if (GameObject* copy = obj.get()) scene().destroy(*copy);
    obj = ObjectRef();
    setShown(HospitalPick, true);
    setShown(DropPatient, false);
}

void Pickjob::describe(TypeBuilder<Pickjob>& t) {
    for (int n = 1; n <= kJobs; ++n)
        t.op("GetMission" + std::to_string(n), [n](Pickjob& c) { c.startJob(n); });
    t.op("ActivateDropIcon", [](Pickjob& c) { c.ActivateDropIcon(); });
    t.op("FinishMission1", [](Pickjob& c) { c.FinishMission1(); });
}

// --- the patient ---

void PickPatient::onTriggerEnter(Collider& other) {
    if (other.tag() != kPlayerTag) return;
    if (auto* ui = scene().first<PickPatient_UI>()) ui->ShowButton();
}

void PickPatient::onTriggerExit(Collider& other) {
    if (other.tag() != kPlayerTag) return;
    if (auto* ui = scene().first<PickPatient_UI>()) ui->HideButton();
}

void PickPatient::PickPatientMission1() {
    // Looked up now because the patient arrives with the job's copy, which startJob makes during
    // play.
    Patient = ObjectRef(scene().findWithTag(kPatientTag));
    setShown(Patient, false);
    PatientIcon = ObjectRef(scene().findWithTag(kPatientIconTag));
    setShown(PatientIcon, false);
    // Hidden, not destroyed: the job's copy stays in obj until Pickjob destroys it, at the end of
    // this job or the start of another.
    gameObject().hide();
    if (auto* job = scene().first<Pickjob>()) job->ActivateDropIcon();
}

void PickPatient::describe(TypeBuilder<PickPatient>& t) {
    t.op("PickPatientMission1", [](PickPatient& c) { c.PickPatientMission1(); });
}

// --- the pick-up controls ---

void PickPatient_UI::ShowButton() { setShown(PickPatientBut, true); }

void PickPatient_UI::HideButton() { setShown(PickPatientBut, false); }

void PickPatient_UI::PickIt() {
    startSequence(showtext());
    // startJob saved this number; anything outside 1 to 10 picks nobody up.
    const int mission = store().GetInt(kMissionKey);
    if (mission < 1 || mission > Pickjob::kJobs) return;
    if (auto* pick = scene().first<PickPatient>()) pick->PickPatientMission1();
    // PickPatientMission1 has just hidden the pick-up volume, which ends the overlap without an
    // exit, so the button cannot be left to onTriggerExit.
    HideButton();
}

Sequence PickPatient_UI::showtext() {
    setShown(GoToHospitalText, true);
    co_await seconds(kGoToHospitalSeconds);
    setShown(GoToHospitalText, false);
}

void PickPatient_UI::describe(TypeBuilder<PickPatient_UI>& t) {
    t.op("ShowButton", [](PickPatient_UI& c) { c.ShowButton(); });
    t.op("HideButton", [](PickPatient_UI& c) { c.HideButton(); });
    t.op("PickIt", [](PickPatient_UI& c) { c.PickIt(); });
    t.op("showtext", [](PickPatient_UI& c) { c.startSequence(c.showtext()); });
}

// --- dropping off ---

void DropOffArea::onTriggerEnter(Collider& other) {
    if (other.tag() == kPlayerTag) setShown(DropOffBut, true);
}

void DropOffArea::onTriggerExit(Collider& other) {
    if (other.tag() == kPlayerTag) setShown(DropOffBut, false);
}

void DropOffArea::onDisable() { setShown(DropOffBut, false); }

void DropOffArea::ShowPayout() { startSequence(payout()); }

Sequence DropOffArea::payout() {
    if (GameObject* popup = Cashtext.get()) {
        // Set before the popup shows, since the popup is shared and may still hold another amount.
        if (auto* label = popup->getComponent<Label>()) label->text = kPayoutText;
        popup->show();
    }
    co_await seconds(kPayoutSeconds);
    // The popup is shared with the speed cameras: whoever shows it last, the first hide wins.
    setShown(Cashtext, false);
}

void DropOffArea::describe(TypeBuilder<DropOffArea>& t) {
    t.op("ShowPayout", [](DropOffArea& c) { c.ShowPayout(); });
}

}  // namespace gd
