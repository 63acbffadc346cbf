/*
 * Runs the driving screen's controls for pedals, gearbox, horn, cruise control and indicators.
 * Pedal and gearbox choices are saved when pressed and put back at scene start through the same
 * helpers, which themselves save nothing. Operations that act on the car look it up at each use,
 * so they reach a car created after the HUD and leave that step out while there is none. The
 * indicators keep their state in three flags, which tellCar turns into one state for the car and
 * the blink sequences read to flash the lamps.
 */
#include "hud/driver_controls.h"

#include <string>

#include "customisation/vehicle_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_manager.h"
#include "state/car_slots.h"

namespace gd {

namespace {

constexpr double kPedalRestoreDelay = 0.5;  // seconds after the scene starts
constexpr double kBlinkHalfPeriod = 0.5;    // seconds lit, then as long dark
constexpr int kManualGearbox = 1, kAutoGearbox = 2;

// An unassigned reference is skipped: the rest of an operation still runs.
}  // namespace

// --- SliderPedals ---

void SliderPedals::showSliders(bool sliders) {
    // Both pedal pairs and both switch buttons change together, so one pair is visible at a time
    // and the button on show is the one for the style not in use.
    setShown(Gas, !sliders);
    setShown(Brake, !sliders);
    setShown(GradualGas, sliders);
    setShown(GradualBrake, sliders);
    setShown(SliderPedalONBut, !sliders);
    setShown(SliderPedalOFFBut, sliders);
}

void SliderPedals::SetSliderPedals() {
    showSliders(true);
    store().SetInt("SliderPed", 1);
}

void SliderPedals::SetNormalPedals() {
    showSliders(false);
    store().SetInt("SliderPed", 0);
}

void SliderPedals::start() { startSequence(restorePedals()); }

Sequence SliderPedals::restorePedals() {
    // The saved style is read after the wait, not before it, so a choice made during this half
    // second is the one applied.
    co_await seconds(kPedalRestoreDelay);
    // Restoring writes nothing: a value the game does not know is left as it is.
    const std::int32_t style = store().GetInt("SliderPed");
    if (style == 0 || style == 1) showSliders(style == 1);
}

void SliderPedals::update() {
    // Each sliding pedal's fill shows how far it is pushed.
    for (const ObjectRef* pedal : {&GradualGas, &GradualBrake}) {
        GameObject* o = pedal->get();
        // A hidden pedal is skipped, so its fill keeps its last height until the pedal is shown
        // again.
        if (!o || !o->activeInHierarchy()) continue;
        const auto* b = o->getComponent<DrivingButton>();
        GameObject* fill = o->findChild("Fill");
        const auto* track = o->getComponent<UiRect>();
        if (!b || !fill || !track) continue;
        // The height is the track's own scaled by the input: a track 200 high with an input of
        // 0.25 gives a fill of 50.
        if (auto* r = fill->getComponent<UiRect>()) r->size.y = track->size.y * b->input();
    }
}

void SliderPedals::describe(TypeBuilder<SliderPedals>& t) {
    t.op("SetSliderPedals", [](SliderPedals& c) { c.SetSliderPedals(); });
    t.op("SetNormalPedals", [](SliderPedals& c) { c.SetNormalPedals(); });
}

// --- SetGearbox ---

void SetGearbox::applyManual() {
    // As with the pedals, the button left on show offers the other gearbox. The shared setting is
    // changed here too, so restoring at start affects the driving and not just the layout.
    setShown(ManualGearboxBut, false);
    scene().service<VehicleManager>().settings.useAutomaticGear = false;
    setShown(AutoGearboxBut, true);
    setShown(Gearbox_Auto, false);
    setShown(Gearbox_Manual, true);
}

void SetGearbox::applyAuto() {
    setShown(AutoGearboxBut, false);
    scene().service<VehicleManager>().settings.useAutomaticGear = true;
    setShown(ManualGearboxBut, true);
    setShown(Gearbox_Manual, false);
    setShown(Gearbox_Auto, true);
}

void SetGearbox::SetManualGearbox() {
    // The saved values are 1 and 2, which leaves 0 free to mean that nothing was chosen.
    store().SetInt("gearboxtype", kManualGearbox);
    applyManual();
}

void SetGearbox::SetAutoGearbox() {
    store().SetInt("gearboxtype", kAutoGearbox);
    applyAuto();
}

void SetGearbox::start() {
    // No choice made yet: the scene's layout and the package's own setting stand.
    const std::int32_t box = store().GetInt("gearboxtype");
    // A saved value other than 1 or 2 matches neither test and changes nothing.
    if (box == kManualGearbox) applyManual();
    if (box == kAutoGearbox) applyAuto();
}

void SetGearbox::ShiftUp() {
    if (auto* car = scene().first<VehicleController>()) car->ShiftUp();
}

void SetGearbox::ShiftDown() {
    if (auto* car = scene().first<VehicleController>()) car->ShiftDown();
}

void SetGearbox::describe(TypeBuilder<SetGearbox>& t) {
    t.op("SetManualGearbox", [](SetGearbox& c) { c.SetManualGearbox(); });
    t.op("SetAutoGearbox", [](SetGearbox& c) { c.SetAutoGearbox(); });
    t.op("ShiftUp", [](SetGearbox& c) { c.ShiftUp(); });
    t.op("ShiftDown", [](SetGearbox& c) { c.ShiftDown(); });
}

// --- HornButton ---

AudioSource* HornButton::source() {
    // The car is spawned when the scene starts, after the HUD is built.
    if (!HornSound.get())
        if (auto* car = scene().first<VehicleController>()) HornSound = car->hornSound;
    GameObject* o = HornSound.get();
    AudioSource* src = o ? o->getComponent<AudioSource>() : nullptr;
    // A source that is already sounding is returned untouched, so its clip is not swapped in the
    // middle of a note.
    if (!src || src->isPlaying()) return src;
    // The horn bought in the garage is the one heard; horn 1 until one is chosen.
    const std::int32_t slot = store().GetInt("carsel");
    // The horn is saved per car: with carsel at 3 the key is Car3Horn. An invalid slot gives 0,
    // which the next check turns into horn 1.
    std::int32_t horn = isSlot(slot) ? store().GetInt("Car" + std::to_string(slot) + "Horn") : 0;
    if (horn < 1 || horn > static_cast<std::int32_t>(horns.size())) horn = 1;
    // Horns count from 1 and the list from 0, so horn 3 is horns[2]. An empty entry leaves the
    // source with the clip it had.
    if (const ClipPtr& clip = horns[static_cast<std::size_t>(horn - 1)]) src->clip = clip;
    return src;
}

// The horn key plays the same source, so it too sounds the chosen horn from the start.
void HornButton::start() { source(); }

void HornButton::onPointerDown() {
    buttonPressed = true;
    // The car is told that the button is held, apart from the sound being started, and the flag
    // stays set until onPointerUp clears it.
    if (auto* car = scene().first<VehicleController>()) car->hornHeldOnScreen = true;
    if (AudioSource* src = source()) src->play();
}

void HornButton::onPointerUp() {
    buttonPressed = false;
    if (auto* car = scene().first<VehicleController>()) car->hornHeldOnScreen = false;
    // While the horn sounds, source() returns it unchanged, so this stops the same source that the
    // press started.
    if (AudioSource* src = source()) src->stop();
}

void HornButton::describe(TypeBuilder<HornButton>& t) {
    t.field("buttonPressed", &HornButton::buttonPressed);
}

// --- CruiseControl ---

void CruiseControl::CruiseControlON() {
    if (auto* car = scene().first<VehicleController>()) car->ActivateCruiseControl();
}

void CruiseControl::CruiseControlOFF() {
    if (auto* car = scene().first<VehicleController>()) car->DisableCruiseControl();
}

void CruiseControl::describe(TypeBuilder<CruiseControl>& t) {
    t.op("CruiseControlON", [](CruiseControl& c) { c.CruiseControlON(); });
    t.op("CruiseControlOFF", [](CruiseControl& c) { c.CruiseControlOFF(); });
}

// --- InteriorIndicators ---

void InteriorIndicators::IndicatorLeft() {
    // A press while the other side is signalling switches over at once; otherwise it toggles its
    // own side. Right on, then left pressed, gives left only, and a second left press turns it
    // off. These two buttons therefore never leave both sides set.
    if (rightindicator) {
        rightindicator = false;
        leftindicator = true;
    } else {
        leftindicator = !leftindicator;
    }
    // Must follow the flag changes, because tellCar works out the car's state from them.
    tellCar();
    // Started even when the press turned the signal off; with hazard off too, the new sequence
    // finds no flag set and ends at once.
    startSequence(blink());
}

void InteriorIndicators::IndicatorRight() {
    if (leftindicator) {
        leftindicator = false;
        rightindicator = true;
    } else {
        rightindicator = !rightindicator;
    }
    tellCar();
    startSequence(blink());
}

void InteriorIndicators::Hazard() {
    // The side flags are left alone, so the car goes back to an earlier signal afterwards: with
    // left on, hazard gives All, and a second press gives Left again.
    allindicators = !allindicators;
    tellCar();
    if (allindicators) startSequence(blink());
}

void InteriorIndicators::tellCar() {
    using On = CarController::IndicatorsOn;
    auto* car = scene().first<VehicleController>();
    if (!car) return;
    // Hazard wins over either side.
    car->setIndicators(allindicators    ? On::All
                       : leftindicator  ? On::Left
                       : rightindicator ? On::Right
                                        : On::Off);
}

void InteriorIndicators::lamp(const ObjectRef& r, bool on) {
    GameObject* o = r.get();
    if (!o) return;
    // Only the drawing component is switched, so the object stays active. A lamp may be an image,
    // a label or both.
    if (auto* image = o->getComponent<Image>()) image->setEnabled(on);
    if (auto* label = o->getComponent<Label>()) label->setEnabled(on);
}

// Every instance reads the shared flags at its own checks, so a cleared flag stops the
// blinking within one on-off cycle, and a lamp is always left dark.
Sequence InteriorIndicators::blink() {
    // A sequence passes through the three loops in this order and never goes back. One that leaves
    // the left loop can carry on in the right or hazard loop, but a change from right to left
    // needs the new sequence that the press starts.
    while (leftindicator) {
        log().debug("asdasd");
        lamp(TruckIndicatorLeft, true);
        co_await seconds(kBlinkHalfPeriod);
        // The lamp goes dark before the flag is tested again, so leaving the loop cannot strand it
        // lit. A full cycle takes one second, half lit and half dark.
        lamp(TruckIndicatorLeft, false);
        co_await seconds(kBlinkHalfPeriod);
    }
    while (rightindicator) {
        log().debug("asdasd");
        lamp(TruckIndicatorRight, true);
        co_await seconds(kBlinkHalfPeriod);
        lamp(TruckIndicatorRight, false);
        co_await seconds(kBlinkHalfPeriod);
    }
    while (allindicators) {
        log().debug("asdasd");
        // Both lamps change in the same step, so they flash together.
        lamp(TruckIndicatorLeft, true);
        lamp(TruckIndicatorRight, true);
        co_await seconds(kBlinkHalfPeriod);
        lamp(TruckIndicatorLeft, false);
        lamp(TruckIndicatorRight, false);
        co_await seconds(kBlinkHalfPeriod);
    }
}

void InteriorIndicators::update() {
    // The indicator keys press the same operations as the buttons.
    const InputState& in = engine().input();
    // True only in the frame where a key goes down: held readings of no, yes, yes, no give one
    // press, at the first yes. Without this, a held key would toggle the signal every frame.
    auto edge = [&](const char* action, bool& last) {
        const bool now = in.held(action);
        const bool down = now && !last;
        last = now;
        return down;
    };
    // Each key has its own memory and is checked every frame, so a release is always noticed and
    // the next press counts.
    if (edge("indicatorleft", m_heldLeft)) IndicatorLeft();
    if (edge("indicatorright", m_heldRight)) IndicatorRight();
    if (edge("hazard", m_heldHazard)) Hazard();
}

void InteriorIndicators::describe(TypeBuilder<InteriorIndicators>& t) {
    t.op("IndicatorLeft", [](InteriorIndicators& c) { c.IndicatorLeft(); });
    t.op("IndicatorRight", [](InteriorIndicators& c) { c.IndicatorRight(); });
    t.op("Hazard", [](InteriorIndicators& c) { c.Hazard(); });
    t.field("leftindicator", &InteriorIndicators::leftindicator);
    t.field("rightindicator", &InteriorIndicators::rightindicator);
    t.field("allindicators", &InteriorIndicators::allindicators);
}

// --- TransmitIndic ---

void TransmitIndic::left() {
    // Passes the press on to the scene's InteriorIndicators and keeps no state, so both sets of
    // buttons work on the same flags. Without such a component the press does nothing.
    if (auto* i = scene().first<InteriorIndicators>()) i->IndicatorLeft();
}

void TransmitIndic::right() {
    if (auto* i = scene().first<InteriorIndicators>()) i->IndicatorRight();
}

void TransmitIndic::hazard() {
    if (auto* i = scene().first<InteriorIndicators>()) i->Hazard();
}

void TransmitIndic::describe(TypeBuilder<TransmitIndic>& t) {
    t.op("left", [](TransmitIndic& c) { c.left(); });
    t.op("right", [](TransmitIndic& c) { c.right(); });
    t.op("hazard", [](TransmitIndic& c) { c.hazard(); });
}

}  // namespace gd
