#pragma once

#include "platform/core/handle.h"
#include "platform/core/types.h"
#include "platform/vehicle/car_controller.h"

namespace gd {

/// The player's car as the game sees it: the package's car plus tuning levels, cruise control,
/// engine on/off, the reverse-gear camera, the enter/exit canvas rule and unlimited fuel.
class VehicleController final : public ComponentT<VehicleController, CarController> {
  public:
    float oldspeedmax = 0.0f;  ///< configured top speed, km/h
    float orgtorque = 0.0f;    ///< configured maximum engine torque
    float orgbrake = 0.0f;     ///< configured brake torque
    float orgsound = 0.0f;     ///< configured maximum engine sound volume
    float cammars = 0.0f;      ///< reverse camera: 0 off, 1 requested, 2 on
    ObjectRef EnterExitCanvas;
    bool enterExitCanvasReady = false;  ///< the canvas follows the speed from now on

    /// The tag the enter/exit canvas carries in the gameplay scene.
    static constexpr const char* kEnterExitCanvasTag = "EnterExitCanvas";

    /// Tuning levels: each sets its field from the value saved at creation.
    void ecu(int level);
    void turbo(int level);    ///< torque from `orgtorque`
    void brakes(int level);   ///< brake torque from `orgbrake`
    void exhaust(int level);  ///< engine volume from `orgsound`
    /// Holds the current speed.
    void ActivateCruiseControl();
    /// Releases cruise control.
    void DisableCruiseControl();
    /// Starts (true, delayed) or stops (false, at once) the engine.
    void SetEngine(bool state) override;
    /// Switches the rear view according to `cammars`.
    void CameraMarsarier();
    /// Finds the canvas, waits a second, then lets the speed rule run.
    Sequence findEnterExitCanvas();

    void awake() override;
    void update() override;

    static void describe(TypeBuilder<VehicleController>& t);

  protected:
    void onGearboxStep() override;
    void onGearChangeEnd() override;

  private:
    bool m_cruiseHeld = false;
};

}  // namespace gd
