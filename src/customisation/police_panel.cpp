/*
 * Shows a car's police panel with its on and off controls from two saved integers, and passes the
 * driving screen's siren presses to the siren in the scene. The garage shop stores a police change
 * first and then calls CheckPol, which reads the store afresh, so that order has to stay. The
 * siren's own state is not saved here.
 */
#include "customisation/police_panel.h"

#include "customisation/police_siren.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/store/save_store.h"

namespace gd {

namespace {}  // namespace

// The scene start only shows: a control the scene had shown stays shown until the refresh.
void PolicePanelKeys::start() {
    SaveStore& s = store();
    if (s.GetInt(Car1Police) == 1) setShown(PolicePanel, true);
    // Each control offers the opposite state: while the equipment is active (1) the off control
    // appears, at 0 the on control.
    if (s.GetInt(Car1PoliceActive) == 1) setShown(PoliceOFF, true);
    if (s.GetInt(Car1PoliceActive) == 0) setShown(PoliceON, true);
}

void PolicePanelKeys::onCloned(const CloneMap& map) {
    PolicePanel = map.map(PolicePanel);
    PoliceON = map.map(PoliceON);
    PoliceOFF = map.map(PoliceOFF);
}

// Any other value in the active key is left alone: neither control changes.
void CheckPolice::CheckPol() {
    SaveStore& s = store();
    if (s.GetInt(Car1Police) == 1) setShown(PolicePanel, true);
    if (s.GetInt(Car1PoliceActive) == 1) {
        setShown(PoliceOFF, true);
        setShown(PoliceON, false);
    }
    if (s.GetInt(Car1PoliceActive) == 0) {
        setShown(PoliceON, true);
        setShown(PoliceOFF, false);
    }
}

void CheckPolice::describe(TypeBuilder<CheckPolice>& t) {
    t.op("CheckPol", [](CheckPolice& c) { c.CheckPol(); });
}

void SirenTrigger::SirenOn() {
    // sirenon is the control that starts the siren, so it hides while the siren runs. The two swap
    // even when the scene has no siren.
    setShown(sirenon, false);
    setShown(sirenoff, true);
    if (auto* siren = scene().first<PoliceSiren>()) siren->SetSirenOn();
}

void SirenTrigger::SirenOff() {
    setShown(sirenon, true);
    setShown(sirenoff, false);
    if (auto* siren = scene().first<PoliceSiren>()) siren->SetSirenOff();
}

void SirenTrigger::onCloned(const CloneMap& map) {
    sirenon = map.map(sirenon);
    sirenoff = map.map(sirenoff);
}
void SirenTrigger::describe(TypeBuilder<SirenTrigger>& t) {
    t.op("SirenOn", [](SirenTrigger& s) { s.SirenOn(); });
    t.op("SirenOff", [](SirenTrigger& s) { s.SirenOff(); });
}

}  // namespace gd
