#pragma once

#include <memory>
#include <string>

#include "platform/ads/ads_service.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

struct Material;
struct Texture;

/// Switches the map between its summer and winter looks by giving five shared materials the
/// season's pictures. Winter is unlocked once, for good, by a rewarded advert; the season chosen
/// last is applied again whenever the scene starts.
class ChangeSeasons final : public ComponentT<ChangeSeasons>, public AdsLoadListener, public AdsShowListener {
  public:
    std::shared_ptr<Material> RoadMaterial, GrassMaterial, Tree1, Tree2, Bush;
    std::shared_ptr<Texture> Road_Tex_SUMMER, Road_Tex_WINTER;
    std::shared_ptr<Texture> Grass_Tex_SUMMER, Grass_Tex_WINTER;
    std::shared_ptr<Texture> Tree1_Summer, Tree1_Winter;
    std::shared_ptr<Texture> Tree2_Summer, Tree2_Winter;
    std::shared_ptr<Texture> Bush_Summer, Bush_Winter;
    std::string gameId;
    std::string mySurfacingId = "rewardedVideo";
    bool testMode = false;
    ObjectRef UnlockWinterPanel;  ///< the lock over the winter control, with the unlock control
    int unlockwinter = 0;         ///< mirror of the saved "unlockwinter"
    int season = 0;               ///< mirror of the saved "season": 0 never chosen, 1 summer, 2 winter

    /// The summer pictures, saved as the season chosen.
    void SetSummer();
    /// The winter pictures, saved as the season chosen. The lock is the panel, not this.
    void SetWinter();
    /// Shows the rewarded advert that unlocks winter.
    void UnlockWinter();

    void start() override;
    void onShowComplete(const std::string& placement, ShowCompletionState state) override;

    static void describe(TypeBuilder<ChangeSeasons>& t);

  private:
    void apply(bool winter);
};

}  // namespace gd
