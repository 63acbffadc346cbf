/*
 * Puts together the on-screen driving buttons and the option rows that switch between them. Each
 * add function hangs its component on a shared host object, builds the widgets under the controls
 * group, then joins the two with object references and with press handlers bound by method name.
 * Only the horn's component sits on its own button. Where two styles share a place, both are built
 * and one starts hidden, so the starting state set here has to agree between the controls and
 * their option buttons.
 */
#include "scenes/driving_controls.h"

#include <string>

#include "content/ui_kit.h"
#include "hud/driver_controls.h"
#include "platform/audio/sound_library.h"
#include "platform/core/scene.h"
#include "platform/vehicle/driving_controls.h"
#include "scenes/driving_hud.h"

namespace gd {

namespace {

// The driver's room on the screen, reference pixels: shift and cruise buttons above the pedals
// at the right, the horn above the steering wheel at the left, the indicators above the gauges.
// The block lines up with the pedals' outer edges below it (45 to 465 from the right edge).
constexpr glm::vec2 kRightBlockSize{420.0f, 90.0f};
// The row's centre: 255 less or plus half of 420 gives the 45 and 465 above.
constexpr float kRightBlockX = -255.0f;
// With rows 90 high, shifting covers 455 to 545 and cruise 550 to 640, which leaves a gap of 5.
constexpr float kShiftRowY = 500.0f, kCruiseRowY = 595.0f;
constexpr glm::vec2 kHalfButton{205.0f, 86.0f};
// 107.5 + 205 / 2 = 210 reaches the row's outer edge, and 107.5 - 205 / 2 = 5 leaves 10 between
// the halves.
constexpr float kHalfButtonOffset = 107.5f;  // centre of each half of a row from the row's centre
constexpr float kHalfButtonFont = 30.0f;     // "CRUISE OFF" fits its half with a margin
constexpr ui::Place kHornPlace{{0, 0}, {260, 515}, {240, 90}};
// The lower edge, 410 - 38 = 372, stays above the centre gauge panel, whose top is at 200 + 155 =
// 355.
constexpr float kIndicatorRowY = 410.0f;
constexpr glm::vec2 kIndicatorSize{160.0f, 76.0f};
constexpr float kIndicatorPitch = 175.0f;
constexpr glm::vec4 kLampGreen{0.3f, 1.0f, 0.35f, 1.0f};
constexpr glm::vec4 kTrack{0.10f, 0.11f, 0.14f, 0.92f};
constexpr ui::Place kOptionButton{{0.5f, 0.5f}, {220, 0}, {420, 76}};

// Stops the build with the missing object's name, so a wrong build order shows up here and callers
// can use the reference unchecked.
GameObject& needed(Scene& scene, const char* name) {
    GameObject* o = scene.find(name);
    if (!o) throw SceneError(std::string("the driver's controls need ") + name);
    return *o;
}

// A sliding pedal over a tap pedal's place: a track whose fill rises as far as it is pushed.
GameObject& slidingPedal(Scene& scene, GameObject& parent, const char* name, const GameObject& tapPedal,
                         const char* caption, DrivingButton::ButtonType type) {
    // The place is read once, while building: a tap pedal moved later does not take its slider
    // along. Only anchorMin is carried over, so the two coincide only if the tap pedal is anchored
    // to a single point.
    const UiRect& r = *tapPedal.getComponent<UiRect>();
    const ui::Place place{r.anchorMin, r.position, r.size};
    GameObject& o = ui::button(scene, parent, name, place, "", kTrack);
    // Starts with no height. The anchor and the pivot are both at the bottom edge, so added height
    // grows upwards only.
    GameObject& fill = ui::panel(scene, o, "Fill", {{0.5f, 0}, {0, 0}, {r.size.x, 0}}, ui::kAccent);
    fill.getComponent<UiRect>()->pivot = {0.5f, 0};
    // The fill lies over the track and must let presses through to the button that reads them.
    fill.getComponent<Image>()->raycastTarget = false;
    ui::label(scene, o, "Arrow", {{0.5f, 1}, {0, -30}, {r.size.x, 50}}, "▲", 40);
    ui::label(scene, o, "Caption", {{0.5f, 0.5f}, {0, 0}, r.size}, caption, r.size.x * 0.2f);
    auto& b = o.addComponent<DrivingButton>();
    b.buttonType = type;
    b.gradual = true;
    o.hide();
    return o;
}

// Both pedal styles exist from the start and SliderPedals holds all four, so switching style needs
// no building.
void addPedalStyle(Scene& scene, GameObject& controls, GameObject& host) {
    auto& pedals = host.addComponent<SliderPedals>();
    GameObject& gas = needed(scene, "GasBut");
    GameObject& brake = needed(scene, "BrakeBut");
    pedals.Gas = ObjectRef(gas);
    pedals.Brake = ObjectRef(brake);
    pedals.GradualGas =
        ObjectRef(slidingPedal(scene, controls, "GradualGas", gas, "GAS", DrivingButton::ButtonType::Gas));
    pedals.GradualBrake = ObjectRef(
        slidingPedal(scene, controls, "GradualBrake", brake, "BRAKE", DrivingButton::ButtonType::Brake));
    GameObject& row = optionRow(scene, OptionRow::Pedals, "PedalsRow", "Pedals");
    GameObject& on = ui::button(scene, row, "SliderPedalONBut", kOptionButton, "SWITCH TO SLIDERS");
    ui::buttonOf(on).bind(pedals, "SetSliderPedals");
    GameObject& off = ui::button(scene, row, "SliderPedalOFFBut", kOptionButton, "SWITCH TO BUTTONS");
    ui::buttonOf(off).bind(pedals, "SetNormalPedals");
    // Both option buttons occupy the same place, so one has to be hidden. The sliders start
    // hidden, so the offer to switch to them is the one left showing.
    off.hide();
    pedals.SliderPedalONBut = ObjectRef(on);
    pedals.SliderPedalOFFBut = ObjectRef(off);
}

// `side` is -1 for the left half and 1 for the right, giving x = -107.5 or 107.5. `op` is a method
// name passed as text, so the compiler does not notice when that method is renamed.
GameObject& halfButton(Scene& scene, GameObject& row, const char* name, float side, const char* caption,
                       Component& target, const char* op) {
    GameObject& b =
        ui::button(scene, row, name, {{0.5f, 0.5f}, {side * kHalfButtonOffset, 0}, kHalfButton}, caption);
    // Relies on ui::button naming its text child "Caption".
    b.findChild("Caption")->getComponent<Label>()->fontSize = kHalfButtonFont;
    ui::buttonOf(b).bind(target, op);
    return b;
}

void addGearbox(Scene& scene, GameObject& controls, GameObject& host) {
    auto& box = host.addComponent<SetGearbox>();
    const ui::Place rowPlace{{1, 0}, {kRightBlockX, kShiftRowY}, kRightBlockSize};
    GameObject& manual = ui::group(scene, controls, "Gearbox_Manual", rowPlace);
    halfButton(scene, manual, "ShiftDownBut", -1, "GEAR −", box, "ShiftDown");
    halfButton(scene, manual, "ShiftUpBut", 1, "GEAR +", box, "ShiftUp");
    manual.hide();  // the package starts with the automatic gearbox
    // Takes the manual row's centre but is only 60 high. It is a notice with nothing to press, and
    // it shows while the shift buttons are hidden.
    GameObject& automatic = ui::panel(scene, controls, "Gearbox_Auto",
                                      {{1, 0}, rowPlace.position, {kRightBlockSize.x, 60}}, ui::kPanel);
    automatic.getComponent<Image>()->raycastTarget = false;
    ui::label(scene, automatic, "Caption", {{0.5f, 0.5f}, {0, 0}, {kRightBlockSize.x, 60}},
              "AUTOMATIC GEARBOX", 28);
    box.Gearbox_Manual = ObjectRef(manual);
    box.Gearbox_Auto = ObjectRef(automatic);

    GameObject& row = optionRow(scene, OptionRow::Gearbox, "GearboxRow", "Gearbox");
    GameObject& toManual = ui::button(scene, row, "ManualGearboxBut", kOptionButton, "SWITCH TO MANUAL");
    ui::buttonOf(toManual).bind(box, "SetManualGearbox");
    GameObject& toAuto = ui::button(scene, row, "AutoGearboxBut", kOptionButton, "SWITCH TO AUTOMATIC");
    ui::buttonOf(toAuto).bind(box, "SetAutoGearbox");
    // Matches the hidden manual row: the first switch offered is to manual.
    toAuto.hide();
    box.ManualGearboxBut = ObjectRef(toManual);
    box.AutoGearboxBut = ObjectRef(toAuto);
}

// On and off are separate operations with a button each, so both stay visible and neither depends
// on the current state.
void addCruiseControl(Scene& scene, GameObject& controls, GameObject& host) {
    auto& cruise = host.addComponent<CruiseControl>();
    GameObject& row =
        ui::group(scene, controls, "CruiseButtons", {{1, 0}, {kRightBlockX, kCruiseRowY}, kRightBlockSize});
    halfButton(scene, row, "CruiseOnBut", -1, "CRUISE ON", cruise, "CruiseControlON");
    halfButton(scene, row, "CruiseOffBut", 1, "CRUISE OFF", cruise, "CruiseControlOFF");
}

void addHorn(Scene& scene, GameObject& controls, const SoundLibrary& sounds) {
    GameObject& o = ui::button(scene, controls, "HornButton", kHornPlace, "HORN");
    // The component sits on the button itself, so no method is bound here.
    o.addComponent<HornButton>().horns = sounds.horns;
}

// The work is split in two: TransmitIndic receives the presses, while InteriorIndicators is given
// the lamps that show the result.
void addIndicators(Scene& scene, GameObject& controls, GameObject& host) {
    auto& cabin = host.addComponent<InteriorIndicators>();
    auto& transmit = host.addComponent<TransmitIndic>();
    // Three pitches of 175 make the row 525 wide; buttons 160 wide at -175, 0 and 175 leave gaps
    // of 15.
    GameObject& row = ui::group(scene, controls, "IndicatorButtons",
                                {{0.5f, 0}, {0, kIndicatorRowY}, {3 * kIndicatorPitch, kIndicatorSize.y}});
    auto indicatorButton = [&](const char* name, float x, const char* caption,
                               const char* op) -> GameObject& {
        GameObject& b = ui::button(scene, row, name, {{0.5f, 0.5f}, {x, 0}, kIndicatorSize}, caption);
        ui::buttonOf(b).bind(transmit, op);
        return b;
    };
    // The lamp is a green arrow over the button's white one, lit by switching its text on.
    auto lampOn = [&](GameObject& button, const char* name, const char* arrow) {
        GameObject& lamp = ui::label(scene, button, name, {{0.5f, 0.5f}, {0, 0}, kIndicatorSize}, arrow,
                                     kIndicatorSize.y * 0.42f, TextAlign::Center, kLampGreen);
        // Only the Label is disabled, not the object, so enabling that component is enough to
        // light the lamp.
        lamp.getComponent<Label>()->setEnabled(false);
        return ObjectRef(lamp);
    };
    GameObject& left = indicatorButton("IndicatorLeftBut", -kIndicatorPitch, "◀", "left");
    // Hazard gets no lamp of its own, so its button is not kept.
    indicatorButton("HazardBut", 0, "HAZARD", "hazard");
    GameObject& right = indicatorButton("IndicatorRightBut", kIndicatorPitch, "▶", "right");
    cabin.TruckIndicatorLeft = lampOn(left, "TruckIndicatorLeft", "◀");
    cabin.TruckIndicatorRight = lampOn(right, "TruckIndicatorRight", "▶");
}

}  // namespace

void addDriverControls(Scene& scene, const SoundLibrary& sounds) {
    // Looked up before anything is created, because every widget outside the options panel goes
    // under it.
    GameObject& controls = needed(scene, "ControllerButtons");
    // The components live on an object of their own, so hiding the on-screen controls (a
    // keyboard player, photo mode) leaves the keys and the restored settings working.
    GameObject& host = scene.createObject("DriverControls");
    addPedalStyle(scene, controls, host);
    addGearbox(scene, controls, host);
    addCruiseControl(scene, controls, host);
    addHorn(scene, controls, sounds);
    addIndicators(scene, controls, host);
}

}  // namespace gd
