#include "scenes/gameplay_scene.h"

#include <cmath>
#include <string>

#include "cars/car_catalogue.h"
#include "content/game_sounds.h"
#include "content/meshes.h"
#include "content/textures.h"
#include "content/ui_kit.h"
#include "customisation/car_accessories.h"
#include "customisation/police_panel.h"
#include "customisation/vehicle_camera.h"
#include "customisation/vehicle_controller.h"
#include "garage/load_car_selected.h"
#include "hud/rear_view.h"
#include "hud/return_to_garage.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_library.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/render_types.h"
#include "platform/ui/immediate_gui.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_manager.h"
#include "scenes/car_template.h"
#include "scenes/driving_cameras.h"
#include "scenes/driving_controls.h"
#include "scenes/driving_dashboard.h"
#include "scenes/driving_hud.h"
#include "scenes/driving_small.h"
#include "scenes/driving_views.h"
#include "scenes/gameplay_map.h"
#include "scenes/police_hud.h"
#include "scenes/shop_look.h"
#include "scenes/world_jobs.h"
#include "scenes/world_seasons.h"
#include "scenes/world_service.h"
#include "scenes/world_tutorial.h"

namespace gd {

namespace {

constexpr float kRoadWidth = 16.0f;
constexpr float kLoopRadius = 220.0f;  // the bends that close the straight into a loop
// The top row of HUD buttons spans this much of the reference width, centred, so on wide phone
// screens it stays clear of the rounded corners and the camera cut-out.
constexpr float kTopRowWidth = 1900.0f;
constexpr float kCornerButtonWidth = 200.0f;
constexpr float kCornerButtonInset = 120.0f;  // centre of GARAGE / VIEW from the row's ends
// Left edge of GARAGE, from the screen's centre: the column below it lines up with it.
constexpr float kTopRowLeftEdge = -kTopRowWidth / 2 + kCornerButtonInset - kCornerButtonWidth / 2;
constexpr glm::vec2 kCabinColumnSize{260.0f, 420.0f};
// The gauge cluster's room between the steering wheel and the pedals.
constexpr glm::vec2 kGaugesSize{900.0f, 360.0f};

// The drawn field: kilometres of grass a little below the roads, in cells about 200 m wide.
constexpr float kFieldSize = 6000.0f;
constexpr float kFieldTop = -0.01f;
constexpr int kFieldCells = 30;

void buildWorld(Scene& scene) {
    meshes::sunAndSky(scene, {45, -35, 0}, 1.0f, {0.4f, 0.42f, 0.48f});

    // One infinite static plane is the ground everywhere (Bullet's rays against a kilometres-wide
    // box are imprecise enough to miss the wheels' contacts).
    GameObject& ground = scene.createObject("Ground");
    ground.setLocalPosition({0, kGroundHeight, 0});
    ground.addComponent<PlaneCollider>().setFriction(0.9f);
    auto& gr = ground.addComponent<MeshRenderer>();
    // Drawn in cells, not as one quad: a software rasteriser interpolates depth across triangles
    // kilometres wide too coarsely, and from high above the ground then shows through the road.
    gr.mesh = std::make_shared<Mesh>();
    meshes::addGround(*gr.mesh, {0, kFieldTop, 0}, {kFieldSize, kFieldSize}, glm::vec2(1.0f),
                      {kFieldCells, kFieldCells});
    gr.castShadows = false;
    const map::SeasonMaterials season =
        buildMapLook(scene, kGroundHeight, kStraightStart, kStraightEnd, kLoopRadius, kRoadWidth);
    season.grass->textureScale = {600.0f, 600.0f};  // a 10 m tile over the 6 km field
    gr.materials = {season.grass};
    GameObject& road = *scene.find("Road");

    // Distance boards every 250 m along the straight give a sense of speed.
    auto board = meshes::material("Board", {0.95f, 0.75f, 0.1f, 1}, 0.4f);
    for (float z = kStraightStart + 250.0f; z < kStraightEnd; z += 250.0f) {
        GameObject& b = scene.createObject("Board" + std::to_string(static_cast<int>(z)), &road);
        b.setLocalPosition({-kRoadWidth * 0.5f - 3.0f, kGroundHeight, z});
        auto& r = b.addComponent<MeshRenderer>();
        r.mesh = meshes::box({0.2f, 2.0f, 1.2f}, {0, 1.5f, 0});
        r.materials = {board};
    }
}

GameObject& drivingButton(Scene& scene, GameObject& parent, const std::string& name, const ui::Place& place,
                          const std::string& caption, DrivingButton::ButtonType type) {
    // The caption is sized for the button's width: pedals are tall and narrow.
    GameObject& o = ui::button(scene, parent, name, place, "");
    ui::label(scene, o, "Caption", {{0.5f, 0.5f}, {0, 0}, place.size}, caption, place.size.x * 0.2f);
    o.addComponent<DrivingButton>().buttonType = type;
    return o;
}

// Every car slot's template for the spawn to copy, and the spawn itself. `rearView` is the
// picture whichever car is spawned draws its rear camera into.
LoadCarSelected& addCarsAndSpawner(Scene& scene, GameObject& spawn,
                                   const std::shared_ptr<Texture>& rearView) {
    const SoundLibrary& sounds = gameSounds();
    auto& spawner = scene.createObject("LoadCarSelected").addComponent<LoadCarSelected>();
    spawner.SpawnPos = ObjectRef(spawn);
    for (int k = 1; k <= kSlots; ++k) {
        spawner.Veh[static_cast<std::size_t>(k)] =
            ObjectRef(buildCarTemplate(scene, k, CarUse::Drive, rearView, &sounds));
        spawner.Steering[static_cast<std::size_t>(k)] = carRecord(k).steering;
    }
    return spawner;
}

void addPedals(Scene& scene, GameObject& hud) {
    drivingButton(scene, hud, "GasBut", {{1, 0}, {-140, 190}, {190, 300}}, "GAS",
                  DrivingButton::ButtonType::Gas);
    drivingButton(scene, hud, "BrakeBut", {{1, 0}, {-360, 150}, {210, 220}}, "BRAKE",
                  DrivingButton::ButtonType::Brake);
    drivingButton(scene, hud, "HandbrakeBut", {{1, 0}, {-360, 370}, {210, 140}}, "HAND\nBRAKE",
                  DrivingButton::ButtonType::Handbrake);
}

// The steering wheel control, drawn with each car's own wheel picture by the names the spawn
// gives the control.
void addSteeringWheel(Scene& scene, GameObject& hud, LoadCarSelected& spawner) {
    auto& pictures = scene.service<UiPictures>();
    for (int k = 1; k <= kSlots; ++k) {
        const CarRecord& car = carRecord(k);
        const int spokes = car.look.steeringSpokes;
        const bool sporty =
            car.look.style != BodyStyle::SmallSaloon && car.look.style != BodyStyle::SmallElectric;
        const glm::vec3 badge(car.look.paint);
        pictures.addPainted(car.steering, [spokes, badge, sporty] {
            return textures::steeringWheel(spokes, {0.16f, 0.16f, 0.17f}, badge, sporty);
        });
    }
    GameObject& wheel =
        ui::panel(scene, hud, "UI_Steering", {{0, 0}, {260, 260}, {380, 380}}, {1, 1, 1, 0.95f});
    wheel.getComponent<Image>()->picture = carRecord(1).steering;
    wheel.getComponent<Image>()->cornerRadius = 0.0f;
    wheel.addComponent<Button>();
    wheel.addComponent<DrivingButton>().buttonType = DrivingButton::ButtonType::SteeringWheel;
    spawner.UI_Steering = ObjectRef(wheel);
}

void addRearView(Scene& scene, GameObject& hud, const std::shared_ptr<Texture>& rearView) {
    // Far enough down to leave the window's help hint above it readable.
    GameObject& rear = ui::group(scene, hud, "RearView", {{0.5f, 1}, {0, -150}, {480, 220}});
    auto& rearUi = rear.addComponent<ActiateBackCamUI>();
    GameObject& rearPanel =
        ui::panel(scene, rear, "BackCam_RenderTex", {{0.5f, 0.5f}, {0, 0}, {480, 220}}, {1, 1, 1, 1});
    rearPanel.getComponent<Image>()->texture = rearView;
    rearPanel.getComponent<Image>()->raycastTarget = false;
    rearPanel.hide();
    rearUi.BackCam_RenderTex = ObjectRef(rearPanel);
}

void addCabinLights(Scene& scene, GameObject& hud) {
    // The cabin-light column hangs below GARAGE, inset from the screen's edge as the top row is.
    GameObject& cabin =
        ui::group(scene, hud, "CabinLights",
                  {{0.5f, 1}, {kTopRowLeftEdge + kCabinColumnSize.x / 2, -330}, kCabinColumnSize});
    auto& cabinScript = cabin.addComponent<CabinLightsScript>();
    auto& interior = cabin.addComponent<Interior>();
    GameObject& cabinButtons =
        ui::group(scene, cabin, "CabinLightButtons", {{0.5f, 0.5f}, {0, 0}, kCabinColumnSize});
    const char* ops[5] = {"SetRed", "SetBlue", "SetGreen", "SetYellow", "SetOff"};
    const char* captions[5] = {"RED", "BLUE", "GREEN", "YELLOW", "OFF"};
    for (int i = 0; i < 5; ++i) {
        GameObject& b = ui::button(scene, cabinButtons, std::string("Cabin") + captions[i],
                                   {{0.5f, 1}, {0, -45.0f - 82.0f * i}, {260, 70}}, captions[i]);
        ui::buttonOf(b).bind(cabinScript, ops[i]);
    }
    cabinButtons.hide();
    interior.CabinLightButtons = ObjectRef(cabinButtons);
}

// VIEW and GARAGE at the ends of the top row.
void addTopRow(Scene& scene, GameObject& hud, VehicleCamera& vcam) {
    GameObject& top = ui::group(scene, hud, "TopButtons", {{0.5f, 1}, {0, -60}, {kTopRowWidth, 100}});
    GameObject& camBut = ui::button(scene, top, "ChangeCameraBut",
                                    {{1, 0.5f}, {-kCornerButtonInset, 0}, {kCornerButtonWidth, 90}}, "VIEW");
    ui::buttonOf(camBut).bind(vcam, "ChangeCamera");
    auto& back = scene.createObject("ReturnToGarage").addComponent<ReturnToGarage>();
    GameObject& garageBut = ui::button(
        scene, top, "GarageBut", {{0, 0.5f}, {kCornerButtonInset, 0}, {kCornerButtonWidth, 90}}, "GARAGE");
    ui::buttonOf(garageBut).bind(back, "LoadGarage");
}

// The groups the driving screen's pieces hang from: the gauge cluster at the bottom centre, the
// customisation menu, the interaction controls and the options panel (hidden until the pause
// menu opens it), whose rows the pieces with a setting add with `optionRow` (driving_hud.h).
void addHudGroups(Scene& scene, GameObject& hud) {
    ui::group(scene, hud, "Gauges", {{0.5f, 0}, {0, kGaugesSize.y / 2}, kGaugesSize});
    ui::layer(scene, hud, "CustomizationMenu");
    ui::layer(scene, hud, "Interact");
    // The world's panels (jobs, refill, wash, unlocks): over the HUD, under the menus.
    ui::canvas(scene, "WorldCanvas", 3);
    addOptionsPanel(scene);
    addSoundSettings(scene);
    addGraphicsSettings(scene);
}

// The siren switches, over the horn, for a police car only. The car switches its siren on
// when it is created with its police equipment on, so the off control shows first.
void addSirenControls(Scene& scene, GameObject& hud) {
    GameObject& group = ui::group(scene, hud, "SirenControls", {{0, 0}, {260, 605}, {240, 70}});
    auto& trigger = group.addComponent<SirenTrigger>();
    const ui::Place at{{0.5f, 0.5f}, {0, 0}, {240, 70}};
    GameObject& on = ui::button(scene, group, "sirenon", at, "SIREN ON");
    GameObject& off = ui::button(scene, group, "sirenoff", at, "SIREN OFF", ui::kAccent);
    ui::buttonOf(on).bind(trigger, "SirenOn");
    ui::buttonOf(off).bind(trigger, "SirenOff");
    // One key for both: only the shown one reacts.
    for (GameObject* o : {&on, &off}) o->addComponent<ActionShortcut>().action = "siren";
    on.hide();
    trigger.sirenon = ObjectRef(on);
    trigger.sirenoff = ObjectRef(off);
    scene.createObject("PoliceControlsGate").addComponent<PoliceControlsGate>().controls = ObjectRef(group);
}

void addEnterExitNotice(Scene& scene) {
    // The enter/exit package's canvas: shown while the car stands (almost) still. Getting out of
    // the car does not exist yet, so it holds a notice and no control: a button that does nothing
    // would only puzzle the player.
    GameObject& enterExit = ui::canvas(scene, "EnterExitCanvas", 2);
    enterExit.setTag(VehicleController::kEnterExitCanvasTag);
    GameObject& notice = ui::panel(scene, enterExit, "EnterExitNotice", {{1, 0.5f}, {-120, 120}, {200, 80}});
    notice.getComponent<Image>()->raycastTarget = false;
    ui::label(scene, notice, "Caption", {{0.5f, 0.5f}, {0, 0}, {200, 80}}, "STOPPED", 34);
}

}  // namespace

void buildGameplayScene(Scene& scene) {
    buildWorld(scene);
    scene.createObject("VehicleSettings").addComponent<VehicleSettingsProxy>();

    GameObject& spawn = scene.createObject("SpawnPos");
    spawn.setLocalPosition({0, kGroundHeight, kStraightStart + 60.0f});

    GameObject& camObj = scene.createObject("MainCamera");
    camObj.setLocalPosition({0, kGroundHeight + 3.0f, kStraightStart + 50.0f});
    camObj.addComponent<Camera>().fieldOfView = 60.0f;
    camObj.addComponent<AudioListener>();
    auto& vcam = camObj.addComponent<VehicleCamera>();
    vcam.TPSDistance = 6.5f;
    vcam.TPSHeight = 2.0f;

    auto rearView = std::make_shared<Texture>();
    rearView->width = 512;
    rearView->height = 256;
    rearView->repeat = false;
    LoadCarSelected& spawner = addCarsAndSpawner(scene, spawn, rearView);
    scene.createObject("SavedLook").addComponent<SavedLookOnSpawn>();

    // The driving HUD: what the driver reads and the menus on the "Dashboard" canvas, the
    // on-screen driving controls on a canvas of their own so that photo mode and the display
    // types can switch them as one.
    GameObject& hud = ui::canvas(scene, "Dashboard");
    GameObject& controls = ui::layer(scene, ui::canvas(scene, "ControllerDashboard", 1), "ControllerButtons");
    addPedals(scene, controls);
    addSteeringWheel(scene, controls, spawner);
    addRearView(scene, hud, rearView);
    addCabinLights(scene, hud);
    addTopRow(scene, hud, vcam);
    addHudGroups(scene, hud);
    addSpeedCameras(scene, hud);
    addSirenControls(scene, hud);
    addEnterExitNotice(scene);
    addDrivingViews(scene);
    addDriverControls(scene, gameSounds());
    addSmallPieces(scene);
    addDrivingDashboard(scene);
    addSeasonsAndDay(scene);
    addAmbulanceJobs(scene);
    addServicePoints(scene);
    addTutorialZoomAndBall(scene);

    // The plate shows the saved text on the spawned car (the car exists before this starts).
    scene.createObject("LicensePlate").addComponent<LicensePlate>().menu = false;
}

}  // namespace gd
