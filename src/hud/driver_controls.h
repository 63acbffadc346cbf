// The driver's choices and momentary controls on the driving screen: pedal style, gearbox, horn,
// cruise control and the cabin's indicator lamps.
#pragma once

#include <array>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"
#include "platform/ui/widgets.h"

namespace gd {

class AudioSource;
class CarController;

/// Switches between tap-button pedals and sliding pedals, remembered under "SliderPed".
class SliderPedals final : public ComponentT<SliderPedals> {
  public:
    ObjectRef Gas, Brake;                ///< the tap-button throttle and brake
    ObjectRef GradualGas, GradualBrake;  ///< the sliding throttle and brake
    ObjectRef SliderPedalONBut;          ///< switches to sliding pedals
    ObjectRef SliderPedalOFFBut;         ///< switches back to tap buttons

    /// Sliding pedals, saved.
    void SetSliderPedals();
    /// Tap-button pedals, saved.
    void SetNormalPedals();

    void start() override;
    void update() override;
    static void describe(TypeBuilder<SliderPedals>& t);

  private:
    void showSliders(bool sliders);
    Sequence restorePedals();
};

/// Manual or automatic gearbox, remembered under "gearboxtype" and applied to the vehicle
/// package's `useAutomaticGear`; also the manual gearbox's shift buttons.
class SetGearbox final : public ComponentT<SetGearbox> {
  public:
    ObjectRef Gearbox_Manual;    ///< the manual gearbox's controls
    ObjectRef Gearbox_Auto;      ///< the automatic gearbox's controls
    ObjectRef ManualGearboxBut;  ///< selects the manual gearbox
    ObjectRef AutoGearboxBut;    ///< selects the automatic gearbox

    /// The player shifts, saved.
    void SetManualGearbox();
    /// The car shifts by itself, saved.
    void SetAutoGearbox();
    /// One gear up or down on the player's car (the manual gearbox's buttons).
    void ShiftUp();
    void ShiftDown();  ///< one gear down

    void start() override;
    static void describe(TypeBuilder<SetGearbox>& t);

  private:
    void applyManual();
    void applyAuto();
};

/// The horn button: sounds the player's car's chosen horn ("Car<k>Horn") while held.
class HornButton final : public ComponentT<HornButton>, public PointerHandler {
  public:
    bool buttonPressed = false;    ///< held now
    ObjectRef HornSound;           ///< the object whose audio source plays the horn (the car's)
    std::array<ClipPtr, 5> horns;  ///< the clips of horns 1..5

    void onPointerDown() override;
    void onPointerUp() override;

    void start() override;
    static void describe(TypeBuilder<HornButton>& t);

  private:
    AudioSource* source();
};

/// Cruise control on and off for the scene's car.
class CruiseControl final : public ComponentT<CruiseControl> {
  public:
    /// The car holds its current speed.
    void CruiseControlON();
    /// The car's top speed comes back and the throttle is released.
    void CruiseControlOFF();
    static void describe(TypeBuilder<CruiseControl>& t);
};

/// The cabin's blinking indicator lamps. Each press also sets the player's car's own
/// `indicatorsOn`, so the lamps outside and on the dashboard blink with these.
class InteriorIndicators final : public ComponentT<InteriorIndicators> {
  public:
    ObjectRef TruckIndicatorLeft, TruckIndicatorRight;  ///< the cabin's lamps
    bool leftindicator = false, rightindicator = false,
         allindicators = false;  ///< left, right and hazard blinking asked for

    /// Left blinking on or off (right goes off).
    void IndicatorLeft();
    /// Right blinking on or off (left goes off).
    void IndicatorRight();
    /// Hazard blinking on or off; left and right keep their flags.
    void Hazard();

    void update() override;
    static void describe(TypeBuilder<InteriorIndicators>& t);

  private:
    Sequence blink();
    void lamp(const ObjectRef& r, bool on);
    void tellCar();
    bool m_heldLeft = false, m_heldRight = false, m_heldHazard = false;
};

/// What the indicator buttons call: forwards to the scene's InteriorIndicators.
class TransmitIndic final : public ComponentT<TransmitIndic> {
  public:
    void left();    ///< IndicatorLeft
    void right();   ///< IndicatorRight
    void hazard();  ///< Hazard
    static void describe(TypeBuilder<TransmitIndic>& t);
};

}  // namespace gd
