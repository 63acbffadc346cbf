#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/types.h"

namespace gd {

struct Material;
struct Texture;

/// The player's car's dirt timer: 300 s of game time after the car is created, or after its
/// last wash, its model's dirt material shows the dirt picture. Dirt is all or nothing and never
/// saved. The materials are shared assets: every body drawn with one gets dirty with it.
class CarGetsDirty final : public ComponentT<CarGetsDirty> {
  public:
    std::shared_ptr<Texture> Dirt;             ///< the dirt picture
    std::shared_ptr<Material> T1mat;           ///< dirt material of the T1 model
    std::shared_ptr<Material> T5mat;           ///< dirt material of the T5 model
    std::shared_ptr<Material> Sprintermat;     ///< dirt material of the sprinter model
    std::shared_ptr<Material> IvecoDailymat;   ///< dirt material of the ivecodaily model
    std::shared_ptr<Material> FordTransitmat;  ///< dirt material of the fordtransit model
    std::shared_ptr<Material> UAZmat;          ///< dirt material of the UAZ model
    std::shared_ptr<Material> AmarokMat;       ///< dirt material of the Amarok model
    bool T1 = false;                           ///< this car is the T1 model
    bool T5 = false;                           ///< this car is the T5 model
    bool sprinter = false;                     ///< this car is the sprinter model
    bool fordtransit = false;                  ///< this car is the fordtransit model
    bool UAZ = false;                          ///< this car is the UAZ model
    bool ivecodaily = false;                   ///< this car is the ivecodaily model
    bool Amarok = false;                       ///< this car is the Amarok model

    /// The car is created clean and its timer starts.
    void awake() override;
    /// After a wash: the car is clean and the 300 s count afresh.
    void Reset();

    /// `Reset` and the seven dirt sequences as operations; flags, materials and the picture as
    /// fields.
    static void describe(TypeBuilder<CarGetsDirty>& t);

  private:
    void startTimer();
    void cleanAll();
    Sequence getsDirty(std::shared_ptr<Material> CarGetsDirty::*material);
};

}  // namespace gd
