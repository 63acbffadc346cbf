/*
 * Turns saved numbers into a car in one pass of start(): the slot number picks the template and,
 * as text, completes the store keys of its upgrades. The upgrades go to the first
 * VehicleController found in the scene, not through obj, so the car has to be created before they
 * are applied.
 */
#include "garage/load_car_selected.h"

#include "customisation/car_accessories.h"
#include "customisation/vehicle_controller.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "platform/ui/widgets.h"

namespace gd {

void LoadCarSelected::start() {
    const std::int32_t s = store().GetInt("carsel");
    // Stops before an invalid slot number could index Veh or Steering.
    if (!isSlot(s)) return;
    const std::string k = std::to_string(s);
    GameObject* spawn = SpawnPos.get();
    GameObject* tmpl = Veh[static_cast<std::size_t>(s)].get();
    if (spawn && tmpl) obj = ObjectRef(scene().instantiate(*tmpl, spawn->position(), spawn->rotation()));

    // ECU before turbo: both set the torque from the same base, so the turbo level wins.
    auto level = [&](const char* stem, void (VehicleController::*op)(int)) {
        // For slot 4 the stem "ecu" reads "ecu4"; a value outside 1 to 3 skips the upgrade call.
        const std::int32_t v = store().GetInt(stem + k);
        if (v < 1 || v > 3) return;
        if (auto* car = scene().first<VehicleController>()) (car->*op)(v);
    };
    level("ecu", &VehicleController::ecu);
    level("turbo", &VehicleController::turbo);
    level("brakes", &VehicleController::brakes);
    level("exhaust", &VehicleController::exhaust);
    if (store().GetInt("Car" + k + "PoliceActive") == 1)
        if (auto* beacon = scene().first<ActivateGirofar>()) beacon->ActivatePol();
    if (GameObject* wheel = UI_Steering.get())
        if (auto* image = wheel->getComponent<Image>())
            image->picture = Steering[static_cast<std::size_t>(s)];
}

void LoadCarSelected::describe(TypeBuilder<LoadCarSelected>&) {}

}  // namespace gd
