#include "scenes/garage_presentation.h"

#include "content/meshes.h"
#include "content/ui_kit.h"
#include "garage/camera_zoom.h"
#include "garage/open_links.h"
#include "garage/rotate.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/render_types.h"
#include "platform/ui/widgets.h"

namespace gd {

namespace {

// The garage camera starts at 50 degrees; the views both scenes share lie inside too.
constexpr float kZoomMin = 30.0f;
constexpr float kZoomMax = 75.0f;

// The sign stands in a back corner of the showroom, in view of the camera's starting angle.
constexpr glm::vec3 kSignBase{6.5f, 0.0f, -6.0f};
constexpr float kSignHeight = 2.8f;
constexpr glm::vec3 kSignBoard{2.6f, 0.9f, 0.08f};

// The LINKS control sits in the right column between the free-cash advert and the arrow, clear
// of the garage's other controls at every window shape.
constexpr ui::Place kLinksButtonPlace{{1, 1}, {-150, -290}, {240, 80}};
constexpr glm::vec2 kLinksPanelSize{560.0f, 600.0f};
// Opaque: the sign and the car behind would otherwise show through the captions.
constexpr glm::vec4 kPanelColor{0.08f, 0.09f, 0.12f, 0.97f};
constexpr glm::vec2 kLinkButtonSize{460.0f, 80.0f};
constexpr float kFirstLinkY = -150.0f;
constexpr float kLinkStep = 92.0f;

struct LinkControl {
    const char* name;
    const char* caption;
    const char* op;
};
constexpr LinkControl kLinks[] = {
    {"PrivacyPolicyBut", "PRIVACY POLICY", "OpenPrivacyPolicy"},
    {"MoreGamesBut", "MORE GAMES", "OpenMoreGames"},
    {"FacebookBut", "FACEBOOK", "OpenFB"},
    {"InstagramBut", "INSTAGRAM", "OpenInstagram"},
    {"YouTubeBut", "YOUTUBE", "OpenYouTube"},
};

void addZoom(Scene& scene) {
    auto& zoom = scene.createObject("CameraZoom").addComponent<CameraZoom>();
    zoom.Cam = ObjectRef(scene.find("GarageCam"));
    zoom.zoomOutMin = kZoomMin;
    zoom.zoomOutMax = kZoomMax;
    zoom.vehiclecam = true;  // a drag orbits the camera round the car
}

void addSpinningSign(Scene& scene) {
    GameObject& room = *scene.find("GarageRoom");
    GameObject& pole = scene.createObject("SignPole", &room);
    pole.setLocalPosition(kSignBase);
    auto& poleMesh = pole.addComponent<MeshRenderer>();
    poleMesh.mesh = std::make_shared<Mesh>();
    meshes::addCylinderY(*poleMesh.mesh, {0, 0, 0}, 0.06f, kSignHeight - kSignBoard.y / 2, 12);
    poleMesh.materials = {meshes::material("SignPole", {0.55f, 0.56f, 0.6f, 1}, 0.8f)};

    GameObject& sign = scene.createObject("SpinningSign", &pole);
    sign.setLocalPosition({0, kSignHeight, 0});
    auto& board = sign.addComponent<MeshRenderer>();
    board.mesh = meshes::box(kSignBoard);
    auto face = meshes::material("SignFace", {0.98f, 0.62f, 0.12f, 1}, 0.4f);
    face->emission = {0.35f, 0.2f, 0.03f};
    board.materials = {face};
    // The name on both faces, so it reads whichever way the board has turned.
    for (float side : {1.0f, -1.0f}) {
        GameObject& text = scene.createObject(side > 0 ? "SignTextFront" : "SignTextBack", &sign);
        text.setLocalPosition({0, 0, side * (kSignBoard.z / 2 + 0.01f)});
        text.setLocalEulerDegrees({0, side > 0 ? 180.0f : 0.0f, 0});
        auto& mesh = text.addComponent<TextMesh>();
        mesh.text = "GARAGE DRIVE";
        mesh.characterSize = 0.36f;
        mesh.color = {0.08f, 0.09f, 0.12f, 1};
    }
    sign.addComponent<Rotate>();
}

void addLinksMenu(Scene& scene) {
    GameObject& hud = *scene.find("GarageCanvas");
    auto& links = scene.createObject("OpenLinks").addComponent<OpenLinks>();
    auto& menu = scene.createObject("LinksMenu").addComponent<LinksMenu>();

    GameObject& panel =
        ui::panel(scene, hud, "LinksPanel", {{0.5f, 0.5f}, {0, 0}, kLinksPanelSize}, kPanelColor);
    ui::label(scene, panel, "Title", {{0.5f, 1}, {0, -60}, {400, 60}}, "LINKS", 44, TextAlign::Center,
              ui::kAccent);
    GameObject& close =
        ui::button(scene, panel, "CloseLinksBut", {{1, 1}, {-50, -50}, {70, 70}}, "X", ui::kButtonOnPanel);
    ui::buttonOf(close).bind(menu, "ToggleLinks");
    float y = kFirstLinkY;
    for (const LinkControl& link : kLinks) {
        GameObject& b = ui::button(scene, panel, link.name, {{0.5f, 1}, {0, y}, kLinkButtonSize},
                                   link.caption, ui::kButtonOnPanel);
        ui::buttonOf(b).bind(links, link.op);
        y -= kLinkStep;
    }
    panel.hide();
    menu.LinksPanel = ObjectRef(panel);

    GameObject& open = ui::button(scene, hud, "LinksBut", kLinksButtonPlace, "LINKS");
    ui::buttonOf(open).bind(menu, "ToggleLinks");
}

}  // namespace

void addGaragePresentation(Scene& scene) {
    addZoom(scene);
    addSpinningSign(scene);
    addLinksMenu(scene);
}

}  // namespace gd
