#pragma once

#include "platform/core/types.h"
#include "platform/vehicle/car_siren.h"

namespace gd {

/// The package's siren with the game's on/off operations (the police panel's buttons).
class PoliceSiren final : public ComponentT<PoliceSiren, CarSiren> {
  public:
    /// Flashes the red and blue lights in turn.
    void SetSirenOn() { sirenMode = SirenMode::On; }
    /// Fades them out.
    void SetSirenOff() { sirenMode = SirenMode::Off; }
    static void describe(TypeBuilder<PoliceSiren>& t);
};

}  // namespace gd
