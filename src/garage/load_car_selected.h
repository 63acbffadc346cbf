#pragma once

#include <array>
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"
#include "state/car_slots.h"

namespace gd {

/// Creates the player's car in the gameplay scene: the slot saved under "carsel", at
/// `SpawnPos`, with its saved upgrades, police mode and steering-wheel picture.
class LoadCarSelected final : public ComponentT<LoadCarSelected> {
  public:
    PerSlot<ObjectRef> Veh;  ///< car templates, Veh[1] .. Veh[13]
    ObjectRef obj;           ///< the car created for this drive
    ObjectRef SpawnPos;
    ObjectRef UI_Steering;          ///< the on-screen steering wheel
    PerSlot<std::string> Steering;  ///< steering pictures by slot ("Logan_Steering"...)

    void start() override;
    static void describe(TypeBuilder<LoadCarSelected>& t);
};

}  // namespace gd
