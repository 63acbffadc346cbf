#pragma once

#include "platform/core/component.h"
#include "platform/core/types.h"

namespace gd {

/// The gameplay menu's way back: loads the garage scene (build index 0).
class ReturnToGarage final : public ComponentT<ReturnToGarage> {
  public:
    /// Asks for the garage scene at the end of this frame.
    void LoadGarage();
    static void describe(TypeBuilder<ReturnToGarage>& t);
};

}  // namespace gd
