/*
 * Tells the engine which component types, scenes and save options the game uses. registerGameTypes
 * passes the engine's one type registry through five group functions, each pairing a C++ type with
 * the name that scene data uses for it. registerGameScenes gives the garage and gameplay builders
 * their numbers and names. gameSaveOptions stands apart: it touches no engine and only returns a
 * filled options value. Types need to be registered before scene data that names them is read.
 */
#include "scenes/game_scenes.h"

#include "ads/watch_ad_vehicle2.h"
#include "customisation/car_accessories.h"
#include "customisation/color_changer.h"
#include "customisation/police_panel.h"
#include "customisation/police_siren.h"
#include "customisation/vehicle_camera.h"
#include "customisation/vehicle_controller.h"
#include "garage/camera_zoom.h"
#include "garage/car_select_menu.h"
#include "garage/load_car_selected.h"
#include "garage/menu_wheels.h"
#include "garage/open_links.h"
#include "garage/paint_but_press.h"
#include "garage/rotate.h"
#include "garage/tuning_but_press.h"
#include "hud/dashboard_display.h"
#include "hud/dashboard_inputs.h"
#include "hud/dashboard_speed_text.h"
#include "hud/driver_controls.h"
#include "hud/rear_view.h"
#include "hud/return_to_garage.h"
#include "hud/small_pieces.h"
#include "hud/speed_unit_setting.h"
#include "hud/views.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/render_types.h"
#include "platform/store/sqlite_backend.h"
#include "platform/ui/animator.h"
#include "platform/ui/tab_pages.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_manager.h"
#include "scenes/gameplay_scene.h"
#include "scenes/garage_scene.h"
#include "scenes/police_hud.h"
#include "scenes/shop_look.h"
#include "state/cash.h"
#include "state/graphics_settings.h"
#include "state/sound_settings.h"
#include "world/ambulance_jobs.h"
#include "world/car_gets_dirty.h"
#include "world/foot_ball.h"
#include "world/seasons.h"
#include "world/service_points.h"
#include "world/speed_cams.h"
#include "world/time_controller.h"
#include "world/tutorial.h"

namespace gd {

namespace {

// The platform's own types that scene data names.
void registerPlatformTypes(TypeRegistry& t) {
    // The string is what a lookup by name has to match, so renaming a C++ class is harmless here
    // as long as its string stays; changing the string breaks the data that uses it.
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
    t.add<RigidBody>("RigidBody");
    t.add<Animator>("Animator");
    t.add<TabPages>("TabPages");
    t.add<DrivingButton>("DrivingButton");
    // The one entry whose name differs from its class: data says VehicleSettings and gets the
    // VehicleSettingsProxy type. Making the two agree would change the name the data relies on.
    t.add<VehicleSettingsProxy>("VehicleSettings");
    // The audio types are added by their own function, so a new one belongs there and not in this
    // list.
    registerAudioTypes(t);
}

// The wallet, the settings and the garage: browsing, the shops, the presentation.
void registerGarageTypes(TypeRegistry& t) {
    // The two settings components below are created in the driving scene by addSoundSettings and
    // addGraphicsSettings; the grouping in these functions is only for the reader, as all of them
    // fill the same registry.
    t.add<Cash>("Cash");
    t.add<FreeCash>("FreeCash");
    t.add<SoundSettings>("SoundSettings");
    t.add<GraphicsSettings>("GraphicsSettings");
    t.add<CarSelectMenu>("CarSelectMenu");
    t.add<VehicleCamera>("VehicleCamera");
    t.add<TuningButPress>("TuningButPress");
    t.add<PaintButPress>("PaintButPress");
    t.add<WatchADVehicle2>("WatchADVehicle2");
    t.add<LoadCarSelected>("LoadCarSelected");
    // Stands for a whole family of types added elsewhere, which is why no colour changer appears
    // by name in this list.
    registerColorChangers(t);
    t.add<ShopStartUp>("ShopStartUp");
    t.add<SavedLookOnSpawn>("SavedLookOnSpawn");
    t.add<CameraZoom>("CameraZoom");
    t.add<MenuWheels>("MenuWheels");
    t.add<Rotate>("Rotate");
    t.add<OpenLinks>("OpenLinks");
    t.add<LinksMenu>("LinksMenu");
}

// What the car carries: the game's controller, its lamps, plate, beacon and siren, its dirt.
void registerCarTypes(TypeRegistry& t) {
    // A component new to the car needs its line here before scene data can name it; adding the
    // class alone does not make it known to the registry.
    t.add<VehicleController>("VehicleController");
    t.add<PoliceSiren>("PoliceSiren");
    t.add<LedController>("LedController");
    t.add<LicensePlate>("LicensePlate");
    t.add<ActivateGirofar>("ActivateGirofar");
    t.add<CabinLightsScript>("CabinLightsScript");
    t.add<AssignFlare>("AssignFlare");
    t.add<ActivateBackCamCAR>("ActivateBackCamCAR");
    t.add<CarGetsDirty>("CarGetsDirty");
    t.add<CarLightsAtNight>("CarLightsAtNight");
}

// The driving screen: dashboard, controls, views and the small pieces.
void registerHudTypes(TypeRegistry& t) {
    // Several of these are also attached directly in code with addComponent, as the minimap and
    // pause menu do. That route uses the C++ type, while this list serves the lookup by name.
    t.add<DashboardDisplay>("DashboardDisplay");
    t.add<DashboardInputs>("DashboardInputs");
    t.add<SpeedTextAnchor>("SpeedTextAnchor");
    t.add<SpeedUnitSetting>("SpeedUnitSetting");
    t.add<MobileControlScheme>("MobileControlScheme");
    t.add<SliderPedals>("SliderPedals");
    t.add<SetGearbox>("SetGearbox");
    t.add<HornButton>("HornButton");
    t.add<CruiseControl>("CruiseControl");
    t.add<InteriorIndicators>("InteriorIndicators");
    t.add<TransmitIndic>("TransmitIndic");
    t.add<ActiateBackCamUI>("ActiateBackCamUI");
    t.add<Interior>("Interior");
    t.add<ReturnToGarage>("ReturnToGarage");
    t.add<MirrorTheCam>("MirrorTheCam");
    t.add<PhotoMode>("PhotoMode");
    t.add<FollowGPS>("FollowGPS");
    t.add<MinimapMarkers>("MinimapMarkers");
    t.add<PauseScript>("PauseScript");
    // Spelled exactly as the class is, lower-case t included; the strings here follow the code's
    // own spelling, so correcting one alone would part it from its users.
    t.add<Distancetravelled>("Distancetravelled");
    t.add<FPSDisplay>("FPSDisplay");
    t.add<PlayEmoji>("PlayEmoji");
    t.add<discanv>("discanv");
    t.add<DisableFPSCont>("DisableFPSCont");
    t.add<Screenshotter>("Screenshotter");
    t.add<SirenTrigger>("SirenTrigger");
    t.add<PoliceControlsGate>("PoliceControlsGate");
    t.add<CheckPolice>("CheckPolice");
    t.add<ActivateButWithstring>("ActivateButWithstring");
}

// The world's activities on the map.
void registerWorldTypes(TypeRegistry& t) {
    // Names keep their underscores and capitals, as in PickPatient_UI and Foot_ball further down,
    // because the string is the key and a near match is a different key.
    t.add<SpeedCams>("SpeedCams");
    t.add<ShowJobs>("ShowJobs");
    t.add<Pickjob>("Pickjob");
    t.add<PickPatient>("PickPatient");
    t.add<PickPatient_UI>("PickPatient_UI");
    t.add<DropOffArea>("DropOffArea");
    t.add<FuelStation>("FuelStation");
    t.add<RepairCar>("RepairCar");
    t.add<ServiceZone>("ServiceZone");
    t.add<CarWash>("CarWash");
    t.add<FallingWater>("FallingWater");
    t.add<ChangeSeasons>("ChangeSeasons");
    t.add<TimeController>("TimeController");
    t.add<Tutorial>("Tutorial");
    t.add<DisableButWithString>("DisableButWithString");
    t.add<TutorialOverlay>("TutorialOverlay");
    t.add<Foot_ball>("Foot_ball");
}

}  // namespace

void registerGameTypes(Engine& engine) {
    // Bound by reference so that the groups below fill the engine's own registry; a plain auto
    // would ask for a copy, and the entries would be lost with it.
    auto& t = engine.types();
    registerPlatformTypes(t);
    registerGarageTypes(t);
    registerCarTypes(t);
    registerHudTypes(t);
    registerWorldTypes(t);
}

void registerGameScenes(Engine& engine) {
    // The builders are handed over as functions, not called here. The number and the name both
    // identify a scene, so code that loads by either depends on these pairs: 0 is the garage, 1 is
    // the drive.
    engine.scenes().add(0, "CarSelection", buildGarageScene);
    engine.scenes().add(1, "Gameplay", buildGameplayScene);
}

SqliteOptions gameSaveOptions() {
    SqliteOptions options;
    // The odometer writes its total at every physics step: a commit each time wrote about
    // 250 KB/s to the phone's flash. Its commits wait up to 5 s for company instead, so a
    // killed game may lose the last 5 s of distance; anything else the player does, a pause,
    // a scene change and leaving the game commit it at once.
    options.deferrableKeys = {kDistanceKey};
    // The wait applies to the distance key alone, as the only entry in deferrableKeys. A longer
    // wait means fewer commits but more distance lost when the game is killed. A further key
    // should join only if losing its last 5 seconds is acceptable.
    options.deferral = std::chrono::seconds(5);
    return options;
}

}  // namespace gd
