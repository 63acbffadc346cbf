#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace gd {

/// A car's price on its buy control, drawn in a warning colour while the wallet holds less, so
/// a buy that cannot go through shows why.
class PriceTag final : public ComponentT<PriceTag> {
  public:
    ObjectRef Wallet;                                ///< the object holding the Cash
    std::int32_t price = 0;                          ///< what the car costs
    glm::vec4 normalColor{1.0f};                     ///< while the balance covers the price
    glm::vec4 warningColor{1.0f, 0.0f, 0.0f, 1.0f};  ///< while it does not

    /// Picks the label's colour from this frame's balance.
    void update() override;
};

}  // namespace gd
