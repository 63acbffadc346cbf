#include "scenes/game_scenes.h"

#include "ads/watch_ad_vehicle2.h"
#include "garage/car_select_menu.h"
#include "garage/tuning_but_press.h"
#include "garage/vehicle_camera.h"
#include "platform/core/engine.h"
#include "platform/render/render_types.h"
#include "platform/ui/widgets.h"
#include "scenes/garage_scene.h"
#include "state/cash.h"

namespace gd {

void registerGameTypes(Engine& engine) {
    auto& t = engine.types();
    t.add<Canvas>("Canvas");
    t.add<UiRect>("UiRect");
    t.add<Label>("Label");
    t.add<Image>("Image");
    t.add<Button>("Button");
    t.add<Dropdown>("Dropdown");
    t.add<InputField>("InputField");
    t.add<TextMesh>("TextMesh");
    t.add<MeshRenderer>("MeshRenderer");
    t.add<Light>("Light");
    t.add<Camera>("Camera");
    t.add<Environment>("Environment");

    t.add<Cash>("Cash");
    t.add<FreeCash>("FreeCash");
    t.add<CarSelectMenu>("CarSelectMenu");
    t.add<VehicleCamera>("VehicleCamera");
    t.add<TuningButPress>("TuningButPress");
    t.add<WatchADVehicle2>("WatchADVehicle2");
}

void registerGameScenes(Engine& engine) {
    engine.scenes().add(0, "CarSelection", buildGarageScene);
    engine.scenes().add(1, "Gameplay", [](Scene&) {});
}

}  // namespace gd
