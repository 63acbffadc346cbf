/*
 * Shows the car's state on the driving screen: update decides which HUD groups are visible, and
 * lateUpdate then fills the texts and tints the lamps. Most values come from the DashboardInputs
 * on the same object, while the heat, fuel and rpm warnings are read from the car. The component
 * listens for controller changes only while it is enabled.
 */
#include "hud/dashboard_display.h"

#include <string>

#include "hud/dashboard_inputs.h"
#include "platform/core/engine.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_manager.h"

namespace gd {

namespace {

constexpr float kHotEngine = 100.0f;   // °C
constexpr float kFuelLow = 10.0f;      // litres
constexpr float kRpmRedZone = 500.0f;  // below the limit
constexpr const char* kSpeedTextTag = "SpeedText";

// An unassigned or vanished image is skipped, so a HUD may leave out lamps.
void tint(const Ref<Image>& image, const glm::vec4& colour) {
    if (Image* i = image.get()) i->color = colour;
}

}  // namespace

// Looked up on first use, so awake, onEnable and start can call it in whatever order they run. The
// pointer is then kept and never refreshed, so the manager must outlive this component.
VehicleManager& DashboardDisplay::settings() {
    if (!m_settings) m_settings = &scene().service<VehicleManager>();
    return *m_settings;
}

void DashboardDisplay::awake() {
    m_inputs = Ref<DashboardInputs>(gameObject().getComponent<DashboardInputs>());
    if (!m_inputs) {
        // The frame methods dereference m_inputs without a check, so the component must not run
        // without it.
        setEnabled(false);
        return;
    }
    findSpeedText();
}

void DashboardDisplay::start() {
    // The subscription reports only later changes, so the controller type already set is applied
    // here.
    CheckController();
    findSpeedText();
}

void DashboardDisplay::onEnable() {
    // Zero means not subscribed, which keeps a repeated enable from registering twice. The
    // callback captures this, so onDisable has to remove it before the component goes away.
    if (m_subscription) return;
    m_subscription = settings().subscribeControllerChanged([this] { CheckController(); });
}

void DashboardDisplay::onDisable() {
    if (!m_subscription) return;
    settings().unsubscribeControllerChanged(m_subscription);
    m_subscription = 0;
}

void DashboardDisplay::findSpeedText() { SpeedText = ObjectRef(scene().findWithTag(kSpeedTextTag)); }

void DashboardDisplay::CheckController() {
    Dropdown* d = mobileControllers.get();
    if (!d) return;
    using T = VehicleSettings::ControllerType;
    switch (settings().settings.controllerType) {
        case T::Keyboard:
        case T::XBox360One:
        case T::PS4:
        case T::LogitechSteeringWheel:
            d->interactable = false;
            break;
        case T::Mobile:
            d->interactable = true;
            break;
        // A custom controller leaves the dropdown as it was.
        case T::Custom:
            break;
    }
}

void DashboardDisplay::update() {
    followPlayerCar();
    showGroups();
}

// The package's option to hide the HUD while the player has no car to drive.
void DashboardDisplay::followPlayerCar() {
    VehicleManager& mgr = settings();
    if (!mgr.hideHUDWithoutPlayerCar) return;
    // With the option on, losing the car turns every display type to Off, Customization included.
    // Once a car is usable again the type becomes Full, so the earlier choice is not brought back.
    if (!mgr.playerCarUsable())
        displayType = DisplayType::Off;
    else if (displayType != DisplayType::Customization)
        displayType = DisplayType::Full;
}

void DashboardDisplay::showGroups() {
    // Applied every frame, so visibility that other code gives these groups lasts only until the
    // next update.
    switch (displayType) {
        case DisplayType::Full:
            setShown(topButtons, true);
            setShown(controllerButtons, true);
            setShown(gauges, true);
            break;
        case DisplayType::Customization:
        case DisplayType::Off:
            setShown(topButtons, false);
            setShown(controllerButtons, false);
            setShown(gauges, false);
            break;
        case DisplayType::TopButtonsOnly:
            setShown(topButtons, true);
            setShown(controllerButtons, false);
            setShown(gauges, false);
            setShown(customizationMenu, false);
            break;
    }
}

void DashboardDisplay::lateUpdate() {
    const CarController* car = settings().activePlayerVehicle();
    // Without a car the texts and lamps keep their last state.
    if (!car) return;
    showTexts();
    showRecordState();
    tintLamps(*car);
    tintArrows();
}

void DashboardDisplay::showTexts() {
    const DashboardInputs& in = *m_inputs;
    if (Label* l = RPMLabel.get()) l->text = wholeNumber(in.RPM);
    if (Label* l = KMHLabel.get()) {
        findSpeedText();
        if (GameObject* o = SpeedText.get())
            if (auto* mesh = o->getComponent<TextMesh>()) mesh->text = wholeNumber(in.KMH);
        // With MPH set, 100 km/h gives 100 * 0.62, so the label reads 62 with MPH on a second
        // line.
        const bool mph = settings().settings.units == VehicleSettings::Units::MPH;
        l->text = mph ? wholeNumber(in.KMH * kMilesPerKm) + "\nMPH" : wholeNumber(in.KMH);
    }
    if (Label* l = GearLabel.get()) {
        // Neutral and a shift under way come first, whatever the direction. Otherwise gears count
        // from zero, so Gear 0 going forward shows 1 and Gear 2 shows 3; a direction other than 1
        // shows R.
        if (in.NGear || in.changingGear)
            l->text = "N";
        else
            l->text = in.direction == 1 ? wholeNumber(in.Gear + 1.0f) : "R";
    }
}

void DashboardDisplay::showRecordState() {
    Label* l = recordingLabel.get();
    if (!l) return;
    GameObject& o = l->gameObject();
    switch (settings().recordState()) {
        case VehicleManager::RecordState::Record:
            // The active state is tested first, so show and hide are called only when it has to
            // change.
            if (!o.activeSelf()) o.show();
            l->text = "Recording";
            l->color = kRed;
            break;
        case VehicleManager::RecordState::Play:
            if (!o.activeSelf()) o.show();
            l->text = "Playing";
            l->color = kGreen;
            break;
        case VehicleManager::RecordState::Neutral:
            if (o.activeSelf()) o.hide();
            l->text = "";
            break;
    }
}

void DashboardDisplay::tintLamps(const CarController& car) {
    const DashboardInputs& in = *m_inputs;
    tint(ABS, in.ABS ? kYellow : kWhite);
    tint(ESP, in.ESP ? kYellow : kWhite);
    tint(Park, in.Park ? kRed : kWhite);
    tint(Headlights, in.Headlights ? kGreen : kWhite);
    // The warnings read the car itself, so they keep following it while the inputs freeze.
    tint(heatIndicator, car.engineHeat >= kHotEngine ? kWarningLit : kWarningDark);
    // Fuel lights strictly below 10 litres, so exactly 10 stays dark, while heat lights at exactly
    // 100.
    tint(fuelIndicator, car.fuelTank < kFuelLow ? kWarningLit : kWarningDark);
    // The limit is the car's own: with maxEngineRPM at 7000 the lamp lights from 6500.
    tint(rpmIndicator, car.engineRPM >= car.maxEngineRPM - kRpmRedZone ? kWarningLit : kWarningDark);
}

void DashboardDisplay::tintArrows() {
    Image* left = leftIndicator.get();
    Image* right = rightIndicator.get();
    // The arrows are tinted as a pair, so if either is missing the other keeps its colour.
    if (!left || !right) return;
    using I = CarController::IndicatorsOn;
    switch (m_inputs->indicators) {
        case I::Off:
            left->color = kArrowDark;
            right->color = kArrowDark;
            break;
        case I::Right:
            left->color = kArrowDark;
            right->color = kArrowLit;
            break;
        case I::Left:
            left->color = kArrowLit;
            right->color = kArrowDark;
            break;
        case I::All:
            left->color = kArrowLit;
            right->color = kArrowLit;
            break;
    }
}

void DashboardDisplay::describe(TypeBuilder<DashboardDisplay>& t) {
    t.field("displayType", &DashboardDisplay::displayType);
    t.op("CheckController", [](DashboardDisplay& d) { d.CheckController(); });
    // Registers SetDisplayType0 to SetDisplayType3, one for each enum value. The loop ends at Off,
    // so Off must remain the highest number and the values must have no gaps.
    for (int type = 0; type <= static_cast<int>(DisplayType::Off); ++type)
        t.op("SetDisplayType" + std::to_string(type),
             [type](DashboardDisplay& d) { d.SetDisplayType(static_cast<DisplayType>(type)); });
}

}  // namespace gd
