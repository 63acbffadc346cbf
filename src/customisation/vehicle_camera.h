#pragma once

#include "platform/core/types.h"
#include "platform/vehicle/car_camera.h"

namespace gd {

/// The game's vehicle camera. In the garage (`MenuCam`) it starts from a fixed angle in front
/// of the car, keeps a low height, never swings back by itself, and snaps back to that angle
/// whenever another car is put on display. While driving it remembers the chase or cockpit
/// view under "cam" and narrows the cockpit view to 45 degrees.
class VehicleCamera final : public ComponentT<VehicleCamera, CarCamera> {
  public:
    /// The garage's camera; set by the scene, never changed.
    bool MenuCam = false;
    /// An orbit reset of the garage camera is pending.
    bool resetorbit = true;
    /// The field of view saved when the hood view is entered.
    float currentcamfov = 0.0f;

    /// Runs the whole start-up set-up again and shows the car from the starting angle.
    void resetmenucam();
    /// Holds the starting yaw for 0.1 s, then lets the player orbit.
    Sequence resettheorbit();
    /// Entering the cockpit view: saves the field of view, then narrows it to 45 degrees.
    Sequence changecameraunu();

    void lateUpdate() override;

    static void describe(TypeBuilder<VehicleCamera>& t);

  protected:
    void onSetUp() override;
    bool usesAutomaticOrbitReset() const override { return !MenuCam; }
    void afterOrbitStep() override;
    void onViewChosen(Mode mode) override;
    bool acceptsViewInput() const override { return !MenuCam && changeViewOnInput; }

  private:
    void checkInterior();
};

}  // namespace gd
