/*
 * Splits the camera's behaviour on `MenuCam` through hooks of the base camera. In the garage the
 * yaw is pinned while `resetorbit` is set, and a short sequence clears the flag so that orbiting
 * can begin. While driving, a chosen view is written to the store before the cockpit offer is
 * checked against it, and the field of view is swapped to suit.
 */
#include "customisation/vehicle_camera.h"

#include "customisation/rear_view_switches.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"

namespace gd {

namespace {
constexpr float kMenuYaw = -20.0f;
constexpr float kMenuHeight = 0.6f;
}  // namespace

void VehicleCamera::onSetUp() {
    if (!MenuCam) return;
    direction = -1;
    orbitX = kMenuYaw;
    resetorbit = true;
}

void VehicleCamera::lateUpdate() {
    // Set ahead of the base step so that it sees the menu height, and set again each frame so that
    // no other value lasts.
    if (MenuCam && cameraMode == Mode::TPS) TPSHeight = kMenuHeight;
    CarCamera::lateUpdate();
}

void VehicleCamera::afterOrbitStep() {
    // Until the flag clears, each orbit step puts the yaw back and starts another wait; the first
    // wait to end releases the orbit.
    if (!MenuCam || !resetorbit) return;
    orbitX = kMenuYaw;
    startSequence(resettheorbit());
}

Sequence VehicleCamera::resettheorbit() {
    orbitX = kMenuYaw;
    co_await seconds(0.1);
    resetorbit = false;
}

void VehicleCamera::resetmenucam() {
    setUp();
    orbitX = kMenuYaw;
    resetorbit = true;
    startSequence(resettheorbit());
}

void VehicleCamera::checkInterior() {
    if (auto* interior = scene().first<CockpitOffer>()) interior->CheckInterior();
}

void VehicleCamera::onViewChosen(Mode mode) {
    switch (mode) {
        case Mode::TPS:
            store().SetInt("cam", 2);
            checkInterior();
            // Zero means no field of view has been saved yet, so the present one stays.
            if (currentcamfov != 0.0f) setFieldOfView(currentcamfov);
            break;
        case Mode::FPS:
            store().SetInt("cam", 1);
            checkInterior();
            startSequence(changecameraunu());
            break;
        case Mode::WHEEL:
            // "cam" is not written here: the store keeps the last chase or cockpit choice.
            if (currentcamfov != 0.0f) setFieldOfView(currentcamfov);
            break;
        default:
            break;
    }
}

Sequence VehicleCamera::changecameraunu() {
    store().SetInt("cam", 1);
    checkInterior();
    // Read before the narrowing: a view of 60 degrees is kept as 60, drops to 45, and returns to
    // 60 on a change to TPS or WHEEL.
    currentcamfov = fieldOfView();
    co_await seconds(0.02);
    setFieldOfView(45.0f);
}

void VehicleCamera::describe(TypeBuilder<VehicleCamera>& t) {
    t.op("resetmenucam", [](VehicleCamera& c) { c.resetmenucam(); });
    t.op("ChangeCamera", [](VehicleCamera& c) { c.ChangeCamera(); });
    t.op("changecameraunu", [](VehicleCamera& c) { c.startSequence(c.changecameraunu()); });
    t.field("MenuCam", &VehicleCamera::MenuCam);
    t.field("resetorbit", &VehicleCamera::resetorbit);
    t.field("currentcamfov", &VehicleCamera::currentcamfov);
    t.field("orbitX", &VehicleCamera::orbitX);
    t.field("orbitY", &VehicleCamera::orbitY);
    t.field("direction", &VehicleCamera::direction);
    t.field("TPSHeight", &VehicleCamera::TPSHeight);
    t.field("cameraMode", &VehicleCamera::cameraMode);
    t.value(
        "fieldOfView", [](const VehicleCamera& c) { return c.fieldOfView(); },
        [](VehicleCamera& c, double v) { c.setFieldOfView(static_cast<float>(v)); });
}

}  // namespace gd
