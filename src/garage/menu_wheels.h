#pragma once

#include "platform/core/component.h"
#include "platform/core/types.h"

namespace gd {

/// Turns a display car's wheel to a fixed yaw when the car comes on display in the garage, so
/// the parked car looks posed rather than dead straight. Each set flag, in declaration order,
/// replaces the wheel's world yaw with its offset plus the wheel's height.
class MenuWheels final : public ComponentT<MenuWheels> {
  public:
    bool leftwheel = false;        ///< +10 degrees
    bool rightwheel = false;       ///< +180
    bool leftwheelb = false;       ///< +180
    bool rightwheelb = false;      ///< +180
    bool rightwheelc = false;      ///< -180
    bool rightwheelabc = false;    ///< +20
    bool rightwheelabccc = false;  ///< +150

    void awake() override;

    static void describe(TypeBuilder<MenuWheels>& t);
};

}  // namespace gd
