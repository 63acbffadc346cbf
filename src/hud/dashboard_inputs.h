// The dashboard's gauge inputs: the player's car's state as plain values, and the needles.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"
#include "platform/vehicle/car_controller.h"

namespace gd {

/// A screen needle's picture points straight up; at rest it points at its dial's scale start, this
/// many degrees anticlockwise from the top, and its value turns it clockwise from there. (A needle
/// only as wide as itself, not a dial-sized square, is what keeps the dashboard's pixels cheap.)
constexpr float kNeedleRestDegrees = 135.0f;

/// Miles per kilometre, for the gauges and texts that show MPH.
constexpr float kMilesPerKm = 0.62f;

/// Copies the player's car's state every frame into plain values for the dashboard's texts, turns
/// the gauge needles and sets the fuel bar. Every scene reference is optional.
class DashboardInputs final : public ComponentT<DashboardInputs> {
  public:
    float RPM = 0.0f;
    float KMH = 0.0f;
    int direction = 1;  ///< 1 forward
    float Gear = 0.0f;  ///< 0 for the first forward gear
    bool changingGear = false;
    bool NGear = false;
    bool ABS = false;
    bool ESP = false;
    bool Park = false;        ///< the handbrake is pulled
    bool Headlights = false;  ///< low or high beam
    CarController::IndicatorsOn indicators = CarController::IndicatorsOn::Off;

    ObjectRef RPMNeedle;
    ObjectRef KMHNeedle;
    ObjectRef TurboGauge;
    ObjectRef TurboNeedle;
    ObjectRef NOSGauge;
    ObjectRef NOSNeedle;
    ObjectRef HeatGauge;
    ObjectRef HeatNeedle;
    ObjectRef FuelGauge;
    ObjectRef FuelNeedle;
    ObjectRef FuelBar;   ///< scaled horizontally by the fuel left
    ObjectRef FuelText;  ///< a label: the fuel level and "%"

    void update() override;
    static void describe(TypeBuilder<DashboardInputs>& t);

  private:
    void followFeatures(const CarController& car);
    void copyValues(const CarController& car);
    void turnNeedles(const CarController& car);
    void showFuel(const CarController& car);
};

/// `value` to the nearest whole number, as the dashboard's texts show numbers ("0" format).
std::string wholeNumber(float value);

}  // namespace gd
