/*
 * Turns two options-panel choices into state the game reads. The speed unit comes from the save
 * store at start or from a button press, and goes through one shared step into the vehicle
 * manager's settings; only the button handlers write it back to the store. The control scheme is
 * not saved here: the dropdown holds it, and the wheel or the buttons are shown to match its
 * value.
 */
#include "hud/speed_unit_setting.h"

#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/vehicle_manager.h"

namespace gd {

namespace {
constexpr const char* kSpeedUnitKey = "speedunit";
}  // namespace

void SpeedUnitSetting::start() { apply(store().GetInt(kSpeedUnitKey)); }

void SpeedUnitSetting::SetKMH() {
    apply(static_cast<int>(VehicleSettings::Units::KMH));
    store().SetInt(kSpeedUnitKey, static_cast<int>(VehicleSettings::Units::KMH));
}

void SpeedUnitSetting::SetMPH() {
    apply(static_cast<int>(VehicleSettings::Units::MPH));
    store().SetInt(kSpeedUnitKey, static_cast<int>(VehicleSettings::Units::MPH));
}

void SpeedUnitSetting::apply(int unit) {
    // Anything but mph (a damaged or future value) reads as km/h, the package's default.
    const bool mph = unit == static_cast<int>(VehicleSettings::Units::MPH);
    // The unit is set before the button references are checked, so it takes effect even where
    // neither button is present.
    scene().service<VehicleManager>().settings.units =
        mph ? VehicleSettings::Units::MPH : VehicleSettings::Units::KMH;
    if (Button* b = KMHButton.get()) b->selected = !mph;
    if (Button* b = MPHButton.get()) b->selected = mph;
}

void SpeedUnitSetting::describe(TypeBuilder<SpeedUnitSetting>& t) {
    t.op("SetKMH", [](SpeedUnitSetting& s) { s.SetKMH(); });
    t.op("SetMPH", [](SpeedUnitSetting& s) { s.SetMPH(); });
}

void MobileControlScheme::start() { ChangeScheme(); }

void MobileControlScheme::ChangeScheme() {
    const Dropdown* d = mobileControllers.get();
    // With no dropdown this is false, so the wheel is shown and the buttons are hidden.
    const bool buttons = d && d->value == static_cast<int>(Scheme::Buttons);
    if (GameObject* o = SteeringWheel.get()) o->setActive(!buttons);
    if (GameObject* o = SteerButtons.get()) o->setActive(buttons);
}

void MobileControlScheme::SetSteeringWheel() {
    // Only the dropdown's choice changes here; ChangeScheme is what reads that value and swaps the
    // controls.
    if (Dropdown* d = mobileControllers.get()) d->choose(static_cast<int>(Scheme::SteeringWheel));
}

void MobileControlScheme::SetButtons() {
    if (Dropdown* d = mobileControllers.get()) d->choose(static_cast<int>(Scheme::Buttons));
}

void MobileControlScheme::describe(TypeBuilder<MobileControlScheme>& t) {
    t.op("ChangeScheme", [](MobileControlScheme& s) { s.ChangeScheme(); });
    t.op("SetSteeringWheel", [](MobileControlScheme& s) { s.SetSteeringWheel(); });
    t.op("SetButtons", [](MobileControlScheme& s) { s.SetButtons(); });
}

}  // namespace gd
