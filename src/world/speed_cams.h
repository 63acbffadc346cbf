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
    Ref<VehicleController> targetVehicle;  ///< the car judged; looked up again at every entry
    bool speedcam_80 = false;              ///< judges the 80..140 km/h band
    bool speedcam_140 = false;             ///< judges the 140..200 km/h band
    bool speedcam_200 = false;             ///< judges the 200..250 km/h band
    ObjectRef TooSlowText;                 ///< the notice, shared by every camera
    ObjectRef Cashtext;                    ///< the popup whose label names the amount paid

    /// Finds the player's car.
    void start() override;
    /// Whatever entered, the player's car is judged.
    void onTriggerEnter(Collider&) override;

    /// Starts reward tier `tier` (0..3): popup, credit, and the popup hidden after 2 s.
    void reward(int tier);
    /// Starts the too-slow notice for 2 s.
    void tooSlow();

    /// The five sequences as operations, and the three flags as fields.
    static void describe(TypeBuilder<SpeedCams>& t);

  private:
    void judge(float lower, float upper, int ownTier, int nextTier);
    Sequence rewardSequence(int tier);
    Sequence tooslowanim();
};

}  // namespace gd
