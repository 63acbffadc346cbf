#pragma once

#include "platform/core/component.h"
#include "platform/core/types.h"

namespace gd {

/// Spins a decorative object (a fan, a sign) by fixed angles every frame, so its speed follows
/// the frame rate.
class Rotate final : public ComponentT<Rotate> {
  public:
    bool blade = false;   ///< also turns a little more about the vertical axis
    bool blade2 = false;  ///< also wobbles a little about the forward axis

    void update() override;

    static void describe(TypeBuilder<Rotate>& t);
};

}  // namespace gd
