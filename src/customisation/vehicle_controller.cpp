/*
 * Adds tuning, cruise control and reverse-view switching to the base car. `awake()` lets the base
 * set itself up, then copies the configured limits; the tuning and cruise operations work from
 * those copies, not from the live fields. `update()` turns key presses into cruise toggles and
 * shows or hides the canvas by speed. The gearbox hooks move `cammars` through its states, and
 * `CameraMarsarier()` acts on them.
 */
#include "customisation/vehicle_controller.h"

#include <string>

#include "customisation/rear_view_switches.h"
#include "platform/core/engine.h"

namespace gd {

namespace {
// o + o × f in 32-bit floats, as the saved levels are computed.
float plus(float o, float f) { return o + o * f; }
}  // namespace

void VehicleController::awake() {
    CarController::awake();
    if (scene().buildIndex() == 1) startSequence(findEnterExitCanvas());
    // Copied before any level or cruise operation runs; a later copy would take a tuned torque or
    // a cruise limit for the configured value.
    oldspeedmax = maxspeed;
    orgtorque = maxEngineTorque;
    orgbrake = brakeTorque;
    orgsound = maxEngineSoundVolume;
    fuelConsumptionRate = 0.0f;
}

Sequence VehicleController::findEnterExitCanvas() {
    EnterExitCanvas = ObjectRef(scene().findWithTag(kEnterExitCanvasTag));
    co_await seconds(1.0);
    enterExitCanvasReady = true;
}

void VehicleController::update() {
    CarController::update();
    // The keyboard's and the controller's cruise key toggles it, as the HUD button does.
    const bool cruiseHeld = playerCar && canControl && engine().input().held("cruise");
    if (cruiseHeld && !m_cruiseHeld) {
        if (permanentGas)
            DisableCruiseControl();
        else
            ActivateCruiseControl();
    }
    // Stored before the early return below; otherwise a held key would toggle cruise again on
    // every frame until the canvas is ready.
    m_cruiseHeld = cruiseHeld;
    if (!enterExitCanvasReady) return;
    if (GameObject* canvas = EnterExitCanvas.get()) {
        const bool show = speed <= 5.0f;
        if (canvas->activeSelf() != show) canvas->setActive(show);
    }
}

void VehicleController::ecu(int level) {
    static constexpr float f[] = {0.0f, 0.05f, 0.07f, 0.09f};
    // Entry 0 is there so that the level indexes the table directly; a level outside 1 to 3 leaves
    // the torque as it is. With `orgtorque` 400, level 2 gives 400 + 400 × 0.07 = 428.
    if (level >= 1 && level <= 3) maxEngineTorque = plus(orgtorque, f[level]);
}

void VehicleController::turbo(int level) {
    static constexpr float f[] = {0.0f, 0.10f, 0.20f, 0.25f};
    // Also computed from `orgtorque`, so it replaces the ecu's result instead of adding to it:
    // from 400, ecu(3) gives 436 and turbo(1) then gives 440.
    if (level >= 1 && level <= 3) maxEngineTorque = plus(orgtorque, f[level]);
}

void VehicleController::brakes(int level) {
    static constexpr float f[] = {0.0f, 0.04f, 0.06f, 0.08f};
    if (level >= 1 && level <= 3) brakeTorque = plus(orgbrake, f[level]);
}

void VehicleController::exhaust(int level) {
    static constexpr float f[] = {0.0f, 0.02f, 0.03f, 0.04f};
    // A fixed step, not a share of the original: 0.5 at level 3 becomes 0.54.
    if (level >= 1 && level <= 3) maxEngineSoundVolume = orgsound + f[level];
}

void VehicleController::ActivateCruiseControl() {
    permanentGas = true;
    // `oldspeedmax` is left alone, so releasing cruise restores the configured limit even after
    // several activations.
    maxspeed = speed;
}

void VehicleController::DisableCruiseControl() {
    permanentGas = false;
    maxspeed = oldspeedmax;
}

void VehicleController::SetEngine(bool state) {
    if (state) {
        StartEngine();
    } else {
        fuelInput = 0.0f;
        engineRunning = false;
    }
}

void VehicleController::onGearboxStep() {
    if (direction != -1) return;
    // The first step in reverse requests the view; `cammars` is then 2, so later steps only stop
    // the sound.
    if (cammars == 0.0f) {
        cammars = 1.0f;
        CameraMarsarier();
    } else {
        stopReversingSound();
    }
}

void VehicleController::onGearChangeEnd() {
    // Reset first, because the call below switches the view off only at 0.
    cammars = 0.0f;
    CameraMarsarier();
}

void VehicleController::CameraMarsarier() {
    if (cammars == 1.0f) {
        // At 2 neither branch matches, so a repeated call changes nothing until a gear change
        // ends.
        cammars = 2.0f;
        if (auto* ui = scene().first<RearViewPicture>()) ui->Activateit();
        if (auto* cam = scene().first<RearCamera>()) cam->ActivateIt();
    } else if (cammars == 0.0f) {
        if (auto* ui = scene().first<RearViewPicture>()) ui->Dectivateit();
        if (auto* cam = scene().first<RearCamera>()) cam->DectivateIt();
    }
}

void VehicleController::describe(TypeBuilder<VehicleController>& t) {
    CarController::describePackage(t);
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        t.op("ecu" + n, [k](VehicleController& c) { c.ecu(k); });
        t.op("turbo" + n, [k](VehicleController& c) { c.turbo(k); });
        t.op("brakes" + n, [k](VehicleController& c) { c.brakes(k); });
        t.op("exhaust" + n, [k](VehicleController& c) { c.exhaust(k); });
    }
    t.op("ActivateCruiseControl", [](VehicleController& c) { c.ActivateCruiseControl(); });
    t.op("DisableCruiseControl", [](VehicleController& c) { c.DisableCruiseControl(); });
    t.op("SetEngineOn", [](VehicleController& c) { c.SetEngine(true); });
    t.op("SetEngineOff", [](VehicleController& c) { c.SetEngine(false); });
    t.op("CameraMarsarier", [](VehicleController& c) { c.CameraMarsarier(); });
    t.field("oldspeedmax", &VehicleController::oldspeedmax);
    t.field("orgtorque", &VehicleController::orgtorque);
    t.field("orgbrake", &VehicleController::orgbrake);
    t.field("orgsound", &VehicleController::orgsound);
    t.field("cammars", &VehicleController::cammars);
    t.field("enterExitCanvasReady", &VehicleController::enterExitCanvasReady);
}

}  // namespace gd
