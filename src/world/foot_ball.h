#pragma once

#include "platform/core/component.h"
#include "platform/core/types.h"

namespace gd {

/// The map's ball: its body stays frozen until anything enters the trigger volume on its
/// object, then physics moves it (the car pushes it) for the rest of the scene.
class Foot_ball final : public ComponentT<Foot_ball> {
  public:
    void onTriggerEnter(Collider&) override;

    static void describe(TypeBuilder<Foot_ball>& t);
};

}  // namespace gd
