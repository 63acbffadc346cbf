/*
 * Gives a menu camera a fixed starting view and leaves every other camera to CarCamera's own
 * behaviour. A set-up or reset puts orbitX at -20 degrees and raises resetorbit; while that flag
 * is up, afterOrbitStep undoes what the orbit step did to the yaw. The resettheorbit sequence
 * lowers the flag 0.1 s later, after which the yaw is free to move.
 */
#include "garage/vehicle_camera.h"

#include "platform/core/engine.h"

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
    // Set before the base step, so that step already works with 0.6 in the same frame.
    if (MenuCam && cameraMode == Mode::TPS) TPSHeight = kMenuHeight;
    CarCamera::lateUpdate();
}

void VehicleCamera::afterOrbitStep() {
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

void VehicleCamera::describe(TypeBuilder<VehicleCamera>& t) {
    t.op("resetmenucam", [](VehicleCamera& c) { c.resetmenucam(); });
    t.op("ChangeCamera", [](VehicleCamera& c) { c.ChangeCamera(); });
    t.field("MenuCam", &VehicleCamera::MenuCam);
    t.field("resetorbit", &VehicleCamera::resetorbit);
    t.field("currentcamfov", &VehicleCamera::currentcamfov);
    t.field("orbitX", &VehicleCamera::orbitX);
    t.field("orbitY", &VehicleCamera::orbitY);
    t.field("direction", &VehicleCamera::direction);
    t.field("TPSHeight", &VehicleCamera::TPSHeight);
    t.field("cameraMode", &VehicleCamera::cameraMode);
    t.value("fieldOfView", [](const VehicleCamera& c) { return c.fieldOfView(); });
}

}  // namespace gd
