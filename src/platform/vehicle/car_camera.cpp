/*
 * Computes where the camera stands and looks each frame from the pose of the followed car. The
 * late update measures the car's speed, turns the view key and pointer drags into a mode and orbit
 * angles, eases the orbit in the two orbiting views, then writes the camera's position and
 * rotation. Raw orbit angles are the goal and the smoothed pair trails them, so placing must come
 * after the orbit step. Subclass hooks run after each stage.
 */
#include "platform/vehicle/car_camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/render/render_types.h"
#include "platform/vehicle/car_controller.h"

namespace gd {

namespace {

// Pitch is applied first, about the camera's own X axis, then yaw about world up, so no roll
// appears. Positive pitch tips the view down: 90 looks straight at the ground.
glm::quat yawPitch(float yawDeg, float pitchDeg) {
    return glm::angleAxis(glm::radians(yawDeg), glm::vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(pitchDeg), glm::vec3(1, 0, 0));
}

// A rotation that looks along `dir` with +Y up (left-handed: +Z forward).
glm::quat lookRotation(const glm::vec3& dir) {
    const float len = glm::length(dir);
    // A direction this short has no usable heading, and dividing by its length could give NaN.
    if (len < 1e-5f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 d = dir / len;
    const float yaw = std::atan2(d.x, d.z);
    // Rounding can push d.y just past 1, where asin returns NaN. The minus is there because
    // positive pitch looks down.
    const float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f));
    return glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(pitch, glm::vec3(1, 0, 0));
}

float yawOf(const glm::quat& q) {
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace

void CarCamera::awake() { setUp(); }

// The smoothed orbit is kept, so the view eases back to zero instead of jumping. Clearing
// m_haveLast stops a move to another car from being measured as speed.
void CarCamera::setUp() {
    direction = 1;
    orbitX = 0.0f;
    orbitY = 0.0f;
    m_orbitIdle = 0.0f;
    m_haveLast = false;
    onSetUp();
}

bool CarCamera::offers(Mode m) const {
    // A car without a cockpit or a wheel-arch camera position does not offer those views.
    const CarController* car = nullptr;
    if (GameObject* o = followed()) car = o->getComponent<CarController>();
    switch (m) {
        case Mode::TPS:
            return true;
        case Mode::FPS:
            return useFPS && (!car || car->offersHoodView);
        case Mode::WHEEL:
            return useWHEEL && (!car || car->offersWheelView);
        case Mode::FIXED:
            return useFIXED;
        case Mode::CINEMATIC:
            return useCINEMATIC;
        case Mode::TOP:
            return useTOP;
    }
    return false;
}

void CarCamera::ChangeCamera() {
    int m = static_cast<int>(cameraMode);
    // Six tries cover every mode, and TPS is always offered, so the loop ends on a valid one. With
    // FPS and WHEEL refused, TPS steps to FIXED.
    for (int i = 0; i < 6; ++i) {
        m = (m + 1) % 6;
        if (offers(static_cast<Mode>(m))) break;
    }
    ChangeCamera(static_cast<Mode>(m));
}

void CarCamera::ChangeCamera(Mode mode) {
    if (!offers(mode)) return;
    cameraMode = mode;
    // The fixed view starts from where the camera stands now; assigning cameraMode directly would
    // skip this.
    if (mode == Mode::FIXED) m_fixedPosition = gameObject().position();
    onViewChosen(mode);
}

float CarCamera::fieldOfView() const {
    auto* cam = gameObject().getComponent<Camera>();
    return cam ? cam->fieldOfView : 0.0f;
}

void CarCamera::setFieldOfView(float degrees) {
    if (auto* cam = gameObject().getComponent<Camera>()) cam->fieldOfView = degrees;
}

GameObject* CarCamera::followed() const {
    if (GameObject* t = target.get(); t && t->activeInHierarchy()) return t;
    return scene().findWithTag(kPlayerTag);
}

void CarCamera::lateUpdate() {
    GameObject* car = followed();
    const float dt = static_cast<float>(time().unscaledDeltaTime);
    if (car) {
        const glm::vec3 p = car->position();
        const float gdt = static_cast<float>(time().deltaTime);
        // Uses scaled time, so a pause (zero delta) keeps the last speed. Moving 0.5 m in 0.02 s
        // is 25 m/s, or 90 km/h.
        if (m_haveLast && gdt > 0.0f) m_targetSpeed = glm::length(p - m_lastTargetPos) / gdt * 3.6f;
        m_lastTargetPos = p;
        m_haveLast = true;
    }

    const InputState& in = engine().input();
    // The device layer's edges are not trusted here: a held key changes the view once.
    const bool cameraHeld = in.held("camera");
    if (cameraHeld && !m_cameraHeld && acceptsViewInput()) ChangeCamera();
    // Updated even when the press was refused, so a key held through a refusal does not fire
    // later.
    m_cameraHeld = cameraHeld;
    const bool orbiting = in.pointerHeld && !in.pointerOverUi && glm::length(in.pointerDelta) > 0.0f;
    if (orbiting && useOrbitInTPSCameraMode) {
        orbitX += in.pointerDelta.x * orbitXSpeed;
        orbitY += in.pointerDelta.y * orbitYSpeed;
        m_orbitIdle = 0.0f;
    } else {
        m_orbitIdle += dt;
    }
    if (cameraMode == Mode::TPS || cameraMode == Mode::CINEMATIC) orbitStep();
    place();
    afterCameraStep();
}

void CarCamera::orbitStep() {
    orbitY = std::clamp(orbitY, minOrbitY, maxOrbitY);
    if (usesAutomaticOrbitReset()) {
        // Keep the yaw in one turn so the view never spins the long way round.
        if (orbitX > 180.0f) {
            // Goal and smoothed yaw shift together, keeping their gap: 190 and 170 become -170 and
            // -190, still 20 apart.
            orbitX -= 360.0f;
            m_orbitSmoothed.x -= 360.0f;
        } else if (orbitX < -180.0f) {
            orbitX += 360.0f;
            m_orbitSmoothed.x += 360.0f;
        }
        if (m_orbitIdle >= orbitResetDelay && m_targetSpeed >= orbitResetSpeed) {
            orbitX = 0.0f;
            orbitY = 0.0f;
        }
    }
    // The cap makes a long frame land on the goal instead of overshooting: 10 * 0.2 s gives 2, cut
    // to 1.
    const float k = std::min(1.0f, orbitSmooth * static_cast<float>(time().unscaledDeltaTime));
    m_orbitSmoothed += (glm::vec2(orbitX, orbitY) - m_orbitSmoothed) * k;
    afterOrbitStep();
}

void CarCamera::place() {
    GameObject* car = followed();
    if (!car) return;
    GameObject& me = gameObject();
    const glm::vec3 p = car->position();
    const glm::quat carRot = car->rotation();
    const float carYaw = yawOf(carRot);
    const CarController* carData = car->getComponent<CarController>();
    switch (cameraMode) {
        case Mode::TPS:
        case Mode::CINEMATIC: {
            const float extra = cameraMode == Mode::CINEMATIC ? static_cast<float>(time().time) * 8.0f : 0.0f;
            const float dist = cameraMode == Mode::CINEMATIC ? TPSDistance * 1.8f : TPSDistance;
            const float yaw = carYaw + (direction < 0 ? 180.0f : 0.0f) + m_orbitSmoothed.x + extra;
            const glm::quat rot = yawPitch(yaw, TPSPitch + m_orbitSmoothed.y);
            const glm::vec3 centre = p + glm::vec3(0, TPSHeight, 0);
            me.setPosition(centre + rot * glm::vec3(0, 0, -dist));
            // Reads the position just set, so the order of these two calls matters.
            me.setRotation(lookRotation(centre - me.position()));
            break;
        }
        case Mode::FPS:
            me.setPosition(p +
                           carRot * (carData ? carData->hoodCameraPosition : glm::vec3(0.0f, 1.25f, 0.1f)));
            me.setRotation(carRot);
            break;
        case Mode::WHEEL:
            me.setPosition(p +
                           carRot * (carData ? carData->wheelCameraPosition : glm::vec3(1.05f, 0.45f, 1.0f)));
            me.setRotation(carRot);
            break;
        case Mode::FIXED:
            // The new spot is about 31 m from the car, well inside the limit, so it holds until
            // the car has driven on.
            if (glm::length(m_fixedPosition - p) > 60.0f)
                m_fixedPosition = p + carRot * glm::vec3(8.0f, 3.0f, 30.0f);  // wait for it ahead
            me.setPosition(m_fixedPosition);
            me.setRotation(lookRotation(p - m_fixedPosition));
            break;
        case Mode::TOP:
            me.setPosition(p + glm::vec3(0, 35.0f, 0));
            // lookRotation would lose the car's heading here, as a vertical direction has no yaw.
            me.setRotation(yawPitch(carYaw, 90.0f));
            break;
    }
}

}  // namespace gd
