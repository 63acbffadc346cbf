#pragma once

namespace gd {

class Scene;

/// The ambulance jobs on the driving screen: the job point `HospitalPick` and the drop-off marker
/// `DropPatient` in the hospital's ambulance bay, the job panels `MissionsPanel1` and
/// `MissionsPanel2`, the ten job templates `Mission1Obj` ... `Mission10Obj` beside the roads, the
/// pick-up and drop-off controls, the go-to-hospital text and the patient's minimap icon. Needs
/// the map, the HUD's `Interact` layer and `WorldCanvas`, the wallet, `Cashtext` and the minimap.
void addAmbulanceJobs(Scene& scene);

}  // namespace gd
