#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

class Camera;

/// Pinch and scroll-wheel zoom of a camera, and dragging it about unless the camera is a vehicle
/// camera (which orbits on a drag of its own). Acts only in the garage and the gameplay scene;
/// while driving, a held pedal leaves the view alone so that a thumb on a pedal never zooms.
class CameraZoom final : public ComponentT<CameraZoom> {
  public:
    glm::vec3 touchStart{0.0f};  ///< the world point under the pointer when the press began
    float zoomOutMin = 1.0f;     ///< smallest field of view, degrees
    float zoomOutMax = 8.0f;     ///< largest field of view, degrees
    ObjectRef Cam;               ///< the camera zoomed and panned
    bool vehiclecam = false;     ///< dragging does not pan
    ObjectRef GasBut, BrakeBut, HandbrakeBut;

    void lateUpdate() override;
    /// Narrows the field of view by `increment` degrees, within the limits.
    void zoom(float increment);

    static void describe(TypeBuilder<CameraZoom>& t);

  private:
    bool pedalHeld() const;
    Camera* camera() const;
    glm::vec3 pointerWorldPoint(const Camera& cam) const;
};

}  // namespace gd
