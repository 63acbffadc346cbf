#include "scenes/world_tutorial.h"

#include "content/ui_kit.h"
#include "garage/camera_zoom.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "world/foot_ball.h"
#include "world/tutorial.h"

namespace gd {

namespace {

// The card sits a little left of the middle and above the gauges, clear of the steering wheel,
// the pedals and the notices in the right column, so a player can drive off while reading it.
constexpr ui::Place kCardPlace{{0.5f, 0.5f}, {-100, 60}, {860, 500}};
constexpr float kCardTextWidth = 800.0f;
constexpr float kCardFirstLineY = -150.0f;
constexpr float kCardLineStep = 105.0f;
// Opaque, so the road behind does not show through the words.
constexpr glm::vec4 kCardColor{0.08f, 0.09f, 0.12f, 0.97f};
// The driving views' fields of view (the chase view's 60, the hood view's 45) lie inside.
constexpr float kTutorialZoomMin = 30.0f;
constexpr float kTutorialZoomMax = 75.0f;
// A touch volume a little larger than the ball, lifted so that it clears the ground the ball
// rests on: the ground itself must not count as a touch.
constexpr float kBallTouchRadius = 0.75f;
constexpr glm::vec3 kBallTouchCentre{0.0f, 0.2f, 0.0f};

struct CardLine {
    const char* name;
    const char* text;
};
constexpr CardLine kCardLines[] = {
    {"SteerText", "STEER with the wheel at the bottom left,\nor with A and D"},
    {"PedalsText", "GAS and BRAKE: the pedals at the bottom right,\nor W and S"},
    {"CashText", "CASH: drive fast past a speed camera,\nor take an ambulance job at the hospital"},
};

void addTutorialCard(Scene& scene) {
    GameObject& canvas = *scene.find("WorldCanvas");
    GameObject& card = ui::button(scene, canvas, "TutorialPanel", kCardPlace, "", kCardColor);
    ui::label(scene, card, "TitleText", {{0.5f, 1}, {0, -60}, {kCardTextWidth, 70}}, "HOW TO DRIVE", 54,
              TextAlign::Center, ui::kAccent);
    float y = kCardFirstLineY;
    for (const CardLine& line : kCardLines) {
        ui::label(scene, card, line.name, {{0.5f, 1}, {0, y}, {kCardTextWidth, 90}}, line.text, 32);
        y -= kCardLineStep;
    }
    ui::label(scene, card, "CloseText", {{0.5f, 0}, {0, 40}, {kCardTextWidth, 50}}, "TAP TO CLOSE", 30,
              TextAlign::Center, ui::kAccent);
    ui::buttonOf(card).bind(card.addComponent<TutorialOverlay>(), "Dismiss");
    // Seen on an earlier run: the card never shows again.
    card.addComponent<DisableButWithString>().thenameofint = "Tutorial_int";
    scene.createObject("Tutorial").addComponent<Tutorial>();
}

void addDrivingZoom(Scene& scene) {
    auto& zoom = scene.createObject("CameraZoom").addComponent<CameraZoom>();
    zoom.Cam = ObjectRef(scene.find("MainCamera"));
    zoom.zoomOutMin = kTutorialZoomMin;
    zoom.zoomOutMax = kTutorialZoomMax;
    zoom.vehiclecam = true;  // a drag orbits the camera round the car
    zoom.GasBut = ObjectRef(scene.find("GasBut"));
    zoom.BrakeBut = ObjectRef(scene.find("BrakeBut"));
    zoom.HandbrakeBut = ObjectRef(scene.find("HandbrakeBut"));
}

void addBallTouch(Scene& scene) {
    GameObject& ball = *scene.find("Ball");
    auto& touch = ball.addComponent<SphereCollider>();
    touch.setRadius(kBallTouchRadius);
    touch.setCenter(kBallTouchCentre);
    touch.setTrigger(true);
    ball.addComponent<Foot_ball>();
}

}  // namespace

void addTutorialZoomAndBall(Scene& scene) {
    addTutorialCard(scene);
    addDrivingZoom(scene);
    addBallTouch(scene);
}

}  // namespace gd
