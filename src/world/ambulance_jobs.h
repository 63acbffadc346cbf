// Ambulance jobs: the hospital offers jobs, a job places its patient somewhere on the map, the
// player picks the patient up and drives back to the hospital to drop them off.
#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

/// The job-offer volume at the hospital: the player's car entering shows one of the two job
/// panels, the first and the second in turn from one visit to the next.
class ShowJobs final : public ComponentT<ShowJobs> {
  public:
    ObjectRef MissionsPanel1;  ///< jobs 1 to 5
    ObjectRef MissionsPanel2;  ///< jobs 6 to 10

    void onTriggerEnter(Collider& other) override;
    /// Whatever left, both panels close.
    void onTriggerExit(Collider& other) override;
    /// Hides both panels.
    void closePanels();
    static void describe(TypeBuilder<ShowJobs>& t);

  private:
    Sequence misspanelunu();
    Sequence misspanelzero();
};

/// Starts and ends the jobs: one job copy in the world at a time.
class Pickjob final : public ComponentT<Pickjob> {
  public:
    static constexpr int kJobs = 10;
    std::array<ObjectRef, kJobs> MissionObj;  ///< `Mission1Obj` ... `Mission10Obj`: the templates
    ObjectRef obj;                            ///< the running job's copy
    ObjectRef HospitalPick;                   ///< the job point; hidden while a job runs
    ObjectRef DropPatient;                    ///< the drop-off marker; shown while the patient is aboard

    /// Places job `n`'s (1..10) patient; any other number does nothing.
    void startJob(int n);
    void ActivateDropIcon();
    /// Ends the running job, whichever it is.
    void FinishMission1();
    static void describe(TypeBuilder<Pickjob>& t);
};

/// The pick-up volume that comes with each job's patient.
class PickPatient final : public ComponentT<PickPatient> {
  public:
    ObjectRef Patient;      ///< found at pick-up
    ObjectRef PatientIcon;  ///< found at pick-up

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    /// Takes the patient aboard and shows the drop-off marker.
    void PickPatientMission1();
    static void describe(TypeBuilder<PickPatient>& t);
};

/// The pick-up button and the go-to-hospital text on the driving screen.
class PickPatient_UI final : public ComponentT<PickPatient_UI> {
  public:
    ObjectRef PickPatientBut;
    ObjectRef GoToHospitalText;

    void ShowButton();
    void HideButton();
    /// Bound to the pick-up button.
    void PickIt();
    static void describe(TypeBuilder<PickPatient_UI>& t);

  private:
    Sequence showtext();
};

/// On the drop-off marker: shows the drop-off control while the player's car is inside the
/// marker's area (the marker only shows with the patient aboard), and pays with the shared popup.
class DropOffArea final : public ComponentT<DropOffArea> {
  public:
    ObjectRef DropOffBut;  ///< the drop-off control
    ObjectRef Cashtext;    ///< the shared payout popup

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    /// Hiding the marker ends the overlap without an exit: the control goes with it.
    void onDisable() override;
    /// Shows "+1000$" for 2 s; the wallet's own operation does the crediting.
    void ShowPayout();
    static void describe(TypeBuilder<DropOffArea>& t);

  private:
    Sequence payout();
};

}  // namespace gd
