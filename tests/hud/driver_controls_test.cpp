#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "hud/driver_controls.h"
#include "platform/audio/audio_source.h"
#include "platform/input/sdl_input.h"
#include "platform/ui/ui_layout.h"
#include "platform/vehicle/driving_controls.h"
#include "support/drive_harness.h"

using namespace gd;
using gd::test::Drive;
using On = CarController::IndicatorsOn;

namespace {

constexpr int kHalfSecond = 30;  // frames at 1/60 s

// The options panel is hidden until the pause menu opens it: its buttons are judged by their own flag.
bool offered(Drive& d, const char* name) { return d.g.scene().find(name)->activeSelf(); }

bool useAutomaticGear(Drive& d) { return d.g.scene().service<VehicleManager>().settings.useAutomaticGear; }

}  // namespace

// The pedal style comes back half a second after the scene starts; an unknown value leaves the
// scene's layout, and restoring writes nothing.
TEST(DriverControls, PedalStyleRestoredFromItsKey) {
    struct Case {
        std::optional<int> saved;
        bool sliders;
    };
    for (const Case& c : {Case{std::nullopt, false}, Case{0, false}, Case{1, true}, Case{5, false}}) {
        SCOPED_TRACE(c.saved.value_or(-1));
        gd::test::Keys keys;
        if (c.saved) keys.emplace_back("SliderPed", *c.saved);
        Drive d(1, keys);
        // A value of 5 must leave whatever is shown: start from the sliders to see it untouched.
        if (c.saved == 5) d.g.scene().find("GradualGas")->setActive(true);
        d.g.frames(kHalfSecond - 3);
        EXPECT_TRUE(d.shown("GasBut")) << "not before half a second";
        d.g.frames(3);
        EXPECT_EQ(d.shown("GasBut"), !c.sliders);
        EXPECT_EQ(d.shown("BrakeBut"), !c.sliders);
        EXPECT_EQ(d.shown("GradualBrake"), c.sliders);
        EXPECT_EQ(d.shown("GradualGas"), c.sliders || c.saved == 5);
        EXPECT_EQ(offered(d, "SliderPedalONBut"), !c.sliders);
        EXPECT_EQ(offered(d, "SliderPedalOFFBut"), c.sliders);
        EXPECT_EQ(d.g.store->GetInt("SliderPed", -1), c.saved.value_or(-1));
    }
    Drive d(1);
    d.g.scene().first<SliderPedals>()->SetSliderPedals();
    EXPECT_EQ(d.g.store->GetInt("SliderPed"), 1);
    d.g.scene().first<SliderPedals>()->SetNormalPedals();
    EXPECT_EQ(d.g.store->GetInt("SliderPed", -1), 0);
}

// The gearbox comes back at once and reaches the vehicle package; with no choice made the
// package's automatic gearbox stands.
TEST(DriverControls, GearboxRestoredFromItsKey) {
    struct Case {
        int saved;
        bool automatic;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{7, true}}) {
        SCOPED_TRACE(c.saved);
        Drive d(1, {{"gearboxtype", c.saved}});
        EXPECT_EQ(useAutomaticGear(d), c.automatic);
        EXPECT_EQ(d.shown("Gearbox_Manual"), !c.automatic);
        EXPECT_EQ(d.shown("Gearbox_Auto"), c.automatic);
        EXPECT_EQ(offered(d, "ManualGearboxBut"), c.automatic);
        EXPECT_EQ(offered(d, "AutoGearboxBut"), !c.automatic);
        EXPECT_EQ(d.g.store->GetInt("gearboxtype"), c.saved);
    }
    Drive d(1);
    auto& box = *d.g.scene().first<SetGearbox>();
    box.SetManualGearbox();
    EXPECT_EQ(d.g.store->GetInt("gearboxtype"), 1);
    EXPECT_FALSE(useAutomaticGear(d));
    box.SetAutoGearbox();
    EXPECT_EQ(d.g.store->GetInt("gearboxtype"), 2);
    EXPECT_TRUE(useAutomaticGear(d));
}

// A finger sliding a sliding pedal half its height up gives half throttle (and half brake), on
// every window size; letting go releases it.
TEST(DriverControls, HalfPushedSliderGivesPartialThrottle) {
    for (glm::ivec2 window : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(2340, 1080)}) {
        SCOPED_TRACE(window.x);
        Drive d(1, {{"SliderPed", 1}});
        d.g.frames(kHalfSecond + 1);
        d.g.engine.input().screenSize = window;
        UiLayout layout;
        layout.build(d.g.scene(), window);
        UiEventSystem ui;
        auto slide = [&](const char* pedal, float share) {
            const UiElement* e = layout.find(d.g.scene().find(pedal));
            ASSERT_TRUE(e);
            const glm::vec2 start((e->box.min.x + e->box.max.x) / 2,
                                  static_cast<float>(window.y) - e->box.min.y - 5);
            ui.handle(layout, {UiEvent::Kind::PointerDown, 1, start, {}});
            ui.handle(layout,
                      {UiEvent::Kind::PointerMove, 1, start - glm::vec2(0, e->box.size().y * share), {}});
        };
        // The pedal is read in one frame's update and drives in the next frame's physics.
        slide("GradualGas", 0.5f);
        d.g.frames(2);
        EXPECT_NEAR(d.car().gasInput, 0.5f, 0.01f);
        ui.handle(layout, {UiEvent::Kind::PointerUp, 1, {}, {}});
        d.g.frames(2);
        EXPECT_EQ(d.car().gasInput, 0.0f);

        slide("GradualBrake", 0.25f);
        d.g.frames(2);
        EXPECT_NEAR(d.car().brakeInput, 0.25f, 0.01f);
        ui.handle(layout, {UiEvent::Kind::PointerUp, 1, {}, {}});
    }
}

// Each press's effect on the cabin's flags and on the car's own indicators, in one run of presses.
TEST(DriverControls, IndicatorStateTable) {
    struct Step {
        const char* press;
        bool left, right, all;
        On car;
    };
    const Step steps[] = {
        {"left", true, false, false, On::Left},   {"left", false, false, false, On::Off},
        {"right", false, true, false, On::Right}, {"left", true, false, false, On::Left},
        {"right", false, true, false, On::Right}, {"hazard", false, true, true, On::All},
        {"left", true, false, true, On::All},     {"hazard", true, false, false, On::Left},
        {"hazard", true, false, true, On::All},   {"left", false, false, true, On::All},
        {"hazard", false, false, false, On::Off},
    };
    Drive d(1);
    auto& cabin = *d.g.scene().first<InteriorIndicators>();
    auto& transmit = *d.g.scene().first<TransmitIndic>();
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(i++) + " " + s.press);
        const std::string press = s.press;
        if (press == "left") transmit.left();
        if (press == "right") transmit.right();
        if (press == "hazard") transmit.hazard();
        EXPECT_EQ(cabin.leftindicator, s.left);
        EXPECT_EQ(cabin.rightindicator, s.right);
        EXPECT_EQ(cabin.allindicators, s.all);
        EXPECT_EQ(d.car().indicatorsOn, s.car);
    }
    // The keys press the same operations.
    d.hold("indicatorleft", 1);
    EXPECT_EQ(d.car().indicatorsOn, On::Left);
    d.hold("hazard", 1);
    EXPECT_EQ(d.car().indicatorsOn, On::All);
}

// A lamp lights in the frame of the press, blinks with a one-second period, and is dark within
// a second of being switched off; the car's own lamp blinks with it.
TEST(DriverControls, CabinLampBlinksWithTheCar) {
    Drive d(1);
    auto lit = [&](const char* name) { return d.g.scene().find(name)->getComponent<Label>()->enabled(); };
    d.g.scene().first<TransmitIndic>()->left();
    EXPECT_TRUE(lit("TruckIndicatorLeft"));
    EXPECT_FALSE(lit("TruckIndicatorRight"));
    std::vector<bool> cabin, car;
    for (int f = 0; f < 4 * kHalfSecond; ++f) {
        d.g.frames(1);
        cabin.push_back(lit("TruckIndicatorLeft"));
        car.push_back(d.car().indicatorLampOn);
    }
    EXPECT_EQ(std::count(cabin.begin(), cabin.end(), true), 2 * kHalfSecond);
    int agree = 0;
    for (std::size_t f = 0; f < cabin.size(); ++f) agree += cabin[f] == car[f];
    EXPECT_GE(agree, static_cast<int>(cabin.size()) - 4) << "the two blink in step";

    d.g.scene().first<TransmitIndic>()->left();  // off again
    d.g.frames(2 * kHalfSecond + 1);
    EXPECT_FALSE(lit("TruckIndicatorLeft"));
    EXPECT_EQ(d.g.scene().first<InteriorIndicators>()->runningSequences(), 0u);
}

// The horn button sounds the horn chosen for the car in the garage, on the car's own horn
// source, for as long as it is held; nothing is written.
TEST(DriverControls, HornButtonPlaysTheChosenHorn) {
    struct Case {
        std::optional<int> chosen;
        int heard;
    };
    for (const Case& c : {Case{std::nullopt, 1}, Case{3, 3}, Case{5, 5}, Case{9, 1}}) {
        SCOPED_TRACE(c.chosen.value_or(0));
        gd::test::Keys keys;
        if (c.chosen) keys.emplace_back("Car4Horn", *c.chosen);
        Drive d(4, keys);
        GameObject& button = *d.g.scene().find("HornButton");
        auto& horn = *button.getComponent<HornButton>();
        auto& source = *d.car().hornSound.get()->getComponent<AudioSource>();
        ASSERT_TRUE(horn.horns[2] && horn.horns[2] != horn.horns[0]);
        EXPECT_EQ(source.clip, horn.horns[static_cast<std::size_t>(c.heard - 1)]) << "the horn key too";

        button.getComponent<Button>()->pointerDown();
        EXPECT_TRUE(horn.buttonPressed);
        d.g.frames(10);
        EXPECT_TRUE(source.isPlaying()) << "the car does not silence it";
        EXPECT_EQ(source.clip, horn.horns[static_cast<std::size_t>(c.heard - 1)]);
        button.getComponent<Button>()->pointerUp();
        d.g.frames(1);
        EXPECT_FALSE(horn.buttonPressed);
        EXPECT_FALSE(source.isPlaying());
        EXPECT_EQ(d.g.store->GetInt("Car4Horn", -1), c.chosen.value_or(-1));
    }
}

// The manual gearbox shifts on its keys and buttons; the cruise buttons reach the car.
TEST(DriverControls, ShiftKeysButtonsAndCruise) {
    auto has = [](SDL_Scancode key, const char* action) {
        const auto a = actionsForKey(key);
        return std::find(a.begin(), a.end(), action) != a.end();
    };
    EXPECT_TRUE(has(SDL_SCANCODE_LSHIFT, "shiftup"));
    EXPECT_TRUE(has(SDL_SCANCODE_LCTRL, "shiftdown"));
    EXPECT_TRUE(has(SDL_SCANCODE_Z, "indicatorleft"));
    EXPECT_TRUE(has(SDL_SCANCODE_X, "indicatorright"));
    EXPECT_TRUE(has(SDL_SCANCODE_V, "hazard"));

    Drive d(1, {{"gearboxtype", 1}});
    d.g.frames(kHalfSecond);
    ASSERT_EQ(d.car().currentGear, 0);
    d.hold("shiftup", 1);
    d.g.frames(kHalfSecond * 2);
    EXPECT_EQ(d.car().currentGear, 1) << "shift-up key";
    ASSERT_EQ(d.g.script("press ShiftDown\nframes 60\npress ShiftDown\nframes 60"), 0);
    EXPECT_TRUE(d.car().NGear) << "down from first is neutral";
    ASSERT_EQ(d.g.script("press ShiftUp\nframes 60"), 0);
    EXPECT_FALSE(d.car().NGear);
    EXPECT_EQ(d.car().currentGear, 0);

    ASSERT_EQ(d.g.script("press CruiseControlON"), 0);
    EXPECT_TRUE(d.car().permanentGas);
    ASSERT_EQ(d.g.script("press CruiseControlOFF"), 0);
    EXPECT_FALSE(d.car().permanentGas);
}
