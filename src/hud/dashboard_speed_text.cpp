#include "hud/dashboard_speed_text.h"

#include "platform/core/engine.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_manager.h"

namespace gd {

void SpeedTextAnchor::lateUpdate() {
    const CarController* car = scene().service<VehicleManager>().activePlayerVehicle();
    if (!car) return;
    GameObject& o = gameObject();
    o.setPosition(car->gameObject().position() + glm::vec3(0, height, 0));
    // Turned as the camera is, the text lies flat on the screen and reads the right way round.
    if (const GameObject* cam = viewer.get()) o.setRotation(cam->rotation());
}

}  // namespace gd
