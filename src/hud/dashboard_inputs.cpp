/*
 * Takes one reading of the player's car per frame, keeps it in plain fields and moves the gauges
 * to match. When there is no car, or it cannot be controlled or is driven externally, update
 * returns early and the fields and needles hold their last state. copyValues has to run before
 * turnNeedles, which reads the RPM and KMH just stored.
 */
#include "hud/dashboard_inputs.h"

#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/vehicle_manager.h"

namespace gd {

namespace {

// At this scale 7000 rpm turns the needle 250 degrees.
constexpr float kRpmPerDegree = 28.0f;
constexpr float kGaugeSweep = 270.0f;
constexpr float kTurboFull = 30.0f;
constexpr float kNosFull = 100.0f;
constexpr float kHeatFull = 110.0f;

// Positive angles turn clockwise from the needle's rest, as a needle sweeps up its scale.
void turn(const ObjectRef& needle, float degrees) {
    GameObject* o = needle.get();
    if (!o) return;
    if (auto* rect = o->getComponent<UiRect>()) {
        // Screen rotation counts anticlockwise, hence the subtraction: a turn of 0 leaves the
        // needle at 135, 100 gives 35, and 270 gives -135, the mirror image of the rest position.
        rect->rotationDegrees = kNeedleRestDegrees - degrees;
        return;
    }
    glm::vec3 euler = glm::eulerAngles(o->transform().localRotation);
    // A needle without a UiRect has no rest offset: only its z angle is replaced, and x and y are
    // kept.
    euler.z = glm::radians(-degrees);
    o->setLocalRotation(glm::quat(euler));
}

}  // namespace

std::string wholeNumber(float value) {
    // lround rounds halves away from zero; a tiny negative rounds to 0, never to "-0".
    return std::to_string(std::lround(value));
}

void DashboardInputs::update() {
    const CarController* car = scene().service<VehicleManager>().activePlayerVehicle();
    if (!car || !car->canControl || car->externalController) return;
    followFeatures(*car);
    copyValues(*car);
    turnNeedles(*car);
    if (FuelNeedle.get()) showFuel(*car);
}

void DashboardInputs::followFeatures(const CarController& car) {
    // A gauge is hidden when the car lacks the feature, so changing cars updates the dials within
    // a frame.
    setShown(NOSGauge, car.useNOS);
    setShown(TurboGauge, car.useTurbo);
    setShown(HeatGauge, car.useEngineHeat);
    setShown(FuelGauge, car.useFuelConsumption);
}

void DashboardInputs::copyValues(const CarController& car) {
    constexpr float kHandbrakeOn = 0.1f;
    RPM = car.engineRPM;
    KMH = car.speed;
    direction = car.direction;
    Gear = static_cast<float>(car.currentGear);
    changingGear = car.changingGear;
    NGear = car.NGear;
    ABS = car.ABSAct;
    ESP = car.ESPAct;
    Park = car.handbrakeInput > kHandbrakeOn;
    Headlights = car.lowBeamHeadLightsOn || car.highBeamHeadLightsOn;
    indicators = car.indicatorsOn;
}

void DashboardInputs::turnNeedles(const CarController& car) {
    const bool mph = scene().service<VehicleManager>().settings.units == VehicleSettings::Units::MPH;
    turn(RPMNeedle, RPM / kRpmPerDegree);
    // The speed dial has one degree per unit: 100 km/h turns it 100 degrees, or 62 with MPH set.
    turn(KMHNeedle, mph ? KMH * kMilesPerKm : KMH);
    // The reading's share of full scale is spread over 270 degrees, so a boost of 15 out of 30
    // turns the needle 135. Nothing clamps it, so a higher reading goes past the end.
    turn(TurboNeedle, car.turboBoost / kTurboFull * kGaugeSweep);
    turn(NOSNeedle, car.NoS / kNosFull * kGaugeSweep);
    turn(HeatNeedle, car.engineHeat / kHeatFull * kGaugeSweep);
}

void DashboardInputs::showFuel(const CarController& car) {
    // A car with no tank capacity counts as empty, which avoids dividing by zero.
    const float fraction = car.fuelTankCapacity > 0.0f ? car.fuelTank / car.fuelTankCapacity : 0.0f;
    turn(FuelNeedle, fraction);
    if (GameObject* bar = FuelBar.get()) bar->setLocalScale({fraction, 1.0f, 1.0f});
    if (GameObject* text = FuelText.get())
        if (auto* label = text->getComponent<Label>()) label->text = wholeNumber(car.fuelTank) + "%";
}

void DashboardInputs::describe(TypeBuilder<DashboardInputs>& t) {
    t.field("RPM", &DashboardInputs::RPM);
    t.field("KMH", &DashboardInputs::KMH);
    t.field("direction", &DashboardInputs::direction);
    t.field("Gear", &DashboardInputs::Gear);
    t.field("changingGear", &DashboardInputs::changingGear);
    t.field("NGear", &DashboardInputs::NGear);
    t.field("ABS", &DashboardInputs::ABS);
    t.field("ESP", &DashboardInputs::ESP);
    t.field("Park", &DashboardInputs::Park);
    t.field("Headlights", &DashboardInputs::Headlights);
    t.field("indicators", &DashboardInputs::indicators);
}

}  // namespace gd
