#pragma once

#include <string>

#include "platform/ads/ads_service.h"
#include "platform/core/component.h"
#include "platform/core/types.h"

namespace gd {

/// Earns car slot 2 by watching a rewarded advert instead of paying for it.
class WatchADVehicle2 final : public ComponentT<WatchADVehicle2>,
                              public AdsLoadListener,
                              public AdsShowListener {
  public:
    std::string gameId;
    std::string mySurfacingId = "rewardedVideo";
    bool testMode = false;

    /// Shows the advert; the slot unlocks when the show completes.
    void UnlockVeh2();

    void start() override;
    void onShowComplete(const std::string& placement, ShowCompletionState state) override;

    static void describe(TypeBuilder<WatchADVehicle2>& t);
};

}  // namespace gd
