#pragma once

#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace gd {

class Camera;

/// The vehicle package's camera: follows (or orbits) the player's car in one of several views.
/// Games extend it by subclassing and overriding the `on…` hooks.
class CarCamera : public Component {
  public:
    /// The views, in the order the camera cycles through them.
    enum class Mode { TPS = 0, FPS = 1, WHEEL = 2, FIXED = 3, CINEMATIC = 4, TOP = 5 };

    /// The car followed; when empty, the first active object tagged "Player".
    ObjectRef target;
    Mode cameraMode = Mode::TPS;  ///< the view in use

    // Third-person view.
    float TPSDistance = 6.0f;  ///< metres behind the car
    float TPSHeight = 2.0f;    ///< metres above the car's origin
    float TPSPitch = 8.0f;     ///< degrees the view looks down
    /// 1 looks from behind the car, -1 from in front of it.
    int direction = 1;

    // Orbit: the player drags to turn the view around the car.
    bool useOrbitInTPSCameraMode = true;
    float orbitX = 0.0f;  ///< yaw, degrees
    float orbitY = 0.0f;  ///< pitch, degrees
    float minOrbitY = -5.0f;
    float maxOrbitY = 70.0f;
    float orbitXSpeed = 0.25f;  ///< degrees per pixel dragged
    float orbitYSpeed = 0.15f;
    float orbitSmooth = 10.0f;  ///< how fast the view eases toward the orbit angles (per second)
    /// Seconds without orbit input before the view swings back behind a moving car.
    float orbitResetDelay = 2.0f;
    /// Speed from which the automatic orbit reset applies, km/h.
    float orbitResetSpeed = 25.0f;

    /// Views this camera offers (a car may lack a hood or wheel view).
    bool useFPS = true, useWHEEL = true, useFIXED = true, useCINEMATIC = true, useTOP = true;
    /// The player's "camera" input moves to the next view.
    bool changeViewOnInput = true;

    /// Runs the camera's set-up again (the garage calls this for each car it displays).
    void setUp();
    /// Moves to the next view this camera offers.
    void ChangeCamera();
    /// Switches to a view.
    void ChangeCamera(Mode mode);
    /// The field of view of the camera on this object (0 when there is none).
    float fieldOfView() const;
    void setFieldOfView(float degrees);
    /// Angles the view has eased to so far.
    glm::vec2 smoothedOrbit() const { return m_orbitSmoothed; }
    /// Seconds since the player last turned the orbit.
    float orbitIdleTime() const { return m_orbitIdle; }
    /// Speed of the followed car in km/h as this camera sees it (its body's motion).
    float targetSpeed() const { return m_targetSpeed; }

    void awake() override;
    void lateUpdate() override;

  protected:
    CarCamera() = default;
    CarCamera(const CarCamera&) = default;

    /// After the package's own set-up.
    virtual void onSetUp() {}
    /// After a view was chosen.
    virtual void onViewChosen(Mode) {}
    /// Whether the package wraps the yaw and swings the orbit back by itself.
    virtual bool usesAutomaticOrbitReset() const { return true; }
    /// After every orbit step (the orbit has eased this frame).
    virtual void afterOrbitStep() {}
    /// After the camera has placed itself for this frame.
    virtual void afterCameraStep() {}
    /// Whether the player's "camera" input changes the view now.
    virtual bool acceptsViewInput() const { return changeViewOnInput; }

    GameObject* followed() const;

  private:
    void orbitStep();
    void place();
    bool offers(Mode m) const;

    glm::vec2 m_orbitSmoothed{0.0f};
    float m_orbitIdle = 0.0f;
    float m_targetSpeed = 0.0f;
    glm::vec3 m_lastTargetPos{0.0f};
    bool m_haveLast = false;
    glm::vec3 m_fixedPosition{0.0f};
    bool m_cameraHeld = false;
};

}  // namespace gd
