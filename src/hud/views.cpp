/*
 * Controls what the driver sees: a mirrored camera, photo mode, the map camera with its markers,
 * and the pause menu. The map camera follows whichever object carries the player tag, and the
 * markers project world positions through a camera onto a round map. Photo mode and the pause menu
 * switch panels on and off and keep no mode flag of their own; they read the state back from
 * whether the back button or the menu is visible. Pausing works through the time scale, which has
 * to be restored before leaving the scene.
 */
#include "hud/views.h"

#include <algorithm>
#include <cmath>

// Euler angle extraction lives among glm's extensions.
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "hud/dashboard_display.h"
#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/render_types.h"
#include "platform/store/save_store.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/car_controller.h"

namespace gd {

namespace {

constexpr const char* kPatientIconObjectTag = "PatientIcon";

// Asks for activity in the hierarchy, so a panel under a hidden parent counts as hidden, as does
// an unset reference.
bool shown(const ObjectRef& r) {
    const GameObject* o = r.get();
    return o && o->activeInHierarchy();
}

// The engine's Euler angles (yaw about y, then pitch about x, then roll about z), each in 0..360.
glm::vec3 eulerDegrees(const glm::quat& q) {
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    glm::extractEulerAngleYXZ(glm::mat4_cast(q), yaw, pitch, roll);
    // fmod keeps the sign, so a negative angle needs a full turn added: -30 becomes 330.
    auto wrap = [](float radians) {
        const float d = std::fmod(glm::degrees(radians), 360.0f);
        return d < 0.0f ? d + 360.0f : d;
    };
    // Extraction yields yaw first, but the vector is ordered by axis: x pitch, y yaw, z roll.
    return {wrap(pitch), wrap(yaw), wrap(roll)};
}

// Multiplies in the same yaw, pitch, roll order that eulerDegrees takes apart; changing one
// without the other breaks the round trip. A vector is rolled first, then pitched, then yawed.
glm::quat fromEulerDegrees(const glm::vec3& e) {
    return glm::angleAxis(glm::radians(e.y), glm::vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(e.x), glm::vec3(1, 0, 0)) *
           glm::angleAxis(glm::radians(e.z), glm::vec3(0, 0, 1));
}

}  // namespace

// --- mirror ---

void MirrorTheCam::awake() { m_camera = Ref<Camera>(gameObject().getComponent<Camera>()); }

// Rebuilds the projection each frame, so changes to the aspect or to flipHorizontal take effect.
// The reset drops the matrix set last frame; a flip on top of a flip would cancel out.
void MirrorTheCam::onPreCull() {
    Camera* cam = m_camera.get();
    if (!cam) return;
    cam->resetProjectionMatrix();
    const glm::vec3 flip(flipHorizontal ? -1.0f : 1.0f, 1.0f, 1.0f);
    // The scale stands on the right, so it acts in view space before projection: a point at x = 2
    // is drawn where x = -2 would be. With no flip it is the identity.
    cam->setProjectionMatrix(cam->projectionMatrix(cam->aspect) * glm::scale(glm::mat4(1.0f), flip));
}

// Mirroring one axis reverses the winding of triangles, so without this the front faces would be
// culled and the back faces drawn. onPostRender sets it back after the camera has rendered.
void MirrorTheCam::onPreRender() {
    if (Camera* cam = m_camera.get()) cam->invertCulling = flipHorizontal;
}

void MirrorTheCam::onPostRender() {
    if (Camera* cam = m_camera.get()) cam->invertCulling = false;
}

void MirrorTheCam::describe(TypeBuilder<MirrorTheCam>& t) {
    t.field("flipHorizontal", &MirrorTheCam::flipHorizontal);
}

// --- photo mode ---

void PhotoMode::freezeCar(bool frozen) {
    theCar = ObjectRef(scene().findWithTag(kPlayerTag));
    GameObject* car = theCar.get();
    if (!car) return;
    // A kinematic body is not moved by forces or gravity, so the car stays where it is until
    // ExitPhotoMode calls this with false.
    if (auto* body = car->getComponent<RigidBody>()) body->setKinematic(frozen);
}

void PhotoMode::EnterPhotoMode() {
    if (auto* display = scene().first<DashboardDisplay>())
        display->SetDisplayType(DashboardDisplay::DisplayType::Off);
    setShown(OptionsPanel, false);
    setShown(Dashboard, false);
    setShown(ControllerDashboard, false);
    setShown(EnterExitCanvas, false);
    // Also marks photo mode as on: lateUpdate tests this button's visibility.
    setShown(BackButton, true);
    freezeCar(true);
    setShown(Interact, false);
}

void PhotoMode::ExitPhotoMode() {
    if (auto* display = scene().first<DashboardDisplay>())
        display->SetDisplayType(DashboardDisplay::DisplayType::Full);
    // Hidden on the way out as well as on the way in, so leaving leads back to the driving screen
    // and not to the options.
    setShown(OptionsPanel, false);
    setShown(Dashboard, true);
    setShown(ControllerDashboard, true);
    setShown(EnterExitCanvas, true);
    setShown(BackButton, false);
    freezeCar(false);
    setShown(Interact, true);
}

void PhotoMode::lateUpdate() {
    // Repeated each frame, so the canvas does not stay up if something shows it during photo mode.
    if (shown(BackButton)) setShown(EnterExitCanvas, false);
}

void PhotoMode::describe(TypeBuilder<PhotoMode>& t) {
    t.op("EnterPhotoMode", [](PhotoMode& c) { c.EnterPhotoMode(); });
    t.op("ExitPhotoMode", [](PhotoMode& c) { c.ExitPhotoMode(); });
}

// --- map camera ---

void FollowGPS::awake() { setEnabled(true); }

void FollowGPS::lateUpdate() {
    GameObject* car = scene().findWithTag(kPlayerTag);
    target = ObjectRef(car);
    if (!car) return;
    GameObject& self = gameObject();
    const glm::vec3 targetEuler = eulerDegrees(car->rotation());
    const float wantedAngle = targetEuler.z;
    const float wantedHeight = car->position().y + height;
    const float currentAngle = eulerDegrees(self.rotation()).x;
    const float currentHeight = self.position().y;
    const float dt = static_cast<float>(time().deltaTime);

    // Takes the short way round the circle: from 90 to 350 the difference is 260, which becomes
    // -100.
    float difference = std::fmod(wantedAngle - currentAngle, 360.0f);
    if (difference < 0.0f) difference += 360.0f;
    if (difference > 180.0f) difference -= 360.0f;
    const float angle = currentAngle + difference * std::clamp(currentAngle * dt, 0.0f, 1.0f);
    // Closes a share of the height gap each frame: damping 2 at 0.02 s covers 4 percent. The clamp
    // stops a long frame from overshooting.
    const float newHeight =
        currentHeight + (wantedHeight - currentHeight) * std::clamp(heightDamping * dt, 0.0f, 1.0f);

    // Only the yaw moves the forward vector, since a roll about z leaves (0, 0, 1) alone. An angle
    // of 90 gives (1, 0, 0), so the camera sits at the given distance towards -x.
    const glm::quat offset = fromEulerDegrees({0.0f, angle, angle});
    glm::vec3 position = car->position() - distance * (offset * glm::vec3(0, 0, 1));
    position.y = newHeight;
    self.setPosition(position);
    // Pitch 90 turns the forward axis straight down. The roll makes the camera's up axis (sin yaw,
    // 0, cos yaw), so at a car yaw of 90 it points along +x and the map turns with the car.
    self.setRotation(fromEulerDegrees({90.0f, 0.0f, -targetEuler.y}));
}

void FollowGPS::describe(TypeBuilder<FollowGPS>& t) {
    t.field("distance", &FollowGPS::distance);
    t.field("height", &FollowGPS::height);
    t.field("heightDamping", &FollowGPS::heightDamping);
    t.value("pitch", [](const FollowGPS& c) { return eulerDegrees(c.gameObject().rotation()).x; });
}

// --- minimap markers ---

void MinimapMarkers::place(GameObject& marker, GameObject* world, bool keepOnRim) {
    Camera* cam = mapCamera.get();
    auto* rect = marker.getComponent<UiRect>();
    // Without a camera, a rectangle or an object to mark, the marker is hidden rather than left at
    // its last place.
    if (!cam || !rect || !world) {
        if (marker.activeSelf()) marker.setActive(false);
        return;
    }
    const glm::vec3 vp = cam->worldToViewportPoint(world->position(), cam->aspect);
    // Viewport coordinates run from 0 to 1 with the centre at 0.5. With radius 100, (0.75, 0.5)
    // lands at (50, 0).
    glm::vec2 at = (glm::vec2(vp) - 0.5f) * 2.0f * radius;
    // Leaves room for half the marker's width: radius 100 and width 20 give 90, so a marker at
    // (300, 0) is pulled in to (90, 0) and keeps its direction.
    const float rim = radius - rect->size.x / 2;
    if (keepOnRim && glm::length(at) > rim) at *= rim / glm::length(at);
    // Tested after the pull to the rim, so a marker kept there stays visible while others beyond
    // the radius are hidden.
    const bool inside = glm::length(at) <= radius;
    if (marker.activeSelf() != inside) marker.setActive(inside);
    rect->position = at;
}

void MinimapMarkers::lateUpdate() {
    if (GameObject* arrow = player.get()) place(*arrow, scene().findWithTag(kPlayerTag));
    for (const Mark& m : places)
        if (GameObject* icon = m.icon.get()) place(*icon, m.place.get());
    // A patient may wait kilometres away: the rim shows which way to drive.
    if (GameObject* icon = patient.get()) place(*icon, scene().findWithTag(kPatientIconObjectTag), true);
}

void MinimapMarkers::describe(TypeBuilder<MinimapMarkers>& t) { t.field("radius", &MinimapMarkers::radius); }

// --- pause ---

// A paused game may be left in the background and killed there: what waits to be saved goes now.
void PauseScript::Paused() {
    time().timeScale = 0.0;
    store().commitNow();
}

void PauseScript::PausedMenu() {
    Paused();
    setShown(Interact, false);
}

void PauseScript::Resumed() { time().timeScale = 1.0; }

void PauseScript::ResumedMenu() {
    time().timeScale = 1.0;
    setShown(Interact, true);
}

void PauseScript::OpenMenu() {
    PausedMenu();
    setShown(PauseMenu, true);
}

// Closes the options too, so they are not left on screen over the running game.
void PauseScript::CloseMenu() {
    setShown(OptionsPanel, false);
    setShown(PauseMenu, false);
    ResumedMenu();
}

// Toggles: a second call hides the panel again.
void PauseScript::ShowOptions() { setShown(OptionsPanel, !shown(OptionsPanel)); }

void PauseScript::ToGarage() {
    // Comes before the load so that a time scale of 0 is not carried into the garage.
    Resumed();
    engine().loadScene(0);
}

void PauseScript::update() {
    const InputState& in = engine().input();
    // Read once, before either branch changes the menu. The pause key wins if focus is lost in the
    // same frame, and losing focus only ever opens the menu.
    const bool open = shown(PauseMenu);
    if (in.pressed("pause")) {
        if (open)
            CloseMenu();
        else
            OpenMenu();
    } else if (in.pressed("focuslost") && !open) {
        OpenMenu();
    }
}

void PauseScript::describe(TypeBuilder<PauseScript>& t) {
    t.op("Paused", [](PauseScript& c) { c.Paused(); });
    t.op("PausedMenu", [](PauseScript& c) { c.PausedMenu(); });
    t.op("Resumed", [](PauseScript& c) { c.Resumed(); });
    t.op("ResumedMenu", [](PauseScript& c) { c.ResumedMenu(); });
    t.op("OpenMenu", [](PauseScript& c) { c.OpenMenu(); });
    t.op("CloseMenu", [](PauseScript& c) { c.CloseMenu(); });
    t.op("ShowOptions", [](PauseScript& c) { c.ShowOptions(); });
    t.op("ToGarage", [](PauseScript& c) { c.ToGarage(); });
}

}  // namespace gd
