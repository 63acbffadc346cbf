// Keeps the world-space speed text over the player's car.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

/// Places its object above the player's car, turned to face `viewer`, so the speed the
/// dashboard writes into its text mesh floats over the car.
class SpeedTextAnchor final : public ComponentT<SpeedTextAnchor> {
  public:
    ObjectRef viewer;     ///< the camera the text faces
    float height = 2.4f;  ///< metres above the car's origin
    void lateUpdate() override;
    static void describe(TypeBuilder<SpeedTextAnchor>&) {}
};

}  // namespace gd
