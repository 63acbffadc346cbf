#include "scenes/driving_views.h"

#include <memory>
#include <string>

#include "content/ui_kit.h"
#include "garage/load_car_selected.h"
#include "hud/views.h"
#include "platform/core/scene.h"
#include "platform/render/render_types.h"

namespace gd {

namespace {

constexpr glm::vec4 kFrame{0.05f, 0.05f, 0.06f, 1.0f};
constexpr float kRearBorder = 6.0f;
// Left of VIEW in the top row (VIEW's centre is 120 from the row's right end, 200 wide).
constexpr float kPauseButtonX = -350.0f;
constexpr float kPhotoButtonX = -580.0f;
constexpr glm::vec2 kTopButtonSize{200.0f, 90.0f};
// The minimap at the right edge under the wallet; round, so its corners show the world.
constexpr glm::vec2 kMinimapAt{-175.0f, -225.0f};
constexpr float kMinimapSize = 210.0f;
constexpr float kMinimapBorder = 6.0f;
constexpr int kMapPixels = 256;
constexpr float kMapHeight = 120.0f;   // above every building, under the far plane
constexpr float kMapHalfSpan = 70.0f;  // metres from the map's centre to its edge
// Every other frame: at full speed the map moves under a pixel a frame, so the picture looks as
// smooth at 30 a second and the saved half of a second view goes to the road.
constexpr int kMapDrawEvery = 2;
// The car's own parts, posts and lamps, each a draw of its own, would not show at 0.5 m a pixel
// under the car's arrow: the map leaves out what is smaller than this radius (metres).
constexpr float kMapSmallestDrawn = 3.0f;
constexpr float kMapHeightDamping = 4.0f;  // per second: the map follows a jump or a ramp softly
constexpr glm::vec2 kIconSize{56.0f, 56.0f};
// The stopped notice moves left of the minimap, which took its place.
constexpr glm::vec2 kStoppedAt{-520.0f, -280.0f};
constexpr float kMenuColumnX = 300.0f;  // from the left edge, clear of the options panel
constexpr glm::vec2 kMenuButtonSize{360.0f, 110.0f};

// The rear camera on every car's template mirrors its picture.
void mirrorRearCameras(Scene& scene) {
    GameObject* spawnerObj = scene.find("LoadCarSelected");
    auto* spawner = spawnerObj ? spawnerObj->getComponent<LoadCarSelected>() : nullptr;
    if (!spawner) return;
    for (const ObjectRef& car : spawner->Veh)
        if (GameObject* t = car.get())
            if (GameObject* cam = t->findChild("Back_Cam"))
                cam->addComponent<MirrorTheCam>().flipHorizontal = true;
}

// A dark frame round the rear picture, so its sky does not run into the real one above it.
void frameRearView(Scene& scene) {
    GameObject* panel = scene.find("BackCam_RenderTex");
    if (!panel) return;
    auto* image = panel->getComponent<Image>();
    auto* rect = panel->getComponent<UiRect>();
    const glm::vec2 size = rect->size;
    GameObject& picture = ui::panel(scene, *panel, "RearPicture",
                                    {{0.5f, 0.5f}, {0, 0}, size - 2.0f * kRearBorder}, {1, 1, 1, 1});
    auto* pictureImage = picture.getComponent<Image>();
    pictureImage->texture = image->texture;
    pictureImage->raycastTarget = false;
    pictureImage->cornerRadius = image->cornerRadius;
    image->texture = nullptr;
    image->color = kFrame;
}

GameObject& topButton(Scene& scene, const std::string& name, float x, const std::string& caption,
                      Component& target, const std::string& op) {
    GameObject& top = *scene.find("TopButtons");
    GameObject& b = ui::button(scene, top, name, {{1, 0.5f}, {x, 0}, kTopButtonSize}, caption);
    ui::buttonOf(b).bind(target, op);
    return b;
}

void addMinimap(Scene& scene) {
    auto texture = std::make_shared<Texture>();
    texture->width = kMapPixels;
    texture->height = kMapPixels;
    texture->repeat = false;

    GameObject& camObj = scene.createObject("MapCamera");
    auto& cam = camObj.addComponent<Camera>();
    cam.orthographic = true;
    cam.orthographicSize = kMapHalfSpan;
    cam.farClip = kMapHeight * 2.0f;
    cam.targetTexture = texture;
    cam.targetSize = {kMapPixels, kMapPixels};
    cam.drawEvery = kMapDrawEvery;
    cam.smallestDrawn = kMapSmallestDrawn;
    auto& gps = camObj.addComponent<FollowGPS>();
    gps.distance = 0.0f;  // the car at the map's centre, under its arrow
    gps.height = kMapHeight;
    gps.heightDamping = kMapHeightDamping;
    camObj.setLocalPosition({0, kMapHeight, 0});

    GameObject& hud = *scene.find("Dashboard");
    const float outer = kMinimapSize + 2.0f * kMinimapBorder;
    GameObject& frame = ui::panel(scene, hud, "Minimap", {{1, 1}, kMinimapAt, {outer, outer}}, kFrame);
    frame.getComponent<Image>()->cornerRadius = outer / 2;
    frame.getComponent<Image>()->raycastTarget = false;
    GameObject& map = ui::panel(scene, frame, "MinimapPicture",
                                {{0.5f, 0.5f}, {0, 0}, {kMinimapSize, kMinimapSize}}, {1, 1, 1, 1});
    map.getComponent<Image>()->texture = texture;
    map.getComponent<Image>()->cornerRadius = kMinimapSize / 2;
    map.getComponent<Image>()->raycastTarget = false;

    auto& markers = map.addComponent<MinimapMarkers>();
    markers.mapCamera = Ref<Camera>(cam);
    markers.radius = kMinimapSize / 2;
    // The speed cameras are built before the views: each icon marks its camera's volume.
    const char* limits[] = {"80", "140", "200"};
    for (int i = 0; i < 3; ++i) {
        GameObject& icon = ui::panel(scene, map, std::string("MapSpeedCam") + limits[i],
                                     {{0.5f, 0.5f}, {0, 0}, kIconSize}, {0.85f, 0.1f, 0.1f, 1});
        icon.getComponent<Image>()->cornerRadius = kIconSize.x / 2;
        icon.getComponent<Image>()->raycastTarget = false;
        ui::label(scene, icon, "Caption", {{0.5f, 0.5f}, {0, 0}, kIconSize}, limits[i], 24);
        markers.places.push_back(
            {ObjectRef(icon), ObjectRef(scene.find(std::string("SpeedCam") + limits[i]))});
    }
    // The map turns with the car, so its arrow always points up.
    GameObject& arrow = ui::label(scene, map, "MapPlayer", {{0.5f, 0.5f}, {0, 0}, {60, 60}}, "\u25B2", 50,
                                  TextAlign::Center, ui::kAccent);
    markers.player = ObjectRef(arrow);
}

void moveStoppedNotice(Scene& scene) {
    GameObject* notice = scene.find("EnterExitNotice");
    if (!notice) return;
    auto* rect = notice->getComponent<UiRect>();
    rect->anchorMin = rect->anchorMax = {1, 1};
    rect->position = kStoppedAt;
}

GameObject& menuButton(Scene& scene, GameObject& menu, const std::string& name, int row,
                       const std::string& caption) {
    return ui::button(scene, menu, name, {{0, 0.5f}, {kMenuColumnX, 150.0f - 150.0f * row}, kMenuButtonSize},
                      caption);
}

void addPauseMenu(Scene& scene, GameObject& canvas) {
    auto& pause = scene.createObject("PauseScript").addComponent<PauseScript>();
    pause.Interact = ObjectRef(scene.find("Interact"));
    pause.OptionsPanel = ObjectRef(scene.find("OptionsPanel"));
    GameObject& menu = ui::fullScreen(scene, canvas, "PauseMenu", {0, 0, 0, 0.55f});
    ui::label(scene, menu, "Title", {{0, 0.5f}, {kMenuColumnX, 300}, {kMenuButtonSize.x, 90}}, "PAUSED", 64,
              TextAlign::Center, ui::kAccent);
    ui::buttonOf(menuButton(scene, menu, "ResumeBut", 0, "RESUME")).bind(pause, "CloseMenu");
    ui::buttonOf(menuButton(scene, menu, "PauseGarageBut", 1, "GARAGE")).bind(pause, "ToGarage");
    ui::buttonOf(menuButton(scene, menu, "OptionsBut", 2, "OPTIONS")).bind(pause, "ShowOptions");
    menu.hide();
    pause.PauseMenu = ObjectRef(menu);
    topButton(scene, "PauseBut", kPauseButtonX, "PAUSE", pause, "OpenMenu");
}

void addPhotoMode(Scene& scene, GameObject& canvas) {
    auto& photo = scene.createObject("PhotoMode").addComponent<PhotoMode>();
    photo.OptionsPanel = ObjectRef(scene.find("OptionsPanel"));
    photo.Dashboard = ObjectRef(scene.find("Dashboard"));
    photo.ControllerDashboard = ObjectRef(scene.find("ControllerDashboard"));
    photo.EnterExitCanvas = ObjectRef(scene.find("EnterExitCanvas"));
    photo.Interact = ObjectRef(scene.find("Interact"));
    GameObject& back = ui::button(scene, canvas, "BackButton", {{0, 1}, {140, -60}, kTopButtonSize}, "BACK");
    ui::buttonOf(back).bind(photo, "ExitPhotoMode");
    back.hide();
    photo.BackButton = ObjectRef(back);
    topButton(scene, "PhotoBut", kPhotoButtonX, "PHOTO", photo, "EnterPhotoMode");
}

}  // namespace

void addDrivingViews(Scene& scene) {
    mirrorRearCameras(scene);
    frameRearView(scene);
    addMinimap(scene);
    moveStoppedNotice(scene);
    // Over the HUD and the driving controls, under the options panel the pause menu opens.
    GameObject& canvas = ui::canvas(scene, "ViewsCanvas", 5);
    addPhotoMode(scene, canvas);
    addPauseMenu(scene, canvas);
}

}  // namespace gd
