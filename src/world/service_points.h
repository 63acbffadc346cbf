#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

class RigidBody;
class VehicleController;

/// A fuel-station volume: its panel shows while anything is inside. Fuel is never used up, so
/// the station only tells the driver so.
class FuelStation final : public ComponentT<FuelStation> {
  public:
    ObjectRef RefillPanel;  ///< the station's panel

    /// Whatever entered, the panel shows.
    void onTriggerEnter(Collider&) override;
    /// Whatever left, the panel hides, even with the car still inside.
    void onTriggerExit(Collider&) override;
};

/// The repair control's partner: asks the car's package to undo every dent, free of charge.
class RepairCar final : public ComponentT<RepairCar> {
  public:
    Ref<VehicleController> targetVehicle;  ///< the car repaired; looked up at every repair

    /// Raises the first car's repair flag; without a car it does nothing.
    void RepairTheCar();

    /// `RepairTheCar` as an operation.
    static void describe(TypeBuilder<RepairCar>& t);
};

/// Shows an object while the player's car is inside this volume: the repair control at the
/// repair point.
class ServiceZone final : public ComponentT<ServiceZone> {
  public:
    ObjectRef Shown;  ///< the control offered at this place

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
};

/// A car-wash volume: offers a free wash to the player's car, which then stands still for 6 s
/// under running water and comes out clean.
class CarWash final : public ComponentT<CarWash> {
  public:
    ObjectRef Water;         ///< the running water, shown only during a wash
    ObjectRef CarWashPanel;  ///< the panel with the wash control

    /// The player's car arriving opens the panel; nothing else does.
    void onTriggerEnter(Collider& other) override;
    /// The player's car leaving closes it.
    void onTriggerExit(Collider& other) override;
    /// The wash control: hides the panel and starts `washing`.
    void WashIT();

    /// `WashIT` and the `washing` sequence as operations.
    static void describe(TypeBuilder<CarWash>& t);

  private:
    Sequence washing();
    RigidBody* playerBody();
};

/// Streaks of water falling from the car wash's spray bar, drawn as one mesh rebuilt every
/// frame while shown. Game time drives it, so a paused game holds the water still.
class FallingWater final : public ComponentT<FallingWater> {
  public:
    glm::vec3 area{6.0f, 4.6f, 9.0f};  ///< width, fall height and length of the curtain, metres
    int columns = 10;                  ///< streaks across
    int rows = 8;                      ///< streaks along
    float fallSpeed = 7.0f;            ///< metres a second

    /// Moves every streak down to where it is now.
    void update() override;
};

}  // namespace gd
