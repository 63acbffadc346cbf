#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

class VehicleController;

/// A speed-camera volume: every entry judges the player's car afresh against each band whose
/// flag is set, and pays with a popup or shows the too-slow notice, for two seconds each.
class SpeedCams final : public ComponentT<SpeedCams> {
  public:
    Ref<VehicleController> targetVehicle;
    bool speedcam_80 = false;
    bool speedcam_140 = false;
    bool speedcam_200 = false;
    ObjectRef TooSlowText;
    ObjectRef Cashtext;

    void start() override;
    /// Whatever entered, the player's car is judged.
    void onTriggerEnter(Collider&) override;

    /// Starts reward tier `tier` (0..3): popup, credit, and the popup hidden after 2 s.
    void reward(int tier);
    /// Starts the too-slow notice for 2 s.
    void tooSlow();

    static void describe(TypeBuilder<SpeedCams>& t);

  private:
    void judge(float lower, float upper, int ownTier, int nextTier);
    Sequence rewardSequence(int tier);
    Sequence tooslowanim();
};

}  // namespace gd
