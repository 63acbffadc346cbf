/*
 * Checks the driving screen by writing values into the car or the vehicle manager, running a frame
 * and reading back texts, colours, needle angles and visibility. Most tests stop game time through
 * the Dash fixture, so the written values survive the frame; the steering test needs moving time
 * and uses Drive directly. Display modes, the speed unit, the controller type and the touch
 * steering scheme are changed through their own components or the manager. Several tables run on
 * one car, so a value set by one row stays until another row replaces it.
 */
#include <gtest/gtest.h>

#include <string>

#include "hud/dashboard_display.h"
#include "hud/dashboard_inputs.h"
#include "hud/speed_unit_setting.h"
#include "platform/ui/ui_layout.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_manager.h"
#include "support/drive_harness.h"

using namespace gd;
using gd::test::Drive;

namespace {

using Units = VehicleSettings::Units;
using Indicators = CarController::IndicatorsOn;
using Display = DashboardDisplay::DisplayType;

// The gameplay scene with game time stopped, so the car keeps the state a test gives it (the
// physics step would overwrite it) while the dashboard still runs every frame.
struct Dash : Drive {
    // Time is stopped after the drive on slot 1 has been set up, so the car has spawned normally
    // by then.
    Dash() : Drive(1) { g.engine.time().timeScale = 0.0; }
    VehicleManager& mgr() { return g.scene().service<VehicleManager>(); }
    DashboardDisplay& display() { return *g.scene().first<DashboardDisplay>(); }
    // This and the other readers below use the found object without a check, so a name must exist
    // in the scene and carry the component that is read.
    std::string text(const std::string& name) { return g.scene().find(name)->getComponent<Label>()->text; }
    glm::vec4 colour(const std::string& name) { return g.scene().find(name)->getComponent<Image>()->color; }
    // Found by tag and read from a TextMesh: this is the speed text in the world, separate from
    // the label on the screen.
    std::string speedText() { return g.scene().findWithTag("SpeedText")->getComponent<TextMesh>()->text; }
    float rotation(const std::string& name) {
        return g.scene().find(name)->getComponent<UiRect>()->rotationDegrees;
    }
};

}  // namespace

TEST(Dashboard, SpeedAndGearTexts) {
    Dash d;
    struct SpeedCase {
        Units unit;
        float kmh;
        const char* label;
        const char* world;
        float needle;
    };
    // The needle follows the value before rounding: at 99.6 km/h the label reads 100 but the
    // needle stands 99.6 degrees from rest. In miles the label carries its unit on a second line.
    const SpeedCase speeds[] = {
        {Units::MPH, 100.0f, "62\nMPH", "100", 62.0f},  // the world text stays in km/h
        {Units::KMH, 99.6f, "100", "100", 99.6f},       // to the nearest, not cut to 99
        {Units::KMH, 0.4f, "0", "0", 0.4f},
    };
    for (const auto& c : speeds) {
        SCOPED_TRACE(c.kmh);
        d.mgr().settings.units = c.unit;
        d.car().speed = c.kmh;
        d.g.frames(1);
        EXPECT_EQ(d.text("KMHLabel"), c.label);
        EXPECT_EQ(d.speedText(), c.world);
        EXPECT_NEAR(d.rotation("SpeedDialNeedle"), kNeedleRestDegrees - c.needle, 1e-3f)
            << "clockwise from rest by the shown value";
    }
    d.car().engineRPM = 2800.4f;
    d.g.frames(1);
    EXPECT_EQ(d.text("RPMLabel"), "2800");
    // One degree stands for 28 rpm, so 2800.4 gives 100.014 degrees. The rounded 2800 of the label
    // would give 100 and miss the tolerance of 0.001.
    EXPECT_NEAR(d.rotation("RPMDialNeedle"), kNeedleRestDegrees - 2800.4f / 28.0f, 1e-3f);

    struct GearCase {
        bool neutral, changing;
        int direction, gear;
        const char* shown;
    };
    // Neutral and a gear change come before the direction, so the first row shows N and not R.
    // Going forward, the gear is counted from 0 and shown from 1: gear 3 reads 4.
    const GearCase gears[] = {
        {true, false, -1, 0, "N"},  // neutral while reversing
        {false, false, -1, 0, "R"}, {false, false, 1, 0, "1"},
        {false, true, 1, 2, "N"},  // a change under way
        {false, false, 1, 3, "4"},
    };
    for (const auto& c : gears) {
        SCOPED_TRACE(c.shown);
        d.car().NGear = c.neutral;
        d.car().changingGear = c.changing;
        d.car().direction = c.direction;
        d.car().currentGear = c.gear;
        d.g.frames(1);
        EXPECT_EQ(d.text("GearLabel"), c.shown);
    }
}

TEST(Dashboard, LampsAndWarningsAtTheirThresholds) {
    Dash d;
    using D = DashboardDisplay;
    const float limit = d.car().maxEngineRPM;
    struct Case {
        const char* what;
        // A plain function pointer is enough because the setters capture nothing; the threshold
        // reaches them as the second argument. On/off states use the same signature by testing for
        // more than 0.
        void (*set)(CarController&, float);
        float value;
        const char* lamp;
        glm::vec4 colour;
    };
    // The pairs sit on both sides of a threshold and show which side the limit itself belongs to.
    // At exactly 500 below the rpm limit or at 100 degrees the warning is lit, while at exactly 10
    // litres or a handbrake of 0.1 it is not yet.
    const Case cases[] = {
        {"rpm at the limit - 500", [](CarController& c, float v) { c.engineRPM = v; }, limit - 500,
         "rpmIndicator", D::kWarningLit},
        {"1 rpm less", [](CarController& c, float v) { c.engineRPM = v; }, limit - 501, "rpmIndicator",
         D::kWarningDark},
        {"100 degrees", [](CarController& c, float v) { c.engineHeat = v; }, 100.0f, "heatIndicator",
         D::kWarningLit},
        {"99.9 degrees", [](CarController& c, float v) { c.engineHeat = v; }, 99.9f, "heatIndicator",
         D::kWarningDark},
        {"10 litres", [](CarController& c, float v) { c.fuelTank = v; }, 10.0f, "fuelIndicator",
         D::kWarningDark},
        {"9.9 litres", [](CarController& c, float v) { c.fuelTank = v; }, 9.9f, "fuelIndicator",
         D::kWarningLit},
        {"ABS acting", [](CarController& c, float v) { c.ABSAct = v > 0; }, 1, "ABS", D::kYellow},
        {"ABS idle", [](CarController& c, float v) { c.ABSAct = v > 0; }, 0, "ABS", D::kWhite},
        {"ESP acting", [](CarController& c, float v) { c.ESPAct = v > 0; }, 1, "ESP", D::kYellow},
        {"handbrake at 0.1", [](CarController& c, float v) { c.handbrakeInput = v; }, 0.1f, "Park",
         D::kWhite},
        {"handbrake past 0.1", [](CarController& c, float v) { c.handbrakeInput = v; }, 0.11f, "Park",
         D::kRed},
        {"high beam", [](CarController& c, float v) { c.highBeamHeadLightsOn = v > 0; }, 1, "Headlights",
         D::kGreen},
        // Both beams: the drive starts at midnight, with the low beams switched on.
        {"no beam", [](CarController& c, float v) { c.setLights(v > 0, v > 0); }, 0, "Headlights", D::kWhite},
        {"low beam", [](CarController& c, float v) { c.lowBeamHeadLightsOn = v > 0; }, 1, "Headlights",
         D::kGreen},
    };
    // The order of the rows matters: "no beam" has to switch off the high beam set before it, so
    // that "low beam" then lights the lamp on its own.
    for (const auto& c : cases) {
        c.set(d.car(), c.value);
        d.g.frames(1);
        EXPECT_EQ(d.colour(c.lamp), c.colour) << c.what;
    }

    struct ArrowCase {
        Indicators state;
        glm::vec4 left, right;
    };
    const ArrowCase arrows[] = {
        {Indicators::Right, D::kArrowDark, D::kArrowLit},
        {Indicators::Left, D::kArrowLit, D::kArrowDark},
        {Indicators::All, D::kArrowLit, D::kArrowLit},
        {Indicators::Off, D::kArrowDark, D::kArrowDark},  // dimmed, still shown
    };
    for (const auto& c : arrows) {
        SCOPED_TRACE(static_cast<int>(c.state));
        d.car().indicatorsOn = c.state;
        d.g.frames(1);
        EXPECT_EQ(d.colour("leftIndicator"), c.left);
        EXPECT_EQ(d.colour("rightIndicator"), c.right);
        // Arrows that are off differ in colour alone; their objects stay active in all four
        // states.
        EXPECT_TRUE(d.shown("leftIndicator") && d.shown("rightIndicator"));
    }
}

// Handed to something else, the car's copied values freeze; the warnings read the car itself.
TEST(Dashboard, AnExternallyDrivenCarFreezesTheInputsButNotTheWarnings) {
    Dash d;
    d.car().speed = 50.0f;
    // This frame copies the speed of 50 while the dashboard still follows the car. Without it
    // there would be no known value to stay frozen.
    d.g.frames(1);
    d.car().externalController = true;
    d.car().speed = 120.0f;
    d.car().ABSAct = true;
    d.car().engineHeat = 105.0f;
    // The speed and the ABS lamp use the copied values, so they keep 50 and white. The heat
    // warning reads the car and lights at 105, past its limit of 100.
    d.g.frames(1);
    EXPECT_EQ(d.text("KMHLabel"), "50");
    EXPECT_EQ(d.colour("ABS"), DashboardDisplay::kWhite);
    EXPECT_EQ(d.colour("heatIndicator"), DashboardDisplay::kWarningLit);
}

TEST(Dashboard, FuelBarTextAndFeatureGauges) {
    Dash d;
    d.car().fuelTankCapacity = 62.0f;
    d.car().fuelTank = 31.0f;
    // One feature is on and two are off, so the gauges must follow their own flags and not a
    // common one.
    d.car().useTurbo = true;
    d.car().useNOS = false;
    d.car().useEngineHeat = false;
    d.g.frames(1);
    EXPECT_EQ(d.text("FuelText"), "31%");
    GameObject* bar = d.g.scene().find("FuelBar");
    // The bar is filled by scaling its width: 31 of 62 litres gives 0.5.
    EXPECT_FLOAT_EQ(bar->transform().localScale.x, 0.5f);
    // Laid out, the bar keeps its left end and is half as wide as its frame.
    UiLayout layout;
    // Boxes exist once a layout has been built, so the test builds one for a 1920 by 1080 screen.
    // The references below point into it and are valid while it lives.
    layout.build(d.g.scene(), {1920, 1080});
    const UiBox& frame = layout.find(d.g.scene().find("FuelFrame"))->box;
    const UiBox& half = layout.find(bar)->box;
    EXPECT_NEAR(half.min.x, frame.min.x, 0.5f);
    EXPECT_NEAR(half.size().x, frame.size().x * 0.5f, 0.5f);
    EXPECT_TRUE(d.shown("TurboGauge"));
    EXPECT_FALSE(d.shown("NOSGauge"));
    EXPECT_FALSE(d.shown("HeatGauge"));
}

TEST(Dashboard, RecordingLabelFollowsTheRecordState) {
    Dash d;
    EXPECT_FALSE(d.shown("recordingLabel"));
    d.mgr().startRecording();
    d.g.frames(1);
    EXPECT_TRUE(d.shown("recordingLabel"));
    EXPECT_EQ(d.text("recordingLabel"), "Recording");
    // Replay is started straight from recording, without a stop between them, and the label has to
    // change over.
    d.mgr().startReplay();
    d.g.frames(1);
    EXPECT_EQ(d.text("recordingLabel"), "Playing");
    // Read directly because the colour() helper looks for an Image, and this object carries a
    // Label.
    EXPECT_EQ(d.g.scene().find("recordingLabel")->getComponent<Label>()->color, DashboardDisplay::kGreen);
    d.mgr().stop();
    d.g.frames(1);
    EXPECT_FALSE(d.shown("recordingLabel"));
    // The text is emptied as well as hidden, so no old state shows if the label appears again.
    EXPECT_EQ(d.text("recordingLabel"), "");
}

TEST(Dashboard, DisplayTypesShowTheirGroups) {
    Dash d;
    GameObject* menu = d.g.scene().find("CustomizationMenu");
    struct Case {
        int type;
        bool top, controls, gauges;
        bool menuAfter;  // the menu starts shown in every case
    };
    // The types are given as numbers and cast, in the order of the enum. Type 2 is the one that
    // keeps the top buttons without the rest, and the one that closes the menu.
    const Case cases[] = {
        {0, true, true, true, true},     // Full never touches the menu
        {1, false, false, false, true},  // Customization is Off
        {2, true, false, false, false},
        {3, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Shown again before each case, since type 2 hides it and the next case expects it open.
        menu->show();
        d.display().SetDisplayType(static_cast<Display>(c.type));
        d.g.frames(1);
        EXPECT_EQ(d.shown("TopButtons"), c.top);
        EXPECT_EQ(d.shown("ControllerButtons"), c.controls);
        EXPECT_EQ(d.shown("Gauges"), c.gauges);
        EXPECT_EQ(menu->activeSelf(), c.menuAfter);
    }
    // An unknown type leaves the groups as they are.
    d.display().displayType = static_cast<Display>(7);
    // The groups are still hidden from type 3, the last case of the table, and have to stay so.
    d.g.frames(1);
    EXPECT_FALSE(d.shown("Gauges"));
    EXPECT_FALSE(d.shown("TopButtons"));
    d.display().SetDisplayType(Display::Full);
    // The table showed that Full leaves an open menu open; this shows that it does not open a
    // closed one either.
    menu->hide();
    d.g.frames(1);
    EXPECT_TRUE(d.shown("Gauges"));
    EXPECT_FALSE(menu->activeSelf());
}

// With the package's option on, the HUD follows whether the player has a car to drive.
TEST(Dashboard, HidesWithoutAUsablePlayerCarWhenAsked) {
    Dash d;
    // Off by default would hide nothing here, so the option is set before the car loses control.
    // The display type itself changes to Off and back to Full, not just the visibility.
    d.mgr().hideHUDWithoutPlayerCar = true;
    d.car().canControl = false;
    d.g.frames(1);
    EXPECT_EQ(d.display().displayType, Display::Off);
    EXPECT_FALSE(d.shown("Gauges"));
    d.car().canControl = true;
    d.g.frames(1);
    EXPECT_EQ(d.display().displayType, Display::Full);
    // A usable car brings the display back from Off but must not force Full over a type chosen
    // since.
    d.display().SetDisplayType(Display::Customization);
    d.g.frames(1);
    EXPECT_EQ(d.display().displayType, Display::Customization) << "kept while the car is usable";
}

TEST(Dashboard, SpeedUnitIsSavedAndRestored) {
    // The saved number is 1 for miles and 0 for kilometres, and it has to reach both the settings
    // and the highlighted button.
    Drive mph(1, {{"speedunit", 1}});
    EXPECT_EQ(mph.g.scene().service<VehicleManager>().settings.units, Units::MPH);
    EXPECT_TRUE(mph.g.scene().find("MPHBut")->getComponent<Button>()->selected);
    mph.g.scene().first<SpeedUnitSetting>()->SetKMH();
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(mph.g.store->GetInt("speedunit", -1), 0);
    EXPECT_EQ(mph.g.scene().service<VehicleManager>().settings.units, Units::KMH);
    EXPECT_TRUE(mph.g.scene().find("KMHBut")->getComponent<Button>()->selected);

    Drive fresh(1);
    EXPECT_EQ(fresh.g.scene().service<VehicleManager>().settings.units, Units::KMH);
    // Repeats the change by names, through the script: the operation must be callable that way and
    // the unit readable as a number, where 1 is miles.
    ASSERT_EQ(fresh.g.script("call SpeedUnitSetting SetMPH\nframes 1\nexpect speedunit int 1\n"
                             "expect-field VehicleSettings units == 1\n"),
              0)
        << fresh.g.err.str();
}

TEST(Dashboard, ControllerTypeFollowsTheDeviceAndGatesTheTouchScheme) {
    Dash d;
    Dropdown& schemes = *d.g.scene().find("mobileControllers")->getComponent<Dropdown>();
    int told = 0;
    // Counts the notices. The expected counts in the table below are running totals, so the rows
    // depend on their order.
    d.mgr().subscribeControllerChanged([&] { ++told; });
    EXPECT_FALSE(schemes.interactable) << "the keyboard by default";
    using T = VehicleSettings::ControllerType;
    struct Case {
        InputDevice device;
        T type;
        bool selectable;
        int told;
    };
    // Touch and pointer both mean the mobile type, so going from one to the other keeps the count
    // at 1. The touch scheme can be chosen under that type alone; pads and keyboard lock it.
    const Case cases[] = {
        {InputDevice::Touch, T::Mobile, true, 1},
        {InputDevice::Pointer, T::Mobile, true, 1},  // no change, no notice
        {InputDevice::PlayStationPad, T::PS4, false, 2},
        {InputDevice::XboxPad, T::XBox360One, false, 3},
        {InputDevice::Touch, T::Mobile, true, 4},
        {InputDevice::Keyboard, T::Keyboard, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        d.g.engine.input().lastDevice = c.device;
        d.g.frames(1);
        EXPECT_EQ(d.mgr().settings.controllerType, c.type);
        EXPECT_EQ(schemes.interactable, c.selectable);
        EXPECT_EQ(told, c.told);
    }
    // Custom leaves the dropdown as it was, either way.
    for (bool before : {true, false}) {
        // Set by hand in both states, because the type before it would otherwise decide the value.
        schemes.interactable = before;
        d.mgr().setControllerType(T::Custom);
        EXPECT_EQ(schemes.interactable, before);
        // Leaves Custom again, so that the second round is a real change of type and not a
        // repeated call.
        d.mgr().setControllerType(T::Keyboard);
    }
}

// The left and right buttons take the wheel's place and really steer the car.
TEST(Dashboard, LeftRightButtonsSchemeSteers) {
    // Uses Drive and not Dash: the steering input needs running time to build up and to fall back.
    Drive d(1);
    auto* scheme = d.g.scene().first<MobileControlScheme>();
    EXPECT_TRUE(d.shown("UI_Steering"));
    EXPECT_FALSE(d.shown("SteerButtons"));
    scheme->SetButtons();
    EXPECT_FALSE(d.shown("UI_Steering"));
    EXPECT_TRUE(d.shown("SteerButtons"));
    // The sign turns both sides into one check: steering left gives a negative input, and
    // multiplied by -1 it must exceed 0.5 just like the right.
    for (auto [name, sign] : {std::pair{"SteerLeftBut", -1.0f}, std::pair{"SteerRightBut", 1.0f}}) {
        SCOPED_TRACE(name);
        Button& b = *d.g.scene().find(name)->getComponent<Button>();
        b.pointerDown();
        d.g.frames(30);
        EXPECT_GT(d.car().steerInput * sign, 0.5f);
        b.pointerUp();
        // The wheel has to return to the middle before the next button is tried, or the left turn
        // would still count against the right.
        d.g.frames(30);
        EXPECT_NEAR(d.car().steerInput, 0.0f, 0.05f);
    }
    // Both scheme changes are checked without a frame between, so the groups must switch within
    // the call.
    scheme->SetSteeringWheel();
    EXPECT_TRUE(d.shown("UI_Steering"));
    EXPECT_FALSE(d.shown("SteerButtons"));
}
