#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

class Light;
class VehicleController;

/// The day: turns the sun once round per `secondsInFullDay` of game time and fades it in at
/// sunrise and out at sunset. Every scene start begins at midnight; nothing is saved.
class TimeController final : public ComponentT<TimeController> {
  public:
    Ref<Light> sun;                   ///< the directional light turned and dimmed
    float secondsInFullDay = 120.0f;  ///< more than zero
    float currentTimeOfDay = 0.0f;    ///< 0 midnight, 0.25 sunrise, 0.5 noon, 0.75 sunset
    float timeMultiplier = 1.0f;
    float sunInitialIntensity = 0.0f;  ///< the sun's full daylight intensity, read at the start

    /// Turns and dims the sun for the present time of day.
    void UpdateSun();
    /// The share of full daylight at time of day `t`: dark through the night, a fade of 2 % of a
    /// day at each end of it.
    static float daylight(float t);

    void start() override;
    void update() override;

    static void describe(TypeBuilder<TimeController>& t);
};

/// Switches the player's headlights on when the sun has set and off once it is up again, and
/// lets the rear lamps glow while the headlights are on. Between those moments the lights are
/// the driver's to switch.
class CarLightsAtNight final : public ComponentT<CarLightsAtNight> {
  public:
    Ref<TimeController> day;
    bool dark = false;  ///< the sun gives no light now

    void update() override;

    static void describe(TypeBuilder<CarLightsAtNight>& t);

  private:
    Ref<VehicleController> m_car;  // the car last switched
};

}  // namespace gd
