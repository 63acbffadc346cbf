#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace gd {

/// Shows the driving screen's siren controls only for a car whose police equipment is on
/// ("Car<k>PoliceActive" 1 for the slot saved under "carsel"), and hides them otherwise.
class PoliceControlsGate final : public ComponentT<PoliceControlsGate> {
  public:
    ObjectRef controls;
    void start() override;
    void onCloned(const CloneMap& map) override;
};

}  // namespace gd
