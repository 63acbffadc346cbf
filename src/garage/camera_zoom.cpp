/*
 * Zooms a camera by changing its field of view and pans it by moving its object, once a frame
 * after the ordinary updates. Pinch and scroll wheel both go through zoom, which holds the limits;
 * a drag compares the world point stored at the press with the one now under the pointer.
 */
#include "garage/camera_zoom.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/render/render_types.h"
#include "platform/vehicle/driving_controls.h"

namespace gd {

namespace {

// Compared exactly with the scene's name, so a renamed scene loses zoom and pan until this matches
// again.
constexpr const char* kGameplayScene = "Gameplay";
constexpr const char* kGarageScene = "CarSelection";
// Degrees of field of view per pixel the two fingers spread apart.
constexpr float kPinchDegreesPerPixel = 0.005f;

}  // namespace

void CameraZoom::lateUpdate() {
    const std::string& sceneName = scene().name();
    if (sceneName == kGameplayScene) {
        if (pedalHeld()) return;
    } else if (sceneName != kGarageScene) {
        return;
    }
    Camera* cam = camera();
    if (!cam) return;
    const InputState& in = engine().input();
    if (in.pointerPressed) touchStart = pointerWorldPoint(*cam);
    if (in.touches.size() == 2) {
        const Touch& t0 = in.touches[0];
        const Touch& t1 = in.touches[1];
        // Subtracting each finger's last movement gives the previous distance. Spreading from 200
        // to 300 pixels yields 100 × 0.005 = 0.5 degrees, so the view narrows by that much.
        const float before = glm::length((t0.position - t0.deltaPosition) - (t1.position - t1.deltaPosition));
        const float now = glm::length(t0.position - t1.position);
        zoom((now - before) * kPinchDegreesPerPixel);
    } else if (in.pointerHeld && !vehiclecam) {
        // Keeps the world point first touched under the finger.
        GameObject& camObj = cam->gameObject();
        // Moving the camera shifts the point under the pointer too, so the offset is measured anew
        // each frame.
        camObj.setPosition(camObj.position() + (touchStart - pointerWorldPoint(*cam)));
    }
    // Runs without scrolling as well: an increment of 0 still pulls the field of view inside the
    // limits.
    zoom(in.scrollWheel);
}

void CameraZoom::zoom(float increment) {
    // std::clamp requires that zoomOutMin is not above zoomOutMax.
    if (Camera* cam = camera())
        cam->fieldOfView = std::clamp(cam->fieldOfView - increment, zoomOutMin, zoomOutMax);
}

bool CameraZoom::pedalHeld() const {
    for (const ObjectRef* r : {&GasBut, &BrakeBut, &HandbrakeBut})
        if (const GameObject* o = r->get())
            if (const DrivingButton* b = o->getComponent<DrivingButton>(); b && b->pressing) return true;
    return false;
}

Camera* CameraZoom::camera() const {
    GameObject* o = Cam.get();
    return o ? o->getComponent<Camera>() : nullptr;
}

// The point on the near plane under the pointer (window pixels, origin top-left).
glm::vec3 CameraZoom::pointerWorldPoint(const Camera& cam) const {
    const InputState& in = engine().input();
    // At least one pixel each way, so an empty window cannot cause a division by zero.
    const glm::vec2 size = glm::max(glm::vec2(in.screenSize), glm::vec2(1.0f));
    // Viewport y grows upwards, hence the flip: pointer (960, 270) in a 1920 × 1080 window becomes
    // (0.5, 0.75).
    const glm::vec3 viewport{in.pointer.x / size.x, 1.0f - in.pointer.y / size.y, cam.nearClip};
    return cam.viewportToWorldPoint(viewport, cam.aspect);
}

void CameraZoom::describe(TypeBuilder<CameraZoom>& t) {
    t.field("zoomOutMin", &CameraZoom::zoomOutMin);
    t.field("zoomOutMax", &CameraZoom::zoomOutMax);
    t.field("vehiclecam", &CameraZoom::vehiclecam);
    // The driven camera's view, so a script can see the clamp at work.
    t.value("fieldOfView", [](const CameraZoom& z) {
        const Camera* cam = z.camera();
        return cam ? static_cast<double>(cam->fieldOfView) : 0.0;
    });
}

}  // namespace gd
